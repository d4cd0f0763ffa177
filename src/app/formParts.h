// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the main window's form makes and places its widgets, so that every tab makes its labels,
// boxes, lines and scroll areas the same way and puts them in grids of one spacing.

#include <QString>
#include <Qt>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace pm::ui {

// A cell of a grid layout: row, column and the spans, as the form tables give them.
struct GridPlace {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

// Every grid of the window's forms has spacing 6 and margins of 11 on all four sides.
inline constexpr int kLayoutSpacing = 6;
inline constexpr int kLayoutMargin = 11;

QGridLayout *makeGrid(QWidget *owner, const char *objectName);
void place(QGridLayout *grid, QWidget *widget, GridPlace at);
void place(QGridLayout *grid, QLayout *layout, GridPlace at);

// A form text through the translation function with the context "MainWindow".
QString mainWindowText(const char *text);

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text);
QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &text, bool ticked = false);
// A combo box named for assistive technology after the label or box it stands under.
QComboBox *makeComboBox(QWidget *parent, const QString &name, const QString &accessibleName);
// The directory field: empty, with its hint as placeholder text.
QLineEdit *makeDirectoryField(QWidget *parent, const QString &name, const QString &hint);
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text, const QString &toolTip);
// A sunken line; horizontal unless `orientation` says otherwise.
QFrame *makeLine(QWidget *parent, const QString &name, Qt::Orientation orientation = Qt::Horizontal);
// A resizable scroll area with a plain content widget; returns the content widget's grid.
QGridLayout *makeScrollArea(QWidget *parent, const char *name, const char *contentName, const char *gridName,
                            QScrollArea **area = nullptr);

// The header label of a tab: centred, in the locale English (United States).
void makeHeader(QLabel *label);
// The status label of a tab: wraps its text and never asks for more width, so that a long
// report does not widen the window.
void makeStatusLabel(QLabel *label);
// Gives Browse, Run and Preview of a tab one fixed width, the same on every tab.
void fixButtonWidth(QPushButton *button);

} // namespace pm::ui
