// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/planText.h"

#include "model/catalogue.h"
#include "translate/missingEffects.h"

#include <QJsonArray>
#include <QStringList>

namespace pm {

namespace {

// Puts a run plan and its outcome into words and JSON. planSummary gives one line and planToJson a
// fuller object, which takes its edit text from editDescription; outcomeText merges the messages
// of a finished run. Values are shown by their list names, and one without a list entry falls back
// to its raw number, so it still appears. Container, part, template and output paths are cut to
// their last component.
QString listName(const QStringList &list, std::optional<int> position, std::uint8_t byte)
{
    if (position && *position >= 0 && *position < list.size())
        return list.at(*position);
    return QStringLiteral("byte %1").arg(byte);
}

QString cabName(const CabChoice &cab)
{
    const QStringList &list = catalogue::cabList();
    // noCab is tested before the model, because CabChoice::none() carries model 0, which would
    // otherwise be looked up like a chosen cab.
    if (cab.noCab)
        return list.at(catalogue::kNoCabPosition);
    return listName(list, catalogue::cabPosition(cab.model), cab.model);
}

QString inputName(DeviceVariant target, std::uint8_t code, bool input2)
{
    return catalogue::inputName(variantInfo(target).inputFamily, code, input2)
        .value_or(QStringLiteral("code %1").arg(code));
}

QString shortName(DeviceVariant v)
{
    return QLatin1String(variantInfo(v).shortName);
}

QString fileNameIn(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString setlistSummary(const SetlistWork &work)
{
    switch (work.action) {
    case SetlistWork::Action::Extract:
        return QStringLiteral("extract from %1").arg(fileNameIn(work.container));
    case SetlistWork::Action::Put:
        // Both texts go into a single arg call, so a file name that itself holds "%1" or "%2" is
        // not filled in again.
        return QStringLiteral("put %1 into %2")
            .arg(work.parts.size() == 1 ? QStringLiteral("1 preset")
                                        : QStringLiteral("%1 presets").arg(work.parts.size()),
                 fileNameIn(work.container));
    case SetlistWork::Action::Assemble:
        break;
    }
    return QStringLiteral("assemble %1").arg(fileNameIn(work.output));
}

QJsonObject setlistToJson(const SetlistWork &work)
{
    // The enum value is the index into this array, so the order here must match
    // SetlistWork::Action.
    static const char *const actions[] = {"extract", "put", "assemble"};
    QJsonObject o{{QStringLiteral("action"), QLatin1String(actions[static_cast<int>(work.action)])}};
    if (!work.container.isEmpty())
        o.insert(QStringLiteral("container"), fileNameIn(work.container));
    if (!work.slots.empty()) {
        QJsonArray slots;
        // Slots count from 0 but are shown from 1: {0, 4} becomes "1:5".
        for (const ops::Slot &s : work.slots)
            slots << QStringLiteral("%1:%2").arg(s.setlist + 1).arg(s.index + 1);
        o.insert(QStringLiteral("slots"), slots);
    }
    if (work.setlists)
        o.insert(QStringLiteral("setlists"), true);
    if (work.skipUnnamed)
        o.insert(QStringLiteral("skipUnnamed"), true);
    if (!work.parts.isEmpty()) {
        QJsonArray parts;
        for (const QString &p : work.parts)
            parts << fileNameIn(p);
        o.insert(QStringLiteral("parts"), parts);
    }
    if (!work.templateFile.isEmpty())
        o.insert(QStringLiteral("template"), fileNameIn(work.templateFile));
    if (!work.output.isEmpty())
        o.insert(QStringLiteral("output"), fileNameIn(work.output));
    if (work.to)
        o.insert(QStringLiteral("to"), shortName(*work.to));
    // Most other keys appear only when there is something to tell, but a put states its backup
    // setting even when it is false.
    if (work.action == SetlistWork::Action::Put)
        o.insert(QStringLiteral("backup"), work.backup);
    return o;
}

QJsonArray kindsToJson(const KindSet &kinds)
{
    // Entry i of a KindSet takes name i, so both must keep the same order, and a fourth kind would
    // need a fourth name.
    static const std::array<const char *, 3> kNames{"preset", "bundle", "setlist"};
    QJsonArray a;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i])
            a << QLatin1String(kNames[i]);
    }
    return a;
}

