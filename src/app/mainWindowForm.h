// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's form: menu, status bar and the six tabs, built in code. It holds no
// behaviour beyond the toolkit's own; MainWindow fills, wires and reads it.

#include "app/familyTabForm.h"
#include "app/hd300TabForm.h"

#include <array>

class QAction;
class QGridLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace pm::ui {

class MainWindowForm {
public:
    QAction *actionOpen = nullptr;
    QAction *actionUndo = nullptr; // File > Undo Last Run...
    QAction *actionClose = nullptr;
    QAction *actionAbout = nullptr;
    QWidget *centralWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QTabWidget *tabWidget = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *menuDatei = nullptr; // "File"
    QMenu *menuHelp = nullptr;
    QStatusBar *statusBar = nullptr;
    std::array<FamilyTabWidgets, 5> family; // tab order: HD 500, HD 500X, HD Desktop, HD Pro, HD ProX
    Hd300TabWidgets hd300;

    // Builds the widget tree into `window`, sets the texts, opens on the first tab and on the
    // empty page of the HD 300 / 400 tab.
    void setupUi(QMainWindow *window);

    const FamilyTabWidgets &familyTab(DeviceVariant v) const;
};

} // namespace pm::ui
