#include "app/formParts.h"

#include "app/gridPlace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>

namespace pm::ui {

QString mainWindowText(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setText(text);
    return label;
}

QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &text, bool ticked)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setText(text);
    box->setChecked(ticked);
    return box;
}

QComboBox *makeComboBox(QWidget *parent, const QString &name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

QLineEdit *makeLineEdit(QWidget *parent, const QString &name, const QString &text)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setText(text);
    return edit;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text, const QString &toolTip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(toolTip);
    return button;
}

QFrame *makeLine(QWidget *parent, const QString &name, Qt::Orientation orientation)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QGridLayout *makeScrollArea(QWidget *parent, const char *name, const char *contentName, const char *gridName,
                            QScrollArea **area)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    auto *content = new QWidget();
    content->setObjectName(QString::fromLatin1(contentName));
    QGridLayout *grid = makeGrid(content, gridName);
    scroll->setWidget(content);
    if (area)
        *area = scroll;
    return grid;
}

void makeHeader(QLabel *label)
{
    label->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    label->setAlignment(Qt::AlignCenter);
}

} // namespace pm::ui
