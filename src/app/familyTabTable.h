// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What differs between the five HD 500-family tabs. The tabs share one design, but their object
// names and grid positions differ irregularly from tab to tab; those differences live here as
// data, and buildFamilyTab() turns one row into one tab.

#include "app/formParts.h"
#include "model/deviceVariant.h"

#include <array>
#include <cstddef>

namespace pm::ui {

// The widgets placed directly in a tab page's grid, in the order of kFamilyTabRoleKinds.
enum class TabRole {
    Header,
    Directory,
    Browse,
    ConvertHeading,
    ConvertArea,
    TranslateHeading,
    TranslateArea,
    ModifyHeading,
    ModifyArea,
    GeneralHeading,
    Backup,
    Status,
    Run,
};
inline constexpr std::size_t kTabRoles = 13;

struct NamedPlace {
    const char *name;
    GridPlace at;
};

// Content widget and grid of a scroll area.
struct AreaNames {
    const char *content;
    const char *grid;
};

// One kind's section of the conversion area: heading label, then the four source boxes.
struct ConvertSection {
    const char *labelName;
    int labelRow;
    int labelColumnSpan;
    int firstBoxRow;
};

// The three row schemes of the modify area (HD 500 and 500X, HD Desktop, HD Pro and ProX).
enum class ModifyScheme { Hd500 = 0, Desktop = 1, Pro = 2 };

// Which boxes of the modify area carry the "Input Setup" tooltip.
enum class InputSetupTip { EditBoxes, InputsBox, None };

struct FamilyTabTable {
    DeviceVariant variant;
    const char *page;
    const char *title;
    const char *grid;
    std::array<NamedPlace, kTabRoles> roles;
    const char *headerText;
    const char *convertHeadingText;
    const char *modifyHeadingText;
    AreaNames convertArea;
    AreaNames translateArea;
    AreaNames modifyArea;
    int convertColumn;
    std::array<ConvertSection, 3> convertSections; // presets, bundles, setlists
    const char *bundleTargetName;                  // the HD Desktop tab spells it "Dekstop"
    int translateColumnSpan;
    ModifyScheme modifyScheme;
    std::array<const char *, 3> lineNames; // first, second, third line of the modify area
    InputSetupTip inputSetupTip;
};

// In tab order: HD 500, HD 500X, HD Desktop, HD Pro, HD ProX.
const std::array<FamilyTabTable, 5> &familyTabTables();

// ---- The modify area: the same widgets on every tab, in one of three row schemes. ----

enum class ModifyRole {
    FilesHeading,
    ModifyPresets,
    ModifyBundles,
    ModifySetlists,
    FirstLine,
    EditHeading,
    AmpToPre,
    PreToAmp,
    SecondLine,
    EditFirstAmp,
    EditFirstCab,
    FirstAmp,
    FirstCab,
    EditFirstMic,
    FirstMic,
    EditSecondAmp,
    EditSecondCab,
    SecondAmp,
    SecondCab,
    EditSecondMic,
    SecondMic,
    ThirdLine,
    EditInputs,
    InputOneLabel,
    InputTwoLabel,
    SourceOne,
    SourceTwo,
    GuitarInLabel,
    GuitarInput,
};
inline constexpr std::size_t kModifyRoles = 29;

enum class WidgetKind { Label, CheckBox, ComboBox, Line };

struct ModifyItem {
    ModifyRole role;
    WidgetKind kind;
    const char *nameSuffix; // after the tab prefix; for the modify boxes the stem and letter follow
    // The text shown; for the modify boxes a template with the extension as %1; for a combo box
    // its accessible name, the text of the box or label it stands under.
    const char *text;
    std::array<GridPlace, 3> at; // indexed by ModifyScheme
    bool editSlotBox;       // one of "1. Amp" .. "2. Mic" (carries the tooltip on some tabs)
};

const std::array<ModifyItem, kModifyRoles> &modifyItems();

// The check box and combo box of each edit slot, in the order 1. Amp, 1. Cab, 1. Mic,
// 2. Amp, 2. Cab, 2. Mic.
struct EditSlotRoles {
    ModifyRole check;
    ModifyRole combo;
};
const std::array<EditSlotRoles, 6> &editSlotRoles();

// The tooltip of the amp, cab, mic (and on the HD Desktop tab the inputs) boxes.
extern const char *const kInputSetupToolTip;

} // namespace pm::ui
