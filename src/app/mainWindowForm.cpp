// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainWindowForm.h"

#include "app/formParts.h"

#include <QAction>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>

namespace pm::ui {

namespace {

// The window is the action's parent, so Qt deletes the action with it and the form's plain
// pointers need no cleanup. The name is stored as given, while the visible text goes through
// mainWindowText.
QAction *makeAction(QMainWindow *window, const char *name, const char *text)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    action->setText(mainWindowText(text));
    return action;
}

} // namespace

// Run this once before familyTab, which reads the table pointer of the entries filled here.
void MainWindowForm::setupUi(QMainWindow *window)
{
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(626, 680);
    window->setWindowTitle(mainWindowText("Patchmorph"));

    actionOpen = makeAction(window, "actionOpen", "&Open...");
    // A standard key brings in the platform's whole list of bindings, which can be empty.
    actionOpen->setShortcuts(QKeySequence::Open);
    actionUndo = makeAction(window, "actionUndo", "&Undo Last Run...");
    actionUndo->setShortcuts(QKeySequence::Undo);
    actionUndo->setEnabled(false); // until the chosen directory is known to hold a Run to undo
    actionClose = makeAction(window, "actionClose", "&Quit");
    actionClose->setShortcuts(QKeySequence::Quit);
    // Not every platform names a key for quitting; the desktops this runs on use Ctrl+Q.
    if (actionClose->shortcuts().isEmpty())
        actionClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    actionAbout = makeAction(window, "actionAbout", "&About Patchmorph");

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    gridLayout = makeGrid(centralWidget, "gridLayout");
    tabWidget = new QTabWidget(centralWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    place(gridLayout, tabWidget, {0, 0, 1, 1});

    // Entry i of the tables fills family[i], so their order must stay the tab order that
    // MainWindow's indexes rely on. The array has five slots and the loop does not check against
    // that, so a sixth table needs a larger array. The HD 300 / 400 tab is built last, in line
    // with kHd300Tab being 5.
    const auto &tables = familyTabTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        family[i] = buildFamilyTab(tables[i], tabWidget);
    hd300 = buildHd300Tab(tabWidget);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 626, 21));
    menuDatei = new QMenu(menuBar);
    menuDatei->setObjectName(QStringLiteral("menuDatei"));
    menuDatei->setTitle(mainWindowText("&File"));
    menuHelp = new QMenu(menuBar);
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    menuHelp->setTitle(mainWindowText("&Help"));
    window->setMenuBar(menuBar);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    // Having the menu bar as parent does not make a menu appear in it; adding its menuAction does.
    // The order of the calls is the order on screen.
    menuBar->addAction(menuDatei->menuAction());
    menuBar->addAction(menuHelp->menuAction());
    menuDatei->addAction(actionOpen);
    menuDatei->addAction(actionUndo);
    menuDatei->addSeparator();
    menuDatei->addAction(actionClose);
    menuHelp->addAction(actionAbout);

    tabWidget->setCurrentIndex(0);
    hd300.stacked->setCurrentIndex(0);
}

// Compares v with each tab's table in tab order. The reference points into this form, so it must
// not outlive it. A variant without a match gets the first entry, so the result alone does not
// tell whether v was found.
const FamilyTabWidgets &MainWindowForm::familyTab(DeviceVariant v) const
{
    for (const FamilyTabWidgets &tab : family) {
        if (tab.table->variant == v)
            return tab;
    }
    return family[0]; // only family models have a tab of this kind
}

} // namespace pm::ui
