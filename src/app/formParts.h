#pragma once
// Small factories for the widgets of the main window's form, so that every tab makes its
// labels, boxes, lines and scroll areas the same way.

#include <QString>
#include <Qt>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace pm::ui {

// A form text through the translation function with the context "MainWindow".
QString mainWindowText(const char *text);

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text);
QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &text, bool ticked = false);
QComboBox *makeComboBox(QWidget *parent, const QString &name);
QLineEdit *makeLineEdit(QWidget *parent, const QString &name, const QString &text);
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text, const QString &toolTip);
// A sunken line; horizontal unless `orientation` says otherwise.
QFrame *makeLine(QWidget *parent, const QString &name, Qt::Orientation orientation = Qt::Horizontal);
// A resizable scroll area with a plain content widget; returns the content widget's grid.
QGridLayout *makeScrollArea(QWidget *parent, const char *name, const char *contentName, const char *gridName,
                            QScrollArea **area = nullptr);

// The header label of a tab: centred, in the locale English (United States).
void makeHeader(QLabel *label);

} // namespace pm::ui
