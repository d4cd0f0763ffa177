// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two effect-mapping pages of the HD 300 / 400 tab: one row per label, with its combo box
// and that box's starting position in the page's effect list.

#include <array>
#include <span>

namespace pm::ui {

struct EffectMappingRow {
    const char *label;
    const char *text;
    bool bold;          // category headings; the page's first row also spans both columns
    const char *combo;  // nullptr for headings
    int start;          // starting position of the combo box
};

struct EffectMappingPage {
    const char *page;
    const char *pageGrid;
    const char *scrollArea;
    const char *content;
    const char *contentGrid;
    std::span<const EffectMappingRow> rows;
    bool hd400; // which effect list fills the combo boxes
};

// Page 1 (HD 300) and page 2 (HD 400) of threeStackedWidget.
const std::array<EffectMappingPage, 2> &effectMappingPages();

} // namespace pm::ui
