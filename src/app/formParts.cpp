// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/formParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace pm::ui {

// The constructor argument makes the new grid the owner's layout at once, so the owner must not
// have a layout already: Qt would keep the old one and refuse the new grid.
QGridLayout *makeGrid(QWidget *owner, const char *objectName)
{
    auto *grid = new QGridLayout(owner);
    grid->setObjectName(QString::fromLatin1(objectName));
    grid->setSpacing(kLayoutSpacing);
    grid->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
    return grid;
}

void place(QGridLayout *grid, QWidget *widget, GridPlace at)
{
    grid->addWidget(widget, at.row, at.column, at.rowSpan, at.columnSpan);
}

void place(QGridLayout *grid, QLayout *layout, GridPlace at)
{
    grid->addLayout(layout, at.row, at.column, at.rowSpan, at.columnSpan);
}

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

QComboBox *makeComboBox(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setAccessibleName(accessibleName);
    return combo;
}

QLineEdit *makeDirectoryField(QWidget *parent, const QString &name, const QString &hint)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    // The placeholder disappears once a path is typed, so assistive technology gets a fixed name
    // and the hint as a description.
    edit->setAccessibleName(mainWindowText("Directory"));
    edit->setAccessibleDescription(hint);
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

// The content widget starts without a parent and passes to the scroll area in setWidget. The
// caller gets the inner grid, whose parentWidget() is the content widget, and reaches the area
// itself through `area`, which may be null when it is not needed.
QGridLayout *makeScrollArea(QWidget *parent, const char *name, const char *contentName, const char *gridName,
                            QScrollArea **area)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    auto *content = new QWidget();
    content->setObjectName(QString::fromLatin1(contentName));
    // The grid goes on the content before setWidget, because Qt does not show a content widget
    // whose layout is added afterwards.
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

void makeStatusLabel(QLabel *label)
{
    label->setWordWrap(true);
    label->setMinimumWidth(0);
    // Ignored makes the layout disregard the label's width hints, minimum included, while the
    // height can still follow the wrapped text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setAccessibleName(mainWindowText("Status"));
}

// Measures with the button's font at the time of the call, so a later font change needs another
// call. With size hints of, say, 80, 62 and 85 pixels, the width is fixed at 85.
void fixButtonWidth(QPushButton *button)
{
    // Wide enough for the longest of the texts, whichever the button shows, so that the width
    // does not depend on the grid column the button happens to sit in.
    QPushButton probe;
    probe.setFont(button->font());
    int width = 0;
    for (const char *text : {"&Browse", "&Run", "&Preview"}) {
        // Translated like the real captions, so the width follows the language in use; a longer
        // caption given to one of these buttons has to join the list above.
        probe.setText(mainWindowText(text));
        width = std::max(width, probe.sizeHint().width());
    }
    button->setFixedWidth(width);
}

} // namespace pm::ui
