// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/formSelections.h"

#include "app/mainWindowForm.h"

#include <QCheckBox>
#include <QComboBox>

namespace pm::ui {

namespace {

// Combo positions are read whether or not their check box is ticked, so a position counts only
// together with its tick.
FamilyTabSelections readFamilyTab(const FamilyTabWidgets &w)
{
    FamilyTabSelections s;
    for (std::size_t source = 0; source < w.convert.size(); ++source) {
        for (std::size_t kind = 0; kind < w.convert[source].size(); ++kind)
            s.convert[source][kind] = w.convert[source][kind]->isChecked();
    }
    s.translate = w.translate->isChecked();
    s.modify = {w.modifyCheck(ModifyRole::ModifyPresets)->isChecked(),
                w.modifyCheck(ModifyRole::ModifyBundles)->isChecked(),
                w.modifyCheck(ModifyRole::ModifySetlists)->isChecked()};
    s.backup = w.backup->isChecked();
    // The index into editSlotRoles() ties a tick to its position. MainWindow fills the slots as
    // amp, cab, mic, amp, cab, mic, so index 4 is the second cab box.
    const auto &editSlots = editSlotRoles();
    for (std::size_t slot = 0; slot < editSlots.size(); ++slot) {
        s.editChecked[slot] = w.modifyCheck(editSlots[slot].check)->isChecked();
        s.editPosition[slot] = w.modifyCombo(editSlots[slot].combo)->currentIndex();
    }
    s.inputsChecked = w.modifyCheck(ModifyRole::EditInputs)->isChecked();
    s.source1Position = w.modifyCombo(ModifyRole::SourceOne)->currentIndex();
    s.source2Position = w.modifyCombo(ModifyRole::SourceTwo)->currentIndex();
    s.impedancePosition = w.modifyCombo(ModifyRole::GuitarInput)->currentIndex();
    s.ampToPre = w.modifyCheck(ModifyRole::AmpToPre)->isChecked();
    s.preToAmp = w.modifyCheck(ModifyRole::PreToAmp)->isChecked();
    return s;
}

} // namespace

// Call this after the combo boxes are filled: an empty box reports position -1, which differs from
// its start and would be taken as a pick.
Selections selectionsFromForm(const MainWindowForm &form)
{
    Selections s;
    for (std::size_t i = 0; i < form.family.size(); ++i)
        s.tabs[i] = readFamilyTab(form.family[i]);
    s.threeBackup = form.hd300.backup->isChecked();
    s.threePatchH3e = form.hd300.toHd300->isChecked();
    s.threePatchH4e = form.hd300.toHd400->isChecked();
    // Only the boxes moved off their starting position: a window as it opens gives Selections{}.
    for (const EffectMappingCombo &mapping : form.hd300.mappingCombos) {
        // A box moved away and back counts as untouched. Tube Comp starts at 9: left there it adds
        // nothing, while at 12 it adds {"Tube Comp", 12}.
        if (mapping.combo->currentIndex() == mapping.row->start)
            continue;
        // The label names the effect: "Tube Comp:".
        QString box = QString::fromUtf8(mapping.row->text);
        if (box.endsWith(QLatin1Char(':')))
            box.chop(1);
        // Both pages are read, whichever target is ticked, and names such as "Tube Comp" occur on
        // both, so each page's picks go to a list of their own.
        auto &picks = mapping.page->hd400 ? s.threePicksHd400 : s.threePicksHd300;
        picks.push_back(EffectPick{box, mapping.combo->currentIndex()});
    }
    return s;
}

} // namespace pm::ui