// {"Tube Comp": "Red Comp", ...}: each replaced effect by its box, with the pick by its list name.
QJsonObject replacementsToJson(translate::CompactVariant variant, const std::vector<translate::EffectReplacement> &rs)
{
    const QStringList &list =
        variant == translate::CompactVariant::Hd400 ? catalogue::effectListHd400() : catalogue::effectListHd300();
    QJsonObject o;
    for (const translate::EffectReplacement &r : rs) {
        // An effect without a box name is keyed by its category and model numbers. Insert replaces
        // an existing key, so of two replacements with the same box name the later one stays.
        const char *box = translate::missingEffectName(variant, r.effect);
        const QString effect = box ? QString::fromUtf8(box)
                                   : QStringLiteral("category %1 model %2").arg(r.effect.category).arg(r.effect.model);
        // list.at does not tolerate a bad position, so the position and the list must belong to
        // the same variant. A pick that is not listed shows its code instead.
        const std::optional<int> position = translate::listedPosition(variant, r.replacement);
        o.insert(effect, position ? list.at(*position) : QStringLiteral("code %1").arg(r.replacement.code));
    }
    return o;
}

} // namespace

// Walks the fields one by one and adds a phrase only for those that are set, then one for the amp
// direction. Input codes are named through the input family of `target`, so it must be the model
// whose files are edited. With no field set and AmpDirection::None the result is an empty string.
QString editDescription(const EditValues &edit, AmpDirection direction, DeviceVariant target)
{
    QStringList parts;
    auto amp = [](std::uint8_t b) { return listName(catalogue::ampList(), catalogue::ampPosition(b), b); };
    auto mic = [](std::uint8_t b) { return listName(catalogue::micList(), catalogue::micPosition(b), b); };
    if (edit.amp1)
        parts << QStringLiteral("amp 1 ") + amp(*edit.amp1);
    if (edit.cab1)
        parts << QStringLiteral("cab 1 ") + cabName(*edit.cab1);
    if (edit.mic1)
        parts << QStringLiteral("mic 1 ") + mic(*edit.mic1);
    if (edit.amp2)
        parts << QStringLiteral("amp 2 ") + amp(*edit.amp2);
    if (edit.cab2)
        parts << QStringLiteral("cab 2 ") + cabName(*edit.cab2);
    if (edit.mic2)
        parts << QStringLiteral("mic 2 ") + mic(*edit.mic2);
    if (edit.source1)
        parts << QStringLiteral("input 1 ") + inputName(target, *edit.source1, false);
    if (edit.source2)
        parts << QStringLiteral("input 2 ") + inputName(target, *edit.source2, true);
    if (edit.impedance)
        parts << QStringLiteral("In-Z ") +
                     listName(catalogue::guitarInZList(), catalogue::guitarInZPosition(*edit.impedance), *edit.impedance);
    if (direction == AmpDirection::AmpToPreAmp)
        parts << QStringLiteral("amps to pre-amps");
    else if (direction == AmpDirection::PreAmpToAmp)
        parts << QStringLiteral("pre-amps to amps");
    return parts.join(QStringLiteral(", "));
}

