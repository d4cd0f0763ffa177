// SPDX-License-Identifier: GPL-3.0-or-later
// Setlists and bundles apart and together. Extract writes new files only (each name made unique,
// never replacing a file); put replaces the container as one file, after its copy in backup/;
// assemble writes one new file. The files read are never changed.

#include "run/setlistSteps.h"

#include "formats/familyLayout.h"
#include "ops/outputNames.h"
#include "ops/slots.h"
#include "run/runSteps.h"

#include <QHash>
#include <QSet>

namespace pm {

namespace {

using ops::Slot;

// The model and kind of a file of the larger models, from its name.
std::optional<ExtensionMatch> familyFileOf(const QString &path)
{
    // Only the name is looked at, so a match says nothing yet about the contents. A known
    // extension of a model outside the family, such as the HD 300, comes back empty just like an
    // unknown one.
    const std::optional<ExtensionMatch> m = matchExtension(fileName(path));
    if (!m || !isFamily(m->variant))
        return std::nullopt;
    return m;
}

// The plural is the word with an "s" put after it, so `one` has to be a word that takes it: 0
// gives "0 slots", 1 gives "1 slot", 2 with "unnamed slot" gives "2 unnamed slots".
QString counted(int n, const char *one)
{
    return n == 1 ? QStringLiteral("1 %1").arg(QLatin1String(one))
                  : QStringLiteral("%1 %2s").arg(n).arg(QLatin1String(one));
}

// Slots count from 0 in the code and from 1 in messages. Slot{2, 4} reads "set 3 slot 5" in a
// bundle; for other kinds the setlist number is ignored and the same slot reads "slot 5".
QString slotText(FileKind kind, Slot s)
{
    if (kind == FileKind::Bundle)
        return QStringLiteral("set %1 slot %2").arg(s.setlist + 1).arg(s.index + 1);
    return QStringLiteral("slot %1").arg(s.index + 1);
}

// Why bytes read cannot be taken as a file of `kind`: any size but its kind's. Empty when they can.
QString sizeProblem(const fs::FileContents &in, FileKind kind)
{
    // A read that is not complete is refused whatever the length of its bytes, and the message
    // then gives in.size, since the bytes held may not be the whole file.
    const qsizetype size = layout::fileSize(kind);
    if (in.complete && in.bytes.size() == size)
        return {};
    return QStringLiteral("%1 bytes, not the %2 of a %3 file")
        .arg(in.complete ? in.bytes.size() : in.size)
        .arg(size)
        .arg(QLatin1String(kindName(kind)));
}

// Reads a file the operation only takes bytes from: a family file of `kind`, of its kind's size.
// Sets a failure of `out` against it when it cannot be used.
std::optional<QByteArray> readPart(const DirectoryTransaction &tx, FileResult &out, const QString &path, FileKind kind)
{
    // The checks go from name to read to size, and each failure is set against the part's own
    // path, so the user sees which preset, setlist or template is at fault. Callers may rely on
    // bytes of exactly the kind's size and on familyFileOf(path) having a value once this returns
    // bytes.
    const std::optional<ExtensionMatch> m = familyFileOf(path);
    if (!m || m->kind != kind) {
        out.fail(path, QStringLiteral("not a %1 file of the larger models").arg(QLatin1String(kindName(kind))));
        return std::nullopt;
    }
    Result<fs::FileContents> in = tx.read(path);
    if (!in) {
        out.fail(path, in.error().reason);
        return std::nullopt;
    }
    if (const QString problem = sizeProblem(*in, kind); !problem.isEmpty()) {
        out.fail(path, problem);
        return std::nullopt;
    }
    return std::move(in->bytes);
}

// A new file of the directory. It never replaces one: a file that appears at its name before it
// is put in place keeps its name, and the new file is reported as not written.
FileChange newFile(const QString &path, QByteArray bytes)
{
    FileChange change;
    change.subject = path;
    change.target = path;
    // The journal entry is made from the bytes, so it has to come before they are moved into the
    // change on the next line.
    change.journalEntry = journal::createdEntry(fileName(path), bytes);
    change.bytes = std::move(bytes);
    change.targetMustBeFree = true;
    change.targetWasFree = true;
    return change;
}

// The names a Run gives its new files: none twice, without regard to case (the files may go to a
// file system that ignores it), and none of a file already in the directory.
class NameClaims {
public:
    // Keeps a reference to the transaction, so the claims must not outlive it.
    explicit NameClaims(const DirectoryTransaction &tx)
        : m_tx(tx)
    {
    }
    // Claims one name and remembers it. Stems that differ in case alone share a counter: "Lead"
    // and "LEAD" with the same extension fold to one key, so the second goes on from where the
    // first stopped instead of trying the same candidates again.
    QString claim(const QString &stem, const QString &extension)
    {
        // The names of a stem are given in turn: the next one is searched from after the last.
        int &number = m_next[(stem + extension).toCaseFolded()];
        const QString name = ops::uniqueName(
            stem, extension,
            [this](const QString &candidate) {
                // Both tests are needed: m_given knows the names claimed but not written yet, the
                // transaction knows what is at the path already, whether a file or something else.
                return m_given.contains(candidate.toCaseFolded()) ||
                       m_tx.kind(m_tx.pathOf(candidate)) != fs::PathKind::Missing;
            },
            &number);
        m_given.insert(name.toCaseFolded());
        return name;
    }

private:
    const DirectoryTransaction &m_tx;
    QSet<QString> m_given;
    QHash<QString, int> m_next;
};

// Adds what the step did to the preview rows of its files (the rows from `first` on).
void describeRows(RunReport &report, qsizetype first, const QHash<QString, QString> &done)
{
    // Rows are matched by path. A row with a failure gets no text, or it would claim an extraction
    // or a replacement that did not happen.
    for (qsizetype i = first; i < report.outcomes.size(); ++i) {
        FileOutcome &row = report.outcomes[i];
        const auto it = done.constFind(row.file);
        if (it != done.cend() && row.failures.isEmpty())
            row.done << *it;
    }
}

int handledFiles(const StepContext &ctx)
{
    // The steps here use the tally's `converted` count for the files they handled. It is optional,
    // and unset reads as 0.
    return ctx.report.tally.converted.value_or(0);
}

// Works in two phases. The container is read and checked once and a name is settled for each
// wanted slot; then forEachFile runs over those output names and cuts each file's bytes out of the
// container held in memory.
SetlistTally extractStep(StepContext &ctx, const SetlistWork &work)
{
    SetlistTally tally;
    const DirectoryTransaction &tx = ctx.transaction;
    const QString &source = work.container;
    const std::optional<ExtensionMatch> match = familyFileOf(source);
    // A preset holds no slots to take out, and setlists can only come from a bundle. There is no
    // output file to report against yet, so this and the next two failures go straight into the
    // report.
    if (!match || match->kind == FileKind::Preset || (work.setlists && match->kind != FileKind::Bundle)) {
        const char *what = work.setlists ? "a bundle" : "a setlist or bundle";
        ctx.report.failures << Failure{
            source, QStringLiteral("not %1 of the larger models, nothing extracted").arg(QLatin1String(what))};
        return tally;
    }
    const FileKind kind = match->kind;
    Result<fs::FileContents> read = tx.read(source);
    if (!read) {
        ctx.report.failures << Failure{source, read.error().reason + QStringLiteral(", nothing extracted")};
        return tally;
    }
    // Past this check the container has exactly its kind's size, which the slot offsets used below
    // depend on.
    if (const QString problem = sizeProblem(*read, kind); !problem.isEmpty()) {
        ctx.report.failures << Failure{source, problem + QStringLiteral(", nothing extracted")};
        return tally;
    }
    const QByteArray container = std::move(read->bytes);
    // The source model comes from the container's name. Without a model asked for in work.to, the
    // outputs stay with that same model.
    const ops::Recast recast{match->variant, work.to.value_or(match->variant), ctx.plan.inputs};
    const FileKind outKind = work.setlists ? FileKind::Setlist : FileKind::Preset;
    // The pm:: is required: within its own initializer, the plain name would mean the variable
    // being declared here.
    const QString extension = pm::extension(recast.to, outKind);

    // The names are settled here, in slot order, before any file is prepared.
    QHash<QString, Slot> slotOf;
    QHash<QString, QString> rows;
    QStringList outputs;
    NameClaims claims(tx);
    // Records one output under its path in three places: its name for the file list, its slot for
    // the callback that makes the bytes, and its text for the preview row.
    const auto add = [&](const QString &stem, Slot slot, const QString &what) {
        const QString path = tx.pathOf(claims.claim(stem, extension));
        outputs << fileName(path);
        slotOf.insert(path, slot);
        rows.insert(path, QStringLiteral("extracted from %1, %2").arg(fileName(source), what));
    };
    if (work.setlists) {
        // For setlists only the setlist number of each chosen slot counts, and its index is
        // dropped. No chosen slot means all setlists of the bundle.
        std::vector<int> sets;
        for (const Slot &slot : work.slots)
            sets.push_back(slot.setlist);
        if (sets.empty()) {
            for (int s = 0; s < int(layout::kBundleSetlists); ++s)
                sets.push_back(s);
        }
        for (const int s : sets) {
            // A number out of range is reported and passed over, and the other setlists are still
            // extracted. The message counts from 1, so s = 8 would read "setlist 9".
            if (s < 0 || s >= int(layout::kBundleSetlists)) {
                ctx.report.failures << Failure{source, QStringLiteral("has no setlist %1").arg(s + 1)};
                continue;
            }
            // For a bundle with the base name "Live", s = 2 gives the stem "Live Setlist 3" and
            // Slot{2, 0}; the 0 is a filler, as `take` reads just the setlist number here.
            add(QStringLiteral("%1 Setlist %2").arg(baseName(source)).arg(s + 1), Slot{s, 0},
                QStringLiteral("setlist %1").arg(s + 1));
        }
    } else {
        for (const Slot &slot : work.slots.empty() ? ops::allSlots(kind) : work.slots) {
            // Has to come before slotOffset: the slot may come from the user's choice, and an
            // offset is wanted only for a slot this kind has.
            if (!ops::hasSlot(kind, slot)) {
                ctx.report.failures << Failure{source, QStringLiteral("has no %1").arg(slotText(kind, slot))};
                continue;
            }
            const QString name = ops::presetName(QByteArrayView(container).sliced(ops::slotOffset(kind, slot)));
            // Slots chosen one by one are skipped here too, not just those of a whole container.
            // With skipUnnamed off, an unnamed slot goes on to fileStem, which is handed "Unnamed"
            // as its second argument.
            if (work.skipUnnamed && ops::isUnnamed(name)) {
                ++tally.skipped;
                continue;
            }
            add(ops::fileStem(name, QStringLiteral("Unnamed")), slot, slotText(kind, slot));
        }
    }

    FileList names = FileList::fromStringList(outputs);
    ctx.selected(names);
    // Taken before forEachFile, so that describeRows leaves alone the rows already in the report.
    const qsizetype firstRow = ctx.report.outcomes.size();
    const bool setlists = work.setlists;
    // Captures by value, as a copy of it goes into the change and may be called after this
    // function's locals are gone. It takes the container's bytes as an argument for the same
    // reason. A slot that gives no result yields empty bytes.
    const auto take = [kind, setlists, recast](QByteArrayView bytes, Slot slot) {
        return (setlists ? ops::setlistFromBundle(bytes, slot.setlist, recast)
                         : ops::presetFromSlot(bytes, kind, slot, recast))
            .value_or(QByteArray());
    };
    ctx.forEachFile(
        names, outKind, true,
        [&](const QString &path, FileResult &out) {
            if (tx.nameTooLong(path)) {
                out.fail(path, QStringLiteral("name too long for the file system, not extracted"));
                return;
            }
            // The callback just looks up slotOf and reads `container`; both were filled before
            // forEachFile started and must stay unchanged while it runs.
            const Slot slot = slotOf.value(path);
            FileChange change = newFile(path, take(container, slot));
            // A dry run keeps how the file is made in place of its bytes.
            change.madeFrom = {source, [take, slot](const QByteArray &bytes) { return take(bytes, slot); }};
            out.stage(std::move(change));
        },
        1);
    ctx.commit();
    tally.done = handledFiles(ctx);
    describeRows(ctx.report, firstRow, rows);
    return tally;
}

SetlistTally putStep(StepContext &ctx, const SetlistWork &work)
{
    SetlistTally tally;
    const DirectoryTransaction &tx = ctx.transaction;
    // Only the file name of work.container is used, looked up in the transaction's directory.
    const QString path = tx.pathOf(fileName(work.container));
    const std::optional<ExtensionMatch> match = familyFileOf(path);
    if (!match || match->kind == FileKind::Preset) {
        ctx.report.failures << Failure{path,
                                       QStringLiteral("not a setlist or bundle of the larger models, left unchanged")};
        return tally;
    }
    // Part i goes into slot i, so the counts must agree before either list is indexed. Three parts
    // and two slots are refused with "3 presets for 2 slots, left unchanged".
    if (work.parts.size() != qsizetype(work.slots.size())) {
        ctx.report.failures << Failure{
            path, QStringLiteral("%1 for %2, left unchanged")
                      .arg(counted(int(work.parts.size()), "preset"), counted(int(work.slots.size()), "slot"))};
        return tally;
    }
    const FileKind kind = match->kind;
    QStringList what;
    for (qsizetype i = 0; i < work.parts.size(); ++i)
        what
            << QStringLiteral("%1 from %2").arg(slotText(kind, work.slots[std::size_t(i)]), fileName(work.parts.at(i)));

    FileList names = FileList::fromStringList({fileName(path)});
    ctx.selected(names);
    const qsizetype firstRow = ctx.report.outcomes.size();
    bool unchanged = false; // one file, prepared on one thread
    ctx.forEachFile(names, kind, true, [&](const QString &file, FileResult &out) {
        const Result<fs::FileContents> read = tx.read(file);
        if (!read) {
            out.fail(file, read.error().reason);
            return;
        }
        const fs::FileContents &in = *read;
        if (const QString problem = sizeProblem(in, kind); !problem.isEmpty()) {
            out.fail(file, problem + QStringLiteral(", left unchanged"));
            return;
        }
        if (in.readOnly) {
            out.fail(file, QStringLiteral("read-only, left unchanged"));
            return;
        }
        // The presets go into a copy. The bytes as read are still needed below, to see whether
        // anything changed and for the journal entry.
        QByteArray bytes = in.bytes;
        bool allPut = true;
        // Does not stop at a part that fails, so one Run reports all the unusable ones. Parts go
        // in by order of the list, so a slot named twice ends with the later preset.
        for (qsizetype i = 0; i < work.parts.size(); ++i) {
            const QString &part = work.parts.at(i);
            const std::optional<QByteArray> preset = readPart(tx, out, part, FileKind::Preset);
            const ops::Recast recast{preset ? familyFileOf(part)->variant : match->variant, match->variant,
                                     ctx.plan.inputs};
            // The order of the operands matters: `preset` first, so an empty one is never
            // dereferenced, and allPut last, so an earlier failure does not keep the later parts
            // from being tried.
            allPut = preset && ops::putPreset(bytes, kind, work.slots[std::size_t(i)], *preset, recast) && allPut;
        }
        // All or nothing: with four good presets and one bad, the container keeps its old bytes in
        // all five slots.
        if (!allPut) {
            out.fail(file, QStringLiteral("left unchanged: not every preset could be put in"));
            return;
        }
        if (bytes == in.bytes) {
            unchanged = true; // the slots hold these presets already
            return;
        }
        FileChange change = changeOf(file, in, work.backup);
        change.target = file;
        // Needs the old and the new bytes together, so it stands before `bytes` is moved into the
        // change.
        change.journalEntry =
            journal::changedEntry(journal::Action::ChangedInPlace, fileName(file), fileName(file), in.bytes, bytes);
        change.bytes = std::move(bytes);
        change.mode = in.mode;
        out.stage(std::move(change));
    });
    ctx.commit();
    // One container is handled but the tally counts slots: five presets put into one file give 5,
    // and a container that was not handled gives 0.
    tally.done = handledFiles(ctx) > 0 ? int(work.slots.size()) : 0;
    describeRows(ctx.report, firstRow,
                 {{path, unchanged ? QStringLiteral("left unchanged: its slots hold these presets already")
                                   : what.join(QStringLiteral(", "))}});
    return tally;
}

SetlistTally assembleStep(StepContext &ctx, const SetlistWork &work)
{
    SetlistTally tally;
    const DirectoryTransaction &tx = ctx.transaction;
    const QString path = tx.pathOf(fileName(work.output));
    const std::optional<ExtensionMatch> match = familyFileOf(path);
    if (!match || match->kind == FileKind::Preset) {
        ctx.report.failures << Failure{
            path, QStringLiteral("not a setlist or bundle name of the larger models, not written")};
        return tally;
    }
    const FileKind kind = match->kind;
    // The name decides the kind, and the model too unless work.to names another.
    const DeviceVariant target = work.to.value_or(match->variant);
    // A container is built from the kind one level down: a setlist from presets, a bundle from
    // setlists.
    const FileKind partKind = kind == FileKind::Setlist ? FileKind::Preset : FileKind::Setlist;

    FileList names = FileList::fromStringList({fileName(path)});
    ctx.selected(names);
    const qsizetype firstRow = ctx.report.outcomes.size();
    ctx.forEachFile(names, kind, true, [&](const QString &file, FileResult &out) {
        if (tx.nameTooLong(file)) {
            out.fail(file, QStringLiteral("name too long for the file system, not written"));
            return;
        }
        // Refuses a taken name before any part is read. A file that turns up later is caught by
        // targetMustBeFree, which newFile sets.
        if (tx.kind(file) != fs::PathKind::Missing) {
            out.fail(file, QStringLiteral("name taken, not written"));
            return;
        }
        // Too many parts are refused, but fewer are accepted and handed to ops::assemble along
        // with the template.
        if (work.parts.size() > ops::partsOf(kind)) {
            out.fail(file,
                     QStringLiteral("a %1 holds %2, not written")
                         .arg(QLatin1String(kindName(kind)), counted(int(ops::partsOf(kind)), kindName(partKind))));
            return;
        }
        // The template may be of another kind than the output, as a setlist can be built on a
        // bundle, so it is read below by its own kind, tm->kind.
        const std::optional<ExtensionMatch> tm = familyFileOf(work.templateFile);
        if (!tm || !ops::templateFits(tm->kind, kind)) {
            out.fail(work.templateFile, QStringLiteral("cannot be the template of a %1 (a %2 of the larger models can)")
                                            .arg(QLatin1String(kindName(kind)),
                                                 kind == FileKind::Setlist ? QStringLiteral("setlist or bundle")
                                                                           : QStringLiteral("bundle")));
            return;
        }
        const std::optional<QByteArray> templateBytes = readPart(tx, out, work.templateFile, tm->kind);
        std::vector<QByteArray> held;
        std::vector<ops::Part> parts;
        // Reserving the full count keeps the elements of `held` from moving as it grows, so a Part
        // that refers to held.back() stays valid. For that reason `held` must also outlive the
        // call to ops::assemble.
        held.reserve(std::size_t(work.parts.size()));
        bool allRead = templateBytes.has_value();
        for (const QString &part : work.parts) {
            std::optional<QByteArray> bytes = readPart(tx, out, part, partKind);
            // Reading goes on after a failure so that each unusable part is reported. Its empty
            // bytes and stand-by model only fill the place in the lists: allRead is false by then
            // and ops::assemble is not reached.
            allRead = bytes && allRead;
            held.push_back(bytes.value_or(QByteArray()));
            parts.push_back(ops::Part{held.back(), bytes ? familyFileOf(part)->variant : target});
        }
        if (!allRead) {
            out.fail(file, QStringLiteral("not written: not every file could be read"));
            return;
        }
        std::optional<QByteArray> bytes =
            ops::assemble(*templateBytes, tm->kind, tm->variant, kind, target, parts, ctx.plan.inputs);
        if (!bytes) {
            out.fail(file, QStringLiteral("could not be assembled, not written"));
            return;
        }
        out.stage(newFile(file, *std::move(bytes)));
    });
    ctx.commit();
    tally.done = handledFiles(ctx) > 0 ? int(work.parts.size()) : 0;
    describeRows(ctx.report, firstRow,
                 {{path, QStringLiteral("assembled from %1 on %2")
                             .arg(counted(int(work.parts.size()), kindName(partKind)), fileName(work.templateFile))}});
    return tally;
}

} // namespace

SetlistTally setlistStep(StepContext &ctx, const SetlistWork &work)
{
    // Assemble leaves the switch by its break, so the return after it gives every path a result.
    switch (work.action) {
    case SetlistWork::Action::Extract:
        return extractStep(ctx, work);
    case SetlistWork::Action::Put:
        return putStep(ctx, work);
    case SetlistWork::Action::Assemble:
        break;
    }
    return assembleStep(ctx, work);
}

// Puts the tally into words, for example "Done: 3 presets extracted, 1 unnamed slot skipped." The
// skipped part is left out when it is 0.
QString setlistStatusText(const SetlistWork &work, const SetlistTally &tally, const RunReport &report)
{
    QString what;
    switch (work.action) {
    case SetlistWork::Action::Extract:
        what = counted(tally.done, work.setlists ? "setlist" : "preset") + QStringLiteral(" extracted");
        if (tally.skipped > 0)
            what += QStringLiteral(", ") + counted(tally.skipped, "unnamed slot") + QStringLiteral(" skipped");
        break;
    case SetlistWork::Action::Put:
        what = counted(tally.done, "slot") + QStringLiteral(" replaced in ") + fileName(work.container);
        break;
    case SetlistWork::Action::Assemble: {
        // The parts are named after the output's kind: setlists for a bundle, presets otherwise. A
        // name with no known extension falls back to a default match, as an empty optional could
        // not be read.
        const bool bundle = matchExtension(fileName(work.output)).value_or(ExtensionMatch{}).kind == FileKind::Bundle;
        what = counted(tally.done, bundle ? "setlist" : "preset") + QStringLiteral(" assembled into ") +
               fileName(work.output);
        break;
    }
    }
    if (report.dryRun)
        return QStringLiteral("Dry run: ") + what + QLatin1Char('.');
    return QStringLiteral("Done: ") + what + QLatin1Char('.') +
           (report.tally.backupMade ? QStringLiteral(" Backup created.") : QString());
}

// Unlike the status text, the counts of an extraction include "skipped" even when it is 0.
QJsonObject setlistCounts(const SetlistWork &work, const SetlistTally &tally)
{
    switch (work.action) {
    case SetlistWork::Action::Extract:
        return {{QStringLiteral("extracted"), tally.done}, {QStringLiteral("skipped"), tally.skipped}};
    case SetlistWork::Action::Put:
        return {{QStringLiteral("replaced"), tally.done}};
    case SetlistWork::Action::Assemble:
        break;
    }
    return {{QStringLiteral("assembled"), tally.done}};
}

} // namespace pm
