#include "app/mainWindowForm.h"

#include "app/formParts.h"
#include "app/gridPlace.h"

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

QAction *makeAction(QMainWindow *window, const char *name, const char *text)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    action->setText(mainWindowText(text));
    return action;
}

} // namespace

void MainWindowForm::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(626, 680);
    window->setWindowTitle(mainWindowText("Patchmorph"));

    actionOpen = makeAction(window, "actionOpen", "Open");
    actionClose = makeAction(window, "actionClose", "Quit");
    actionAbout = makeAction(window, "actionAbout", "About");

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    gridLayout = makeGrid(centralWidget, "gridLayout");
    tabWidget = new QTabWidget(centralWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    place(gridLayout, tabWidget, {0, 0, 1, 1});

    const auto &tables = familyTabTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        family[i] = buildFamilyTab(tables[i], tabWidget);
    three = buildHd300Tab(tabWidget);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 626, 21));
    menuDatei = new QMenu(menuBar);
    menuDatei->setObjectName(QStringLiteral("menuDatei"));
    menuDatei->setTitle(mainWindowText("File"));
    window->setMenuBar(menuBar);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    menuBar->addAction(menuDatei->menuAction());
    menuDatei->addAction(actionOpen);
    menuDatei->addAction(actionClose);
    menuDatei->addSeparator();
    menuDatei->addAction(actionAbout);

    tabWidget->setCurrentIndex(0);
    three.stacked->setCurrentIndex(0);
}

const FamilyTabWidgets &MainWindowForm::familyTab(DeviceVariant v) const
{
    for (const FamilyTabWidgets &tab : family) {
        if (tab.table->variant == v)
            return tab;
    }
    return family[0]; // only family models have a tab of this kind

}

} // namespace pm::ui