QString planSummary(const RunPlan &plan, int files)
{
    QStringList steps;
    // The branches exclude each other: setlist work hides everything else, and the translations to
    // 300 or 400 are named only when the plan has no target. planToJson tests these parts
    // independently, so its object can hold more than this line tells.
    if (plan.setlistWork) {
        steps << setlistSummary(*plan.setlistWork);
    } else if (plan.target) {
        QStringList sources;
        for (const Conversion &c : plan.conversions) {
            // A conversion with no kind ticked does nothing for this summary; if none is left, the
            // "convert" step is omitted.
            if (anyKind(c.kinds))
                sources << shortName(c.source);
        }
        const QString target = shortName(*plan.target);
        if (!sources.isEmpty())
            steps << QStringLiteral("convert to %1 from %2").arg(target, sources.join(QStringLiteral(", ")));
        if (plan.translateFromCompact)
            steps << QStringLiteral("translate 300/400 to %1").arg(target);
        if (anyKind(plan.editKinds))
            steps << QStringLiteral("edit %1").arg(target);
    } else {
        QStringList to;
        if (plan.translateToHd300)
            to << QStringLiteral("300");
        if (plan.translateToHd400)
            to << QStringLiteral("400");
        if (!to.isEmpty())
            steps << QStringLiteral("translate to %1").arg(to.join(QStringLiteral(" and ")));
    }
    // Reached, for instance, with a target but no conversions, translation or edit kinds. For one
    // file the line then reads "backups only: 1 file".
    if (steps.isEmpty())
        steps << QStringLiteral("backups only");
    return QStringLiteral("%1: %2 %3").arg(steps.join(QStringLiteral(", "))).arg(files).arg(
        files == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

QJsonObject planToJson(const RunPlan &plan)
{
    QJsonObject o;
    if (plan.setlistWork)
        o.insert(QStringLiteral("setlist"), setlistToJson(*plan.setlistWork));
    if (plan.target)
        o.insert(QStringLiteral("target"), shortName(*plan.target));
    QJsonArray conversions;
    for (const Conversion &c : plan.conversions) {
        // The same filter as in planSummary, so a source without kinds is not reported as
        // converted.
        if (anyKind(c.kinds))
            conversions << QJsonObject{{QStringLiteral("from"), shortName(c.source)},
                                       {QStringLiteral("kinds"), kindsToJson(c.kinds)}};
    }
    if (!conversions.isEmpty())
        o.insert(QStringLiteral("convert"), conversions);
    if (plan.translateFromCompact)
        o.insert(QStringLiteral("translateFrom300And400"), true);
    if (plan.translateToHd300)
        o.insert(QStringLiteral("translateTo300"), true);
    if (plan.translateToHd400)
        o.insert(QStringLiteral("translateTo400"), true);
    // The replacements are written whenever the list has entries, whether or not the matching
    // translateTo flag is set.
    if (!plan.hd300Replacements.empty())
        o.insert(QStringLiteral("replace300"), replacementsToJson(translate::CompactVariant::Hd300, plan.hd300Replacements));
    if (!plan.hd400Replacements.empty())
        o.insert(QStringLiteral("replace400"), replacementsToJson(translate::CompactVariant::Hd400, plan.hd400Replacements));
    // The target is needed to name the input codes, and it must be tested before it is
    // dereferenced. Without one, both edit keys are left out even when kinds are ticked.
    if (anyKind(plan.editKinds) && plan.target) {
        o.insert(QStringLiteral("edit"), kindsToJson(plan.editKinds));
        o.insert(QStringLiteral("editValues"), editDescription(plan.edit, plan.ampDirection, *plan.target));
    }
    // Always written, so a reader finds all three backup settings even when the kind lists are
    // empty.
    o.insert(QStringLiteral("backup"), QJsonObject{{QStringLiteral("converted"), kindsToJson(plan.backup.converted)},
                                                   {QStringLiteral("edited"), kindsToJson(plan.backup.edited)},
                                                   {QStringLiteral("translationSources"),
                                                    plan.backup.translationSources}});
    return o;
}

// Joins the messages of a run into one line, successes first. Failures are brought to one wording,
// "left unchanged: reason", before they are added, so the same reason phrased in two ways shows
// once.
QString outcomeText(const QStringList &done, const QStringList &failures)
{
    const QString unchanged = QStringLiteral("left unchanged");
    const QString unchangedAfter = QStringLiteral(", ") + unchanged;
    QStringList parts;
    const auto add = [&parts](const QString &part) {
        // Equal texts are kept once, at the place where they first came up.
        if (!parts.contains(part))
            parts << part;
    };
    for (const QString &d : done)
        add(d);
    for (const QString &why : failures) {
        // The three cases: "left unchanged: no space" is kept, "no space, left unchanged" loses
        // its ending and becomes "left unchanged: no space", and a bare "no space" gets the same
        // prefix. The start is tested first so that a message already in that form is not prefixed
        // twice.
        if (why.startsWith(unchanged))
            add(why);
        else if (why.endsWith(unchangedAfter))
            add(unchanged + QStringLiteral(": ") + why.chopped(unchangedAfter.size()));
        else
            add(unchanged + QStringLiteral(": ") + why);
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace pm
