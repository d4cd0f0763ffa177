/*
 * Builds named grid layouts with one shared spacing and margin, and puts widgets or nested layouts
 * into their cells. makeGrid installs the grid on its owner, which must not have a layout already.
 */
#include "app/gridPlace.h"

#include <QGridLayout>
#include <QWidget>

namespace pm::ui {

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

} // namespace pm::ui
