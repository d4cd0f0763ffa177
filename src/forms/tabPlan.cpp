// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/tabPlan.h"

#include "forms/backupRules.h"
#include "translate/missingEffects.h"

namespace pm {

namespace {

// Turns the boxes of the window into a RunPlan and, through runTab, hands that plan to execute.
// planForTab picks one of two builders: a family tab gets conversions, edits and backups, the HD
// 300 / 400 tab gets translations with their effect replacements. Both work on the caller's
// RunState, which a family plan refreshes and the other only reads.
AmpDirection directionOf(const FamilyTabSelections &t)
{
    // The two boxes exclude each other in the window; amp to pre-amp is tested first.
    if (t.ampToPre)
        return AmpDirection::AmpToPreAmp;
    if (t.preToAmp)
        return AmpDirection::PreAmpToAmp;
    return AmpDirection::None;
}

RunPlan familyPlan(DeviceVariant tab, const Selections &s, RunState &state)
{
    const FamilyTabSelections &t = s.tab(tab);
    // Both reads must come before the plan fields below, or the plan would carry the values of an
    // earlier Run.
    readInputSelection(tab, s, state.input);
    readEditSelection(s, state.edit);

    RunPlan plan;
    plan.target = tab;
    // Every row of the tab's source order, in that order, ticked or not: each is a step of the Run.
    const std::array<DeviceVariant, 4> sources = sourceOrder(tab);
    for (std::size_t i = 0; i < sources.size(); ++i)
        plan.conversions.push_back(Conversion{sources[i], t.convert[i]});
    plan.translateFromCompact = t.translate;
    plan.editKinds = t.modify;
    // A field unticked on every tab stays unset in the plan, even though state.edit still holds
    // its last value.
    plan.edit = editValuesOf(state.edit, state.input, editFields(s));
    plan.ampDirection = directionOf(t);
    plan.inputs = state.input;
    plan.backup.converted = backupConvertedKinds(s, KindSet{true, true, true});
    plan.backup.edited = backupModifiedKinds(s);
    plan.backup.translationSources = backupTranslatedPresets(s);
    return plan;
}

// The boxes moved off the pick that gives the fixed tables' result; a box the unit does not know
// changes nothing.
std::vector<translate::EffectReplacement> replacementsOf(translate::CompactVariant variant,
                                                         const std::vector<EffectPick> &picks)
{
    std::vector<translate::EffectReplacement> out;
    const auto boxes = translate::missingEffects(variant);
    for (const EffectPick &pick : picks) {
        for (std::size_t box = 0; box < boxes.size(); ++box) {
            // Boxes are matched by name, but replacementFor needs the index, hence the counted
            // loop.
            if (pick.box != QLatin1String(boxes[box].name))
                continue;
            // The pick equals the table's own choice, so nothing is replaced; the break moves on
            // to the next pick.
            if (pick.position == translate::tablePosition(variant, boxes[box].effect))
                break;
            if (const auto r = translate::replacementFor(variant, static_cast<int>(box), pick.position))
                out.push_back(*r);
            break;
        }
    }
    return out;
}

RunPlan hd300Plan(const Selections &s, const RunState &state)
{
    RunPlan plan;
    plan.translateToHd300 = s.threePatchH3e;
    plan.translateToHd400 = s.threePatchH4e;
    // Picks count only when their target is ticked; otherwise the replacement list stays empty.
    if (plan.translateToHd300)
        plan.hd300Replacements = replacementsOf(translate::CompactVariant::Hd300, s.threePicksHd300);
    if (plan.translateToHd400)
        plan.hd400Replacements = replacementsOf(translate::CompactVariant::Hd400, s.threePicksHd400);
    // No boxes are read here: these are the inputs the last family plan left in the state, or its
    // initial values.
    plan.inputs = state.input;
    plan.backup.translationSources = backupTranslatedPresets(s);
    return plan;
}

} // namespace

RunPlan planForTab(DeviceVariant tab, const Selections &selections, RunState &state, bool dryRun)
{
    RunPlan plan = isFamily(tab) ? familyPlan(tab, selections, state) : hd300Plan(selections, state);
    plan.dryRun = dryRun;
    return plan;
}

RunReport runTab(DeviceVariant tab, const Selections &selections, const QString &directory, RunState &state,
                 const RunOptions &options, bool dryRun)
{
    RunOptions withOrigin = options;
    // An origin set by the caller wins; only an empty one is filled in with the tab's name.
    if (withOrigin.origin.isEmpty())
        withOrigin.origin = isFamily(tab) ? QStringLiteral("%1 tab").arg(QLatin1String(variantInfo(tab).displayName))
                                          : QStringLiteral("HD 300 / 400 tab");
    return execute(planForTab(tab, selections, state, dryRun), directory, withOrigin);
}

} // namespace pm
