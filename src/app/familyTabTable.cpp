// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/familyTabTable.h"

namespace pm::ui {

namespace {

using R = ModifyRole;
using K = WidgetKind;

// clang-format off
constexpr std::array<FamilyTabTable, 5> kTabs{{
    {DeviceVariant::Hd500, "tabHd500", "HD 500", "gridLayout_5",
     {{{"fiveLbMain", {0, 0, 1, 3}},
       {"fiveLeDirectoryChoser", {1, 0, 1, 2}},
       {"fiveBtnBrowse", {1, 2, 1, 1}},
       {"fiveLbConvert", {2, 0, 1, 2}},
       {"fiveScrollAreaOne", {3, 0, 1, 3}},
       {"fiveLbTranslate", {4, 0, 1, 1}},
       {"fiveScrollAreaThree", {5, 0, 1, 3}},
       {"fiveLbModify", {6, 0, 1, 2}},
       {"fiveScrollAreaTwo", {7, 0, 1, 3}},
       {"fiveLbGeneral", {8, 0, 1, 2}},
       {"fiveChkbxBackup", {9, 0, 1, 2}},
       {"fiveLbAfterRun", {10, 0, 1, 2}},
       {"fiveBtnRun", {10, 2, 1, 1}}}},
     "POD HD 500",
     "Convert POD HD 500X & Desktop & Pro & ProX Files to HD 500 Files:",
     "Modify HD 500 Files:",
     {"scrollAreaWidgetContents_4", "gridLayout_9"},
     {"scrollAreaWidgetContents_7", "gridLayout_19"},
     {"scrollAreaWidgetContents500", "gridLayout_4"},
     0,
     {{{"fiveLbPresets", 0, 1, 1}, {"label_3", 5, 1, 6}, {"label_2", 10, 1, 11}}},
     "500", 2, ModifyScheme::Hd500,
     {"fiveLine", "fiveLine_2", "filveLine_2"},
     InputSetupTip::EditBoxes},

    {DeviceVariant::Hd500X, "tabHd500x", "HD 500X", "gridLayout_18",
     {{{"fiveXLbMain", {0, 0, 1, 2}},
       {"fiveXLeDirectoryChoser", {1, 0, 1, 1}},
       {"fiveXBtnBrowse", {1, 1, 1, 1}},
       {"fiveXLbConvert", {2, 0, 1, 2}},
       {"fiveXScrollAreaOne", {3, 0, 1, 2}},
       {"fiveXLbTranslate", {4, 0, 1, 1}},
       {"fiveXScrollAreaThree", {5, 0, 1, 2}},
       {"fiveXLbModify", {6, 0, 1, 2}},
       {"fiveXScrollAreaTwo", {7, 0, 1, 2}},
       {"fiveXLbGeneral", {8, 0, 1, 2}},
       {"fiveXChkbxBackup", {9, 0, 1, 2}},
       {"fiveXLbAfterRun", {10, 0, 1, 1}},
       {"fiveXBtnRun", {10, 1, 1, 1}}}},
     "POD HD 500X",
     "Convert POD HD 500 & Desktop & Pro & ProX Files to HD 500X Files:",
     "Modify HD 500X Files:",
     {"scrollAreaWidgetContents_6", "gridLayout_16"},
     {"scrollAreaWidgetContents_8", "gridLayout_22"},
     {"scrollAreaWidgetContents500_2", "gridLayout_17"},
     0,
     {{{"fiveXLbPresets", 0, 1, 1}, {"fiveXLbBundles", 6, 1, 7}, {"fiveXLbSetlists", 11, 1, 12}}},
     "500X", 1, ModifyScheme::Hd500,
     {"fiveXLine_2", "fiveXLine_3", "fiveXLine"},
     InputSetupTip::EditBoxes},

    {DeviceVariant::Desktop, "tabDesktop", "HD Desktop", "gridLayout_3",
     {{{"desktopLbMain", {0, 0, 1, 3}},
       {"desktopLeDirectoryChoser", {1, 0, 1, 2}},
       {"desktopBtnBrowse", {1, 2, 1, 1}},
       {"desktopConvert", {2, 0, 1, 2}},
       {"desktopScrollAreaOne", {3, 0, 1, 3}},
       {"desktopXLbTranslate", {4, 0, 1, 1}},
       {"desktopScrollAreaThree", {5, 0, 1, 3}},
       {"desktopModify", {6, 0, 1, 2}},
       {"desktopScrollAreaTwo", {7, 0, 1, 3}},
       {"lbGeneral", {8, 0, 1, 1}},
       {"desktopChkbxBackup", {9, 0, 1, 1}},
       {"desktopLbAfterRun", {10, 0, 1, 2}},
       {"desktopBtnRun", {10, 2, 1, 1}}}},
     "POD HD Desktop",
     "Convert HD 500 & 500X & Pro & ProX Files to HD Desktop Files:",
     "Modify HD Desktop Files:",
     {"scrollAreaWidgetContentsDesktop", "gridLayout_6"},
     {"scrollAreaWidgetContents_9", "gridLayout_21"},
     {"scrollAreaWidgetContents", "gridLayout_10"},
     1,
     {{{"desktopLbPresets", 0, 1, 2}, {"desktopLbBundles", 6, 1, 7}, {"desktopLbSetlists", 11, 1, 12}}},
     "Dekstop", 1, ModifyScheme::Desktop,
     {"desktopLine", "desktopLine_3", "desktopLine_2"},
     InputSetupTip::InputsBox},

    {DeviceVariant::Pro, "tabHdPro", "HD Pro", "gridLayout_7",
     {{{"proLbmain", {0, 0, 1, 3}},
       {"proLeDirectoryChoser", {1, 0, 1, 2}},
       {"proBtnBrowse", {1, 2, 1, 1}},
       {"proLbConvert", {2, 0, 1, 3}},
       {"proScrollAreaOne", {3, 0, 1, 3}},
       {"proLbTranslate", {4, 0, 1, 1}},
       {"proScrollAreaThree", {5, 0, 1, 3}},
       {"proLbModifyFiles", {6, 0, 1, 2}},
       {"proScrollAreaTwo", {7, 0, 1, 3}},
       {"proLbGeneral", {8, 0, 1, 2}},
       {"proChkbxBackup", {9, 0, 1, 2}},
       {"proLbAfterRun", {10, 0, 1, 1}},
       {"proBtnRun", {10, 2, 1, 1}}}},
     "POD HD Pro",
     "Convert HD 500 & 500X & Desktop & ProX Files to HD Pro Files:",
     "Modify HD Pro Files:",
     {"scrollAreaWidgetContentsPro", "gridLayout_8"},
     {"scrollAreaWidgetContents_10", "gridLayout_20"},
     {"scrollAreaWidgetContents_3", "gridLayout_11"},
     0,
     {{{"proLbPresets", 0, 1, 1}, {"proLbBundles", 5, 2, 7}, {"proLbSetlists", 11, 1, 12}}},
     "Pro", 1, ModifyScheme::Pro,
     {"proLine", "proLine_3", "proLine_2"},
     InputSetupTip::None},

    {DeviceVariant::ProX, "tabHdProX", "HD ProX", "gridLayout_29",
     {{{"proXLbmain", {0, 0, 1, 2}},
       {"proXLeDirectoryChoser", {1, 0, 1, 1}},
       {"proXBtnBrowse", {1, 1, 1, 1}},
       {"proXLbConvert", {2, 0, 1, 2}},
       {"proXScrollAreaOne", {3, 0, 1, 2}},
       {"proXLbTranslate", {4, 0, 1, 1}},
       {"proXScrollAreaThree", {5, 0, 1, 2}},
       {"proXLbModifyFiles", {6, 0, 1, 1}},
       {"proXScrollAreaTwo", {7, 0, 1, 2}},
       {"proXLbGeneral", {8, 0, 1, 1}},
       {"proXChkbxBackup", {9, 0, 1, 1}},
       {"proXLbAfterRun", {10, 0, 1, 1}},
       {"proXBtnRun", {10, 1, 1, 1}}}},
     "POD HD ProX",
     "Convert HD 500 & 500X & Desktop & Pro Files to HD ProX Files:",
     "Modify HD ProX Files:",
     {"scrollAreaWidgetContentsProX", "gridLayout_27"},
     {"scrollAreaWidgetContentsProX2", "gridLayout_28"},
     {"scrollAreaWidgetContents_13", "gridLayout_26"},
     0,
     {{{"proXLbPresets", 0, 1, 1}, {"proXLbBundles", 5, 2, 7}, {"proXLbSetlists", 11, 1, 12}}},
     "ProX", 1, ModifyScheme::Pro,
     {"proXLine3", "proXLine", "proXLine2"},
     InputSetupTip::None},
}};

// Positions per scheme: HD 500 and 500X, HD Desktop, HD Pro and ProX.
constexpr std::array<ModifyItem, kModifyRoles> kModifyItems{{
    {R::FilesHeading, K::Label, "LbFilesToModify", "Select Files to Modify:", {{{0, 0}, {0, 0}, {1, 0}}}, false},
    {R::ModifyPresets, K::CheckBox, "ChkbxModify", "Modify %1 files", {{{1, 0}, {1, 0}, {2, 0}}}, false},
    {R::ModifyBundles, K::CheckBox, "ChkbxModify", "Modify %1 files", {{{2, 0}, {2, 0}, {3, 0}}}, false},
    {R::ModifySetlists, K::CheckBox, "ChkbxModify", "Modify %1 files", {{{3, 0}, {3, 0}, {4, 0}}}, false},
    {R::FirstLine, K::Line, "", "", {{{4, 0, 1, 2}, {4, 0, 1, 2}, {5, 0, 1, 2}}}, false},
    {R::EditHeading, K::Label, "LbToEdit", "Select Parameter to Modify:", {{{5, 0}, {5, 0}, {6, 0}}}, false},
    {R::AmpToPre, K::CheckBox, "ChkbxEditAmpToPre", "Set all Amps to Pre Amps", {{{6, 0}, {6, 0}, {7, 0}}}, false},
    {R::PreToAmp, K::CheckBox, "ChkbxEditPreToAmp", "Set all Pre Amps to Amps", {{{6, 1}, {6, 1}, {7, 1}}}, false},
    {R::SecondLine, K::Line, "", "", {{{7, 0, 1, 2}, {7, 0, 1, 2}, {8, 0, 1, 2}}}, false},
    {R::EditFirstAmp, K::CheckBox, "ChkbxEditFirstAmp", "1. Amp", {{{9, 0}, {9, 0}, {10, 0}}}, true},
    {R::EditFirstCab, K::CheckBox, "ChkbxEditFirstCab", "1. Cab", {{{9, 1}, {9, 1}, {10, 1}}}, true},
    {R::FirstAmp, K::ComboBox, "CbFirstAmp", "1. Amp", {{{10, 0}, {10, 0}, {13, 0}}}, false},
    {R::FirstCab, K::ComboBox, "CbFirstCab", "1. Cab", {{{10, 1}, {10, 1}, {13, 1}}}, false},
    {R::EditFirstMic, K::CheckBox, "ChkbxEditFirstMic", "1. Mic", {{{11, 0}, {11, 0}, {14, 0}}}, true},
    {R::FirstMic, K::ComboBox, "CbFirstMic", "1. Mic", {{{12, 0}, {12, 0}, {15, 0}}}, false},
    {R::EditSecondAmp, K::CheckBox, "ChkbxEditSecondAmp", "2. Amp", {{{13, 0}, {13, 0}, {16, 0}}}, true},
    {R::EditSecondCab, K::CheckBox, "ChkbxEditSecondCab", "2. Cab", {{{13, 1}, {13, 1}, {16, 1}}}, true},
    {R::SecondAmp, K::ComboBox, "CbSecondAmp", "2. Amp", {{{14, 0}, {14, 0}, {17, 0}}}, false},
    {R::SecondCab, K::ComboBox, "CbSecondCab", "2. Cab", {{{14, 1}, {14, 1}, {17, 1}}}, false},
    {R::EditSecondMic, K::CheckBox, "ChkbxEditSecondMic", "2. Mic", {{{15, 0}, {15, 0}, {18, 0}}}, true},
    {R::SecondMic, K::ComboBox, "CbSecondMic", "2. Mic", {{{16, 0}, {16, 0}, {19, 0}}}, false},
    {R::ThirdLine, K::Line, "", "", {{{18, 0, 1, 1}, {17, 0, 1, 2}, {20, 0, 1, 2}}}, false},
    {R::EditInputs, K::CheckBox, "ChkbxEditInputs", "Change Inputs:", {{{19, 0}, {18, 0}, {21, 0}}}, false},
    {R::InputOneLabel, K::Label, "LbInputOne", "Input Source 1", {{{20, 0}, {19, 0}, {22, 0}}}, false},
    {R::InputTwoLabel, K::Label, "LbInputTwo", "Input Source 2", {{{20, 1}, {19, 1}, {22, 1}}}, false},
    {R::SourceOne, K::ComboBox, "CbSourceOne", "Input Source 1", {{{21, 0}, {20, 0}, {23, 0}}}, false},
    {R::SourceTwo, K::ComboBox, "CbSourceTwo", "Input Source 2", {{{21, 1}, {20, 1}, {23, 1}}}, false},
    {R::GuitarInLabel, K::Label, "LbGuitarIn", "Guitar IN-Z", {{{22, 0}, {21, 0}, {24, 0}}}, false},
    {R::GuitarInput, K::ComboBox, "CbGuitarInput", "Guitar IN-Z", {{{23, 0}, {22, 0}, {25, 0}}}, false},
}};

// Pairs the check box of each edit slot with its combo box. The pairs are spelled out because no
// fixed distance between the roles would yield them: EditFirstAmp and FirstAmp are 9 and 11,
// EditFirstMic and FirstMic are 13 and 14. The six check boxes are the same ones whose rows in
// kModifyItems have editSlotBox set, so a new slot has to be entered in both tables, and the array
// size raised here and in the header.
constexpr std::array<EditSlotRoles, 6> kEditSlotRoles{{
    {R::EditFirstAmp, R::FirstAmp},
    {R::EditFirstCab, R::FirstCab},
    {R::EditFirstMic, R::FirstMic},
    {R::EditSecondAmp, R::SecondAmp},
    {R::EditSecondCab, R::SecondCab},
    {R::EditSecondMic, R::SecondMic},
}};
// clang-format on

// Rows must sit at the index of their role, so that a role indexes the table directly.
constexpr bool rolesInOrder()
{
    // Compares each row's role with its index while compiling, so the check costs nothing at run
    // time.
    for (std::size_t i = 0; i < kModifyItems.size(); ++i) {
        // If the rows of FirstCab (12) and EditFirstMic (13) were swapped, index 12 would hold the
        // value 13 and the check would fail there.
        if (static_cast<std::size_t>(kModifyItems[i].role) != i)
            return false;
    }
    // Getting here means the 29 rows carry the values 0 to 28 once each, so duplicates and gaps
    // are ruled out too. A row missing at the end would be filled with zeros, and its role 0 would
    // not match its index. The size of the enum itself isn't looked at: a role appended to it
    // needs its row and a raised kModifyRoles.
    return true;
}
// Makes a misplaced row stop the build. It covers kModifyItems alone: the thirteen places of each
// kTabs row are also indexed by role, from Header at 0 to Run at 12, and keeping them in TabRole
// order is up to whoever edits them.
static_assert(rolesInOrder());

} // namespace

// Stands outside the unnamed namespace because the form code uses it, and needs the extern
// declaration from the header: a const pointer at namespace scope would otherwise be local to this
// file. The text is also the key for its translation, so a change in wording has to be carried
// over to the translations.
const char *const kInputSetupToolTip =
    "You'll have to set \"Input Setup\" on you POD HD to 'Presets' (instead of 'Global') to see effects.";

// Returns a reference to constant data, so pointers to single rows stay valid for the whole run.
// The numbers of a place are row, column, row span and column span: {10, 2, 1, 1} puts Run on the
// HD 500 tab in row 10, column 2. The cell below Run has to stay free, because Preview is placed
// there without an entry of its own.
const std::array<FamilyTabTable, 5> &familyTabTables()
{
    // The sections of one row must leave space for four boxes each. On the HD 500 tab the bundles
    // label is in row 5, its boxes fill rows 6 to 9, and the setlists label follows in row 10; a
    // first box row of 7 would put the fourth box on top of that label.
    return kTabs;
}

// The order of the rows is also the keyboard order of the modify area, since setTabOrder walks
// them from first to last: EditFirstAmp and EditFirstCab, then FirstAmp and FirstCab below them.
// Reordering ModifyRole therefore changes how the Tab key moves.
const std::array<ModifyItem, kModifyRoles> &modifyItems()
{
    // The Hd500 and Desktop cells agree down to SecondMic in row 16 and part at ThirdLine, row 18
    // against 17, so moving anything from there on has to be worked out for each scheme.
    return kModifyItems;
}

// Position 3, for example, gives EditSecondAmp with SecondAmp. The first role of a pair is meant
// for modifyCheck and the second for modifyCombo; exchanged, both would return null.
const std::array<EditSlotRoles, 6> &editSlotRoles()
{
    return kEditSlotRoles;
}

} // namespace pm::ui
