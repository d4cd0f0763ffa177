// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hd300TabForm.h"

#include "app/formParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

namespace pm::ui {

namespace {

QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

// The row has no parent until place() adds it to a grid, which then owns it. The widgets put in it
// stay children of the tab page.
QHBoxLayout *makeRow(const char *name)
{
    auto *row = new QHBoxLayout();
    row->setObjectName(latin(name));
    row->setSpacing(kLayoutSpacing);
    return row;
}

// Builds one page as an outer grid with a single cell, which holds the scroll area, and an inner
// grid with one line per table row. The result has no parent until the stacked widget takes it.
// Each combo box is also recorded in `w` with pointers to its row and page, so `page` must outlive
// the returned widgets.
QWidget *buildMappingPage(const EffectMappingPage &page, Hd300TabWidgets &w)
{
    auto *widget = new QWidget();
    widget->setObjectName(latin(page.page));
    QGridLayout *pageGrid = makeGrid(widget, page.pageGrid);
    QScrollArea *area = nullptr;
    QGridLayout *grid = makeScrollArea(widget, page.scrollArea, page.content, page.contentGrid, &area);
    place(pageGrid, area, {0, 0, 1, 1});
    // makeScrollArea installed this grid on the content widget, so that widget is the parent the
    // labels and combo boxes need.
    QWidget *content = grid->parentWidget();

    for (std::size_t r = 0; r < page.rows.size(); ++r) {
        const EffectMappingRow &row = page.rows[r];
        const int gridRow = static_cast<int>(r);
        const QString text = mainWindowText(row.text);
        // A heading is shown as rich text for its bold tags, so its own text is escaped first; an
        // ampersand or angle bracket in a translation then appears as typed.
        QLabel *label = makeLabel(content, latin(row.label),
                                  row.bold ? QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()) : text);
        label->setTextFormat(row.bold ? Qt::RichText : Qt::PlainText);
        // Row 0, the page title, spans both columns. Later headings stay in column 0 and leave
        // column 1 empty, as they have no combo box.
        place(grid, label, {gridRow, 0, 1, r == 0 ? 2 : 1});
        if (row.combo) {
            // Named after its label, without the colon.
            QString name = text;
            if (name.endsWith(QLatin1Char(':')))
                name.chop(1);
            QComboBox *combo = makeComboBox(content, latin(row.combo), name);
            // With a buddy, an ampersand in the label's text marks a shortcut key; doubled, it
            // is shown as itself ("Rotary Drum & Horn:").
            label->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
            label->setBuddy(combo);
            place(grid, combo, {gridRow, 1, 1, 1});
            // These entries let MainWindow fill each box from the right effect list and
            // selectionsFromForm compare it with its starting position.
            w.mappingCombos.append({combo, &row, &page});
        }
    }
    return widget;
}

} // namespace

// Only builds and places the widgets: the mapping boxes are still empty on return, and MainWindow
// fills them and connects the signals. The page has no parent until addTab hands it to the tab
// widget.
Hd300TabWidgets buildHd300Tab(QTabWidget *tabs)
{
    Hd300TabWidgets w;
    w.page = new QWidget();
    w.page->setObjectName(QStringLiteral("tabHd300"));
    QGridLayout *grid = makeGrid(w.page, "gridLayout_2");

    QLabel *header = makeLabel(
        w.page, QStringLiteral("threeLbMain"),
        mainWindowText("Translate POD HD 500(X) / HD Desktop / HD Pro(X) Presets to POD HD 300 / HD 400 Presets"));
    makeHeader(header);
    place(grid, header, {0, 0, 1, 3});

    QHBoxLayout *directoryRow = makeRow("horizontalLayout_5");
    w.directory = makeDirectoryField(w.page, QStringLiteral("threeLeDirectoryChoser"),
                                     mainWindowText("Select a Directory with Presets"));
    w.browse = makeButton(w.page, QStringLiteral("threeBtnbrowse"), mainWindowText("&Browse"),
                          mainWindowText("Press button to choose a directory"));
    fixButtonWidth(w.browse);
    directoryRow->addWidget(w.directory);
    directoryRow->addWidget(w.browse);
    place(grid, directoryRow, {1, 0, 1, 3});

    QHBoxLayout *targetRow = makeRow("horizontalLayout_7");
    w.toHd300 =
        makeCheckBox(w.page, QStringLiteral("threeChkbxPatchH3e"), mainWindowText("Translate Presets to POD HD &300"));
    w.toHd400 =
        makeCheckBox(w.page, QStringLiteral("threeChkbxPatchH4e"), mainWindowText("Translate Presets to POD HD &400"));
    // Auto-exclusive boxes with the same parent act like radio buttons: ticking one unticks the
    // other, and a click cannot untick the ticked one. Both start unticked. The Backup box shares
    // the parent but is not auto-exclusive, so it stays independent.
    w.toHd300->setAutoExclusive(true);
    w.toHd400->setAutoExclusive(true);
    QFrame *line = makeLine(w.page, QStringLiteral("threeLine"), Qt::Vertical);
    line->setLineWidth(1);
    targetRow->addWidget(w.toHd300);
    targetRow->addWidget(line);
    targetRow->addWidget(w.toHd400);
    place(grid, targetRow, {3, 0, 2, 3});

    place(grid, makeLabel(w.page, QStringLiteral("threeLbModify"), mainWindowText("Modify Translation:")), {6, 0, 1, 1});

    w.stacked = new QStackedWidget(w.page);
    w.stacked->setObjectName(QStringLiteral("threeStackedWidget"));
    // The empty page must be added first. It takes index 0, which shows until a target is ticked,
    // and moves the mapping pages to 1 and 2, the numbers that changePage300 and changePage400
    // use.
    auto *emptyPage = new QWidget();
    emptyPage->setObjectName(QStringLiteral("threePage0"));
    w.stacked->addWidget(emptyPage);
    for (const EffectMappingPage &page : effectMappingPages())
        w.stacked->addWidget(buildMappingPage(page, w));
    place(grid, w.stacked, {7, 0, 1, 3});

    place(grid, makeLabel(w.page, QStringLiteral("threeLbGeneral"), mainWindowText("General:")), {9, 0, 1, 1});
    w.backup = makeCheckBox(w.page, QStringLiteral("threeChkbxBackup"), mainWindowText("Make bac&kup"), true);
    place(grid, w.backup, {10, 0, 1, 1});
    w.status = makeLabel(w.page, QStringLiteral("threeLbAfterRun"), QString());
    makeStatusLabel(w.status);
    // The status covers columns 0 and 1, which leaves column 2 to Run in this row and Preview in
    // the next.
    place(grid, w.status, {12, 0, 1, 2});
    w.run = makeButton(w.page, QStringLiteral("threeBtnRun"), mainWindowText("&Run"),
                       mainWindowText("Click to perform selected actions"));
    fixButtonWidth(w.run);
    place(grid, w.run, {12, 2, 1, 1});
    w.preview = makeButton(w.page, QStringLiteral("threeBtnPreview"), mainWindowText("&Preview"),
                           mainWindowText("Click to see what Run would do, without changing any file"));
    fixButtonWidth(w.preview);
    place(grid, w.preview, {13, 2, 1, 1});

    tabs->addTab(w.page, mainWindowText("HD 300 / 400"));
    return w;
}

} // namespace pm::ui
