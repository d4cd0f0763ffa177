// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HD 300 / 400 tab: directory row, the two target boxes, the stacked effect-mapping pages,
// the Backup box and the Run row.

#include "app/hd300TabTable.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QWidget;

namespace pm::ui {

struct EffectMappingCombo {
    QComboBox *combo;
    const EffectMappingRow *row;
    const EffectMappingPage *page;
};

struct Hd300TabWidgets {
    QWidget *page = nullptr;
    QLineEdit *directory = nullptr;
    QPushButton *browse = nullptr;
    QCheckBox *toHd300 = nullptr; // threeChkbxPatchH3e
    QCheckBox *toHd400 = nullptr; // threeChkbxPatchH4e
    QStackedWidget *stacked = nullptr;
    QCheckBox *backup = nullptr;
    QLabel *status = nullptr;
    QPushButton *run = nullptr;
    QPushButton *preview = nullptr;
    QList<EffectMappingCombo> mappingCombos; // both pages, in table order
};

Hd300TabWidgets buildHd300Tab(QTabWidget *tabs);

} // namespace pm::ui
