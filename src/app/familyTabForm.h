// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One HD 500-family tab, built from its row of familyTabTables(). The widgets that the window
// wires and reads are kept here, addressed by the same roles as the tables.

#include "app/familyTabTable.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace pm::ui {

struct FamilyTabWidgets {
    const FamilyTabTable *table = nullptr;
    QWidget *page = nullptr;
    QLineEdit *directory = nullptr;
    QPushButton *browse = nullptr;
    QPushButton *run = nullptr;
    QPushButton *preview = nullptr; // the Run as a dry run, under the Run button
    QCheckBox *backup = nullptr;
    QLabel *status = nullptr;
    // [position of the source in sourceOrder(tab)][kind position]
    std::array<std::array<QCheckBox *, 3>, 4> convert{};
    QCheckBox *translate = nullptr;
    std::array<QWidget *, kModifyRoles> modify{}; // indexed by ModifyRole

    QWidget *modifyWidget(ModifyRole role) const { return modify[static_cast<std::size_t>(role)]; }
    QCheckBox *modifyCheck(ModifyRole role) const;
    QComboBox *modifyCombo(ModifyRole role) const;
};

// Builds the tab described by `table` and appends it to `tabs`. Texts go through the
// translation function with the context "MainWindow".
FamilyTabWidgets buildFamilyTab(const FamilyTabTable &table, QTabWidget *tabs);

} // namespace pm::ui
