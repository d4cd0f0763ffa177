#pragma once
// A cell of a grid layout: row, column and the spans, as the form tables give them.

class QGridLayout;
class QWidget;
class QLayout;

namespace pm::ui {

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

} // namespace pm::ui
