// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli diff`: two presets, setlists or bundles compared in the unit's terms; a file
// against its copy in backup/; what a Run of the journal changed. Files are only read. The exit
// status is diff(1)'s: 0 equal, 1 different, 2 trouble.

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/diffWriter.h"
#include "describe/fileRead.h"
#include "describe/presetDiff.h"
#include "describe/runChanges.h"
#include "formats/familyLayout.h"
#include "fs/fileNames.h"
#include "run/numberedBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace pm::cli {

namespace {

using describe::DiffSide;
using describe::FileDiff;

// What went wrong, and how to tell the user. The helpers below fill it in and return nullopt;
// their callers pass it to reportTrouble, where usage separates a badly written command line from
// a file that cannot be used.
struct Trouble {
    QString message;
    bool usage = false;
};

// Leaves trouble.usage as it finds it, so a caller that has set it must clear it first if a read
// failure is to be reported as a file problem.
std::optional<QByteArray> readWhole(const QString &path, Trouble &trouble)
{
    describe::FileRead r = describe::readWholeFile(path);
    if (!r.ok) {
        trouble.message = QStringLiteral("%1: %2").arg(displayName(path), r.error);
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return, hence the explicit move.
    return std::move(r.bytes);
}

// PATH, PATH@N (preset N of a setlist) or PATH@S:N (preset N of set S of a bundle). A path that
// names an existing file is taken whole, '@' and all.
std::optional<DiffSide> sideOf(const QString &argument, Trouble &trouble)
{
    DiffSide side;
    side.name = argument;
    // The first group is greedy, so the last '@' that fits splits the argument: "a@b@3" gives the
    // path "a@b" and preset 3. The set group is optional and stays empty for PATH@N.
    static const QRegularExpression slot(QStringLiteral("^(.*)@(?:([0-9]+):)?([0-9]+)$"));
    const QRegularExpressionMatch m = slot.match(argument);
    if (!QFileInfo::exists(argument) && m.hasMatch()) {
        side.name = m.captured(1);
        // The kind is taken from the name with its "@..." already cut off; the full argument would
        // not end in the extension.
        const std::optional<ExtensionMatch> kind = matchExtension(QFileInfo(side.name).fileName());
        const bool bundle = kind && kind->kind == FileKind::Bundle;
        const bool setlist = kind && kind->kind == FileKind::Setlist;
        const bool hasSet = m.capturedLength(2) > 0;
        const int preset = m.captured(3).toInt();
        // A setlist counts as set 1, so the range check and the record formula below serve both
        // kinds. Digits too large for an int convert to 0 and are then caught by the lower bounds.
        const int set = hasSet ? m.captured(2).toInt() : 1;
        // Set ahead of the three checks below, which all report a mistake in the argument. It is
        // cleared again once they pass, because what can still fail after them is reading the
        // file.
        trouble.usage = true;
        if (!bundle && !setlist) {
            trouble.message =
                QStringLiteral("'%1': only a setlist or a bundle has numbered presets").arg(displayName(argument));
            return std::nullopt;
        }
        // One test for two mistakes: a bundle without a set number, and a setlist with one.
        if (bundle != hasSet) {
            trouble.message =
                bundle ? QStringLiteral("'%1': a preset of a bundle is SET:N (1..8, 1..64)").arg(displayName(argument))
                       : QStringLiteral("'%1': a preset of a setlist is N (1..64)").arg(displayName(argument));
            return std::nullopt;
        }
        // Both numbers count from 1 here; this check keeps the record computed below from being
        // negative or running into another set.
        if (preset < 1 || preset > layout::kSetlistRecords || set < 1 || set > layout::kBundleSetlists) {
            trouble.message =
                QStringLiteral("'%1': no such preset (sets 1..8, presets 1..64)").arg(displayName(argument));
            return std::nullopt;
        }
        trouble.usage = false;
        // Records count from 0 through the whole bundle, 64 to a set. FILE@2:3 is (2 - 1) * 64 +
        // (3 - 1) = 66, and FILE@8:64 is the last one, 511. For a setlist the first term is 0.
        side.record = (set - 1) * int(layout::kSetlistRecords) + (preset - 1);
    }
    // An argument without a slot arrives here with side.record untouched, which stands for the
    // file as a whole.
    const std::optional<QByteArray> bytes = readWhole(side.name, trouble);
    if (!bytes)
        return std::nullopt;
    side.bytes = *bytes;
    return side;
}

// Works on copies, so the caller's sides keep their full paths.
FileDiff compare(const DiffSide &a, const DiffSide &b)
{
    // The extension decides the kind: the file name alone, so a directory's dots do not count.
    DiffSide named[2] = {a, b};
    for (DiffSide &s : named)
        s.name = QFileInfo(s.name).fileName();
    return describe::diffFiles(named[0], named[1]);
}

// The output choices of one diff command, read once in runDiff and handed down to the functions
// that print.
struct Output {
    bool json = false;
    DiffDetail detail;
};

// Gives the exit status for trouble as well as printing the message, so callers can return its
// result directly.
int reportTrouble(const QString &command, const Trouble &t)
{
    if (t.usage)
        return reportUsageError(command, t.message);
    // Text already written goes out before the message, so the two appear in order when both
    // streams share a terminal.
    out().flush();
    err() << "patchmorph-cli " << command << ": " << t.message << Qt::endl;
    return kExitUsage;
}

// The labels are separate from the side names because the names serve to find the kind of file. A
// label shows what the user asked for, such as FILE@2:3 or the path of the backup copy.
int showPair(const QString &command, const DiffSide &a, const DiffSide &b, const QString &labelA, const QString &labelB,
             const Output &o)
{
    const FileDiff d = compare(a, b);
    // Tested before anything is printed: two sides that cannot be compared give the trouble status
    // and no half-written document.
    if (!d.problem.isEmpty())
        return reportTrouble(command, Trouble{d.problem, false});
    if (o.json) {
        QJsonObject j = diffJson(d, o.detail);
        j.insert(QStringLiteral("a"), displayName(labelA));
        j.insert(QStringLiteral("b"), displayName(labelB));
        out() << QJsonDocument(j).toJson(QJsonDocument::Indented) << Qt::flush;
    } else {
        out() << "--- " << displayName(labelA) << "\n+++ " << displayName(labelB) << '\n';
        writeDiffText(out(), d, o.detail);
        out().flush();
    }
    // kExitFailures stands here for "different", not for a failed command.
    return d.equal() ? kExitOk : kExitFailures;
}

// ---- diff FILE --backup[=N]

std::optional<QString> backupOf(const QString &file, const QString &number, Trouble &trouble)
{
    // An empty number means the plain copy, backup/NAME. A number is checked first and then worked
    // into the name: 3 leads to backup/NAME.~3~.
    const QFileInfo info(file);
    QString name = info.fileName();
    if (!number.isEmpty()) {
        bool ok = false;
        const int n = number.toInt(&ok);
        // toInt reports text that is not a number through ok; 0 and negative numbers do parse and
        // need the second test.
        if (!ok || n < 1) {
            trouble = Trouble{QStringLiteral("--backup takes the number of a numbered copy (NAME.~N~)"), true};
            return std::nullopt;
        }
        name = numberedBackupName(name, n);
    }
    // The backup directory is looked for beside the file, not in the current directory: "x/NAME"
    // leads to "x/backup/NAME".
    const QString path = info.dir().filePath(QStringLiteral("backup/") + name);
    if (!QFileInfo::exists(path)) {
        trouble.message = QStringLiteral("%1: no copy in backup/ (%2)").arg(displayName(file), displayName(name));
        return std::nullopt;
    }
    return path;
}

// ---- diff DIR --run N

struct RunFile {
    journal::FileEntry entry;
    std::optional<QByteArray> before;
    std::optional<QByteArray> after;
    QString note; // why a side cannot be shown
};

// Text is written from inside the callback, file by file, while JSON objects are collected in
// files and printed as one document at the end. differs gathers the result over the whole Run and
// decides the exit status.
int runDiffRun(const QString &command, const QString &directory, journal::RunNumber number, const Output &o)
{
    bool differs = false;
    bool headed = false;
    QJsonArray files;
    // Prints the heading at most once. It is called for each file and again after the last, so a
    // Run that reports no file still gets its heading. JSON output has the same facts in its
    // document instead.
    const auto head = [&](const describe::RunChanges &run) {
        if (!headed && !o.json)
            out() << "Run " << run.number << ": " << displayName(run.summary) << '\n';
        headed = true;
    };
    // Each file is written out as soon as it is compared: a Run of thousands of bundles is shown
    // holding one of them.
    const describe::RunChanges changes = describe::runChanges(
        directory, number, false, [&](const describe::RunChanges &run, describe::RunFileChange &&f) {
            head(run);
            const QString action = journal::actionName(f.action);
            QJsonObject j{{QStringLiteral("action"), action}};
            if (!f.before.isEmpty())
                j.insert(QStringLiteral("before"), displayName(f.before));
            if (!f.after.isEmpty())
                j.insert(QStringLiteral("after"), displayName(f.after));
            if (!f.note.isEmpty())
                j.insert(QStringLiteral("note"), f.note);
            // One name is enough when the file was created, removed or kept its name. A file that
            // was renamed shows both names with an arrow between them.
            const QString heading = f.before.isEmpty() || f.after.isEmpty() || f.before == f.after
                                        ? displayName(f.after.isEmpty() ? f.before : f.after)
                                        : displayName(f.before) + QStringLiteral(" \u2192 ") + displayName(f.after);
            if (!o.json)
                out() << heading << ": " << action
                      << (f.note.isEmpty() ? QString() : QStringLiteral(" (") + f.note + QLatin1Char(')')) << '\n';
            if (!f.diff) {
                differs = true; // created, removed, or a side that cannot be shown
            } else if (!f.diff->problem.isEmpty()) {
                // A problem with one file is noted with that file and the Run goes on. It counts
                // as a difference, unlike a problem of the Run as a whole, which ends the command
                // below.
                j.insert(QStringLiteral("problem"), f.diff->problem);
                if (!o.json)
                    out() << "  " << f.diff->problem << '\n';
                differs = true;
            } else {
                // Once true, differs stays true; a later equal file does not reset it.
                differs = differs || !f.diff->equal();
                if (o.json)
                    j.insert(QStringLiteral("diff"), diffJson(*f.diff, o.detail));
                else
                    writeDiffText(out(), *f.diff, o.detail, QStringLiteral("  "));
            }
            if (o.json)
                files << j;
        });
    // This is known only after runChanges returns, when text for some files may already be
    // written; reportTrouble flushes that first.
    if (!changes.problem.isEmpty())
        return reportTrouble(command, Trouble{displayName(directory) + QStringLiteral(": ") + changes.problem, false});
    head(changes);
    // What each translation kept, substituted and dropped, as the Run's journal keeps it.
    QJsonArray translations;
    for (const QJsonObject &account : changes.accounts) {
        // The account is const, so the "text" lines are removed from a copy. They are the readable
        // form, printed below in text mode; the JSON document keeps the remaining fields.
        QJsonObject shown = account;
        shown.remove(QStringLiteral("text"));
        translations << shown;
        if (o.json)
            continue;
        // The journal holds the name in a stored form. If it cannot be turned back into a file
        // name, the stored string itself is shown.
        const QString source = account.value(QStringLiteral("source")).toString();
        out() << displayName(nameFromStored(source).value_or(source)) << " into the "
              << account.value(QStringLiteral("to")).toString() << ":\n";
        for (const QJsonValue &line : account.value(QStringLiteral("text")).toArray())
            out() << "  " << displayName(line.toString()) << '\n';
    }
    if (o.json) {
        QJsonObject doc{{QStringLiteral("run"), changes.number},
                        {QStringLiteral("summary"), displayName(changes.summary)},
                        {QStringLiteral("command"), changes.command},
                        {QStringLiteral("equal"), !differs},
                        {QStringLiteral("files"), files}};
        // The key is left out when the Run has no translations, so a reader of the JSON must not
        // count on it.
        if (!translations.isEmpty())
            doc.insert(QStringLiteral("translations"), translations);
        out() << QJsonDocument(doc).toJson(QJsonDocument::Indented);
    }
    out().flush();
    return differs ? kExitFailures : kExitOk;
}

// Chooses between the three forms of the command: two files, a file with its backup, or a Run of a
// directory. The options are settled first, since they decide how many positional arguments are
// right.
int runDiff(const CommandLine &line)
{
    const QString name = line.command().name;
    const QStringList positional = line.positionalArguments();
    Output o;
    o.json = line.isSet(QStringLiteral("json"));
    o.detail.values = line.isSet(QStringLiteral("values"));
    o.detail.bytes = line.isSet(QStringLiteral("bytes"));
    UsageError error;
    // --backup may come without a number, so its presence is asked for separately; for --run the
    // value itself shows that it was given.
    const bool backup = line.isSet(QStringLiteral("backup"));
    const std::optional<QString> backupNumber = line.value(QStringLiteral("backup"), error);
    const std::optional<QString> runNumber = line.value(QStringLiteral("run"), error);
    if (!error.message.isEmpty())
        return reportUsageError(name, error.message);
    if (backup && runNumber)
        return reportUsageError(name, QStringLiteral("--backup and --run exclude each other"));
    // The condition groups as (backup || runNumber), so either option brings the count down to one
    // argument.
    const qsizetype wanted = backup || runNumber ? 1 : 2;
    if (positional.size() != wanted) {
        const QString what = runNumber ? QStringLiteral("DIR")
                             : backup  ? QStringLiteral("FILE")
                                       : QStringLiteral("A and B");
        // When there are too many arguments, index wanted is the first surplus one: "diff a b c"
        // wants 2 and names c.
        return reportUsageError(
            name, positional.size() < wanted
                      ? QStringLiteral("missing %1").arg(what)
                      : QStringLiteral("unexpected argument '%1'").arg(displayName(positional.at(wanted))));
    }

    if (runNumber) {
        bool ok = false;
        const int n = runNumber->toInt(&ok);
        if (!ok || n < 1)
            return reportUsageError(name, QStringLiteral("--run takes the number of a Run, as history shows it"));
        // Checked before the journal is looked at, so a wrong path is reported as a usage error
        // and not as a problem of the Run.
        if (!QFileInfo(positional.first()).isDir())
            return reportUsageError(name,
                                    QStringLiteral("'%1' is not a directory").arg(displayName(positional.first())));
        return runDiffRun(name, positional.first(), n, o);
    }

    // Shared by the calls below. Each failure returns at once, so a message from one step cannot
    // be mistaken for that of another.
    Trouble trouble;
    if (backup) {
        const QString file = positional.first();
        const std::optional<QString> copy = backupOf(file, backupNumber.value_or(QString()), trouble);
        if (!copy)
            return reportTrouble(name, trouble);
        // The copy is side A and the file side B, so the output reads from old to new. backupOf
        // has just found this path, so sideOf takes it whole even if the name has an '@' in it.
        const std::optional<DiffSide> a = sideOf(*copy, trouble);
        if (!a)
            return reportTrouble(name, trouble);
        const std::optional<DiffSide> b = sideOf(file, trouble);
        if (!b)
            return reportTrouble(name, trouble);
        // The copy keeps the file's name (NAME.~N~ adds to it): the file's name gives both kinds.
        DiffSide namedCopy = *a;
        namedCopy.name = b->name;
        // The label keeps the real path of the copy, although the side itself now goes by the
        // file's name.
        return showPair(name, namedCopy, *b, *copy, file, o);
    }
    const std::optional<DiffSide> a = sideOf(positional.at(0), trouble);
    if (!a)
        return reportTrouble(name, trouble);
    const std::optional<DiffSide> b = sideOf(positional.at(1), trouble);
    if (!b)
        return reportTrouble(name, trouble);
    // The arguments are passed as typed, because sideOf has cut "@N" from the side names and the
    // heading should still show it.
    return showPair(name, *a, *b, positional.at(0), positional.at(1), o);
}

} // namespace

// Sets run but no plan, unlike convert and edit: runDiff reads the options itself and prints the
// result.
Command diffCommand()
{
    Command c;
    c.name = QStringLiteral("diff");
    c.arguments = QStringLiteral("A B");
    c.summary = QStringLiteral("show what differs between two presets, setlists or bundles");
    c.description = QStringLiteral(
        "Shows what differs between A and B in the unit's terms: name, model, inputs, guitar In-Z,\n"
        "each amp with its cab and mic, each effect block (model, on/off, position) and, for a block\n"
        "of the same model, how many of its parameters changed. Bytes outside these fields are\n"
        "counted. A and B are preset files, HD 300/400 presets, or one preset of a setlist (FILE@N)\n"
        "or of a bundle (FILE@SET:N); two setlists or two bundles are compared preset by preset.\n"
        "Inputs of models of two input families are compared by what they mean.\n"
        "diff FILE --backup compares FILE with its copy in backup/; diff DIR --run N shows what Run N\n"
        "of the history changed in each file. Exit status: 0 equal, 1 different, 2 trouble.");
    // --backup is spelled out to its last field, where true lets the option stand without N;
    // runDiff then passes an empty number to backupOf.
    c.options = {
        {QStringLiteral("backup"),
         QStringLiteral("N"),
         QStringLiteral("compare FILE with its newest copy in backup/ (with N: backup/NAME.~N~)"),
         false,
         false,
         {},
         {},
         {},
         true},
        {QStringLiteral("run"), QStringLiteral("N"), QStringLiteral("show what Run N of DIR's history changed")},
        {QStringLiteral("values"), {}, QStringLiteral("show each changed parameter's old and new value (0.0-1.0)")},
        {QStringLiteral("bytes"), {}, QStringLiteral("show the offsets of the other bytes that differ")},
        {QStringLiteral("json"), {}, QStringLiteral("print one JSON document instead of text")},
    };
    c.run = runDiff;
    return c;
}

} // namespace pm::cli
