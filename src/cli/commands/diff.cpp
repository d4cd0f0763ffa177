// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli diff`: two presets, setlists or bundles compared in the unit's terms; a file
// against its copy in backup/; what a Run of the journal changed. Files are only read. The exit
// status is diff(1)'s: 0 equal, 1 different, 2 trouble.

#include "cli/commands/commands.h"
#include "cli/console.h"
#include "cli/diffWriter.h"
#include "describe/presetDiff.h"
#include "formats/familyLayout.h"
#include "run/fileNames.h"
#include "run/journalFile.h"
#include "run/numberedBackup.h"
#include "run/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace pm::cli {

namespace {

using describe::DiffSide;
using describe::FileDiff;

// Nothing the program reads is larger than a bundle; a few times that leaves room for a file that
// is longer than its kind and still shows where it differs.
constexpr qint64 kMostBytes = 4 * layout::kBundleSize;

struct Trouble {
    QString message;
    bool usage = false;
};

// Memory for a file's bytes that the kernel hands over whole: a bundle read into memory from
// malloc takes a page fault for each of its 518 pages, which costs a diff of two bundles as much as
// comparing them. Kept until the program ends.
class FileMemory {
public:
    static char *take(std::size_t size)
    {
        void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        held().push_back(std::unique_ptr<FileMemory>(new FileMemory(p, size)));
        return static_cast<char *>(p);
    }
    ~FileMemory() { ::munmap(m_data, m_size); }
    FileMemory(const FileMemory &) = delete;
    FileMemory &operator=(const FileMemory &) = delete;

private:
    FileMemory(void *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    static std::vector<std::unique_ptr<FileMemory>> &held()
    {
        static std::vector<std::unique_ptr<FileMemory>> memories;
        return memories;
    }
    void *m_data;
    std::size_t m_size;
};

// The whole file at `path`, opened under the bytes of its name (a name that is not valid UTF-8 is
// read too). Anything but a regular file is refused without being opened.
std::optional<QByteArray> readWhole(const QString &path, Trouble &trouble)
{
    const auto fail = [&](const QString &why) {
        trouble.message = QStringLiteral("%1: %2").arg(displayName(path), why);
        return std::nullopt;
    };
    const platform::At where = platform::at(path);
    const Result<struct stat> st = platform::targetStatus(where);
    if (!st)
        return fail(st.error().code == ENOENT || st.error().code == ENOTDIR
                        ? QStringLiteral("no such file or directory")
                        : QStringLiteral("cannot be read: ") + st.error().reason);
    if (!S_ISREG(st->st_mode))
        return fail(S_ISDIR(st->st_mode) ? QStringLiteral("is a directory") : QStringLiteral("not a regular file"));
    const Result<platform::FileDescriptor> fd = platform::open(where, O_RDONLY | O_NONBLOCK);
    if (!fd)
        return fail(QStringLiteral("cannot be read: ") + fd.error().reason);
    const Result<struct stat> opened = platform::status(*fd);
    if (!opened || !S_ISREG(opened->st_mode))
        return fail(QStringLiteral("not a regular file"));
    const qint64 size = static_cast<qint64>(opened->st_size);
    if (size > kMostBytes)
        return fail(QStringLiteral("larger than any preset, setlist or bundle file (%1 bytes)").arg(size));
    if (size == 0)
        return QByteArray();
    char *data = FileMemory::take(std::size_t(size));
    if (!data)
        return fail(QStringLiteral("not enough memory to read it"));
    qsizetype got = 0;
    while (got < size) {
        const Result<qsizetype> n = platform::read(*fd, data + got, qsizetype(size) - got);
        if (!n)
            return fail(QStringLiteral("read failed: ") + n.error().reason);
        if (*n == 0)
            break;
        got += *n;
    }
    if (got < size)
        return fail(QStringLiteral("read failed: the file got shorter while it was read"));
    return QByteArray::fromRawData(data, got);
}

// PATH, PATH@N (preset N of a setlist) or PATH@S:N (preset N of set S of a bundle). A path that
// names an existing file is taken whole, '@' and all.
std::optional<DiffSide> sideOf(const QString &argument, Trouble &trouble)
{
    DiffSide side;
    side.name = argument;
    static const QRegularExpression slot(QStringLiteral("^(.*)@(?:([0-9]+):)?([0-9]+)$"));
    const QRegularExpressionMatch m = slot.match(argument);
    if (!QFileInfo::exists(argument) && m.hasMatch()) {
        side.name = m.captured(1);
        const std::optional<ExtensionMatch> kind = matchExtension(QFileInfo(side.name).fileName());
        const bool bundle = kind && kind->kind == FileKind::Bundle;
        const bool setlist = kind && kind->kind == FileKind::Setlist;
        const bool hasSet = m.capturedLength(2) > 0;
        const int preset = m.captured(3).toInt();
        const int set = hasSet ? m.captured(2).toInt() : 1;
        trouble.usage = true;
        if (!bundle && !setlist) {
            trouble.message =
                QStringLiteral("'%1': only a setlist or a bundle has numbered presets").arg(displayName(argument));
            return std::nullopt;
        }
        if (bundle != hasSet) {
            trouble.message =
                bundle ? QStringLiteral("'%1': a preset of a bundle is SET:N (1..8, 1..64)").arg(displayName(argument))
                       : QStringLiteral("'%1': a preset of a setlist is N (1..64)").arg(displayName(argument));
            return std::nullopt;
        }
        if (preset < 1 || preset > layout::kSetlistRecords || set < 1 || set > layout::kBundleSetlists) {
            trouble.message =
                QStringLiteral("'%1': no such preset (sets 1..8, presets 1..64)").arg(displayName(argument));
            return std::nullopt;
        }
        trouble.usage = false;
        side.record = (set - 1) * int(layout::kSetlistRecords) + (preset - 1);
    }
    const std::optional<QByteArray> bytes = readWhole(side.name, trouble);
    if (!bytes)
        return std::nullopt;
    side.bytes = *bytes;
    return side;
}

FileDiff compare(const DiffSide &a, const DiffSide &b)
{
    // The extension decides the kind: the file name alone, so a directory's dots do not count.
    DiffSide named[2] = {a, b};
    for (DiffSide &s : named)
        s.name = QFileInfo(s.name).fileName();
    return describe::diffFiles(named[0], named[1]);
}

struct Output {
    bool json = false;
    DiffDetail detail;
};

int reportTrouble(const QString &command, const Trouble &t)
{
    if (t.usage)
        return reportUsageError(command, t.message);
    out().flush();
    err() << "patchmorph-cli " << command << ": " << t.message << Qt::endl;
    return kExitUsage;
}

int showPair(const QString &command, const DiffSide &a, const DiffSide &b, const QString &labelA, const QString &labelB,
             const Output &o)
{
    const FileDiff d = compare(a, b);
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
    return d.equal() ? kExitOk : kExitFailures;
}

// ---- diff FILE --backup[=N]

std::optional<QString> backupOf(const QString &file, const QString &number, Trouble &trouble)
{
    const QFileInfo info(file);
    QString name = info.fileName();
    if (!number.isEmpty()) {
        bool ok = false;
        const int n = number.toInt(&ok);
        if (!ok || n < 1) {
            trouble = Trouble{QStringLiteral("--backup takes the number of a numbered copy (NAME.~N~)"), true};
            return std::nullopt;
        }
        name = numberedBackupName(name, n);
    }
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

// The files of a directory as a Run left them: read from disk, then taken back through every later
// Run's journal, newest first, as long as the hashes say each step holds. A name maps to nothing
// where there was no file, or where what the Run left cannot be known.
class StateAfterRun {
public:
    StateAfterRun(QString directory, const QList<journal::StoredRun> &runs, int number)
        : m_directory(std::move(directory))
    {
        for (auto it = runs.crbegin(); it != runs.crend() && it->number > number; ++it) {
            // A later Run whose journal cannot be read is passed over: the hashes of the Runs
            // before it then tell whether a file is still as they left it.
            if (!it->run)
                continue;
            for (const journal::FileEntry &e : it->run->files)
                takeBack(e);
        }
    }

    // The bytes of `name`, and whether they are what the Run left.
    std::optional<QByteArray> bytes(const QString &name, QString &note)
    {
        const std::optional<QByteArray> b = load(name);
        if (m_unknown.contains(name))
            note = QStringLiteral("changed since the Run, not by a Run the journal holds");
        return m_unknown.contains(name) ? std::nullopt : b;
    }

private:
    std::optional<QByteArray> load(const QString &name)
    {
        if (!m_state.contains(name)) {
            const QString path = QDir(m_directory).filePath(name);
            std::optional<QByteArray> b;
            if (QFileInfo::exists(path)) {
                Trouble ignored;
                b = readWhole(path, ignored);
                if (!b)
                    m_unknown.insert(name);
            }
            m_state.insert(name, b);
        }
        return m_state.value(name);
    }

    // Puts back what a later Run changed, where the file is as that Run left it.
    void takeBack(const journal::FileEntry &e)
    {
        using journal::Action;
        std::optional<QByteArray> now = e.after.isEmpty() ? std::nullopt : load(e.after);
        if (!e.after.isEmpty() && (m_unknown.contains(e.after) || !now || journal::sha256Hex(*now) != e.sha256After)) {
            // Not as that Run left it: what this Run left there is unknown.
            m_unknown.insert(e.after);
            if (!e.before.isEmpty())
                m_unknown.insert(e.before);
            return;
        }
        std::optional<QByteArray> before;
        switch (e.action) {
        case Action::Replaced:
        case Action::Removed:
            before = e.old;
            break;
        case Action::ChangedInPlace:
        case Action::ConvertedAndRenamed:
            before = journal::restore(*now, e.patches);
            if (before && journal::sha256Hex(*before) != e.sha256Before)
                before.reset();
            break;
        case Action::Created:
            break;
        }
        if (!e.after.isEmpty() && e.after != e.before)
            m_state.insert(e.after, std::nullopt);
        if (!e.before.isEmpty()) {
            m_state.insert(e.before, before);
            if (!before)
                m_unknown.insert(e.before);
            else
                m_unknown.remove(e.before);
        }
    }

    QString m_directory;
    QHash<QString, std::optional<QByteArray>> m_state;
    QSet<QString> m_unknown;
};

// What the file was before the Run, and what the Run left.
RunFile runFile(StateAfterRun &state, const journal::FileEntry &e)
{
    using journal::Action;
    RunFile f{e, {}, {}, {}};
    if (!e.after.isEmpty()) {
        f.after = state.bytes(e.after, f.note);
        if (!f.after && f.note.isEmpty())
            f.note = QStringLiteral("no longer there");
    }
    const bool asLeft = f.after && journal::sha256Hex(*f.after) == e.sha256After;
    if (f.after && !asLeft) {
        f.note = QStringLiteral("changed since the Run, not by a Run the journal holds");
        f.after.reset();
    }
    switch (e.action) {
    case Action::Replaced:
    case Action::Removed:
        f.before = e.old;
        break;
    case Action::ChangedInPlace:
    case Action::ConvertedAndRenamed:
        if (f.after) {
            f.before = journal::restore(*f.after, e.patches);
            if (f.before && journal::sha256Hex(*f.before) != e.sha256Before)
                f.before.reset();
            if (!f.before)
                f.note = QStringLiteral("the journal's old bytes do not fit the file");
        }
        break;
    case Action::Created:
        break;
    }
    return f;
}

int runDiffRun(const QString &command, const QString &directory, int number, const Output &o)
{
    const QList<journal::StoredRun> runs = journal::storedRuns(directory);
    const journal::StoredRun *stored = nullptr;
    for (const journal::StoredRun &r : runs) {
        if (r.number == number)
            stored = &r;
    }
    if (!stored)
        return reportTrouble(
            command,
            Trouble{QStringLiteral("%1: no Run %2 in its history").arg(displayName(directory)).arg(number), false});
    if (!stored->run)
        return reportTrouble(command, Trouble{QStringLiteral("%1: the journal of Run %2 cannot be read: %3")
                                                  .arg(displayName(directory))
                                                  .arg(number)
                                                  .arg(stored->error),
                                              false});
    const journal::RunRecord &run = *stored->run;
    bool differs = false;
    QJsonArray files;
    if (!o.json)
        out() << "Run " << run.number << ": " << displayName(run.summary) << '\n';
    StateAfterRun state(directory, runs, number);
    for (const journal::FileEntry &e : run.files) {
        const RunFile f = runFile(state, e);
        const QString action = journal::actionName(e.action);
        QJsonObject j{{QStringLiteral("action"), action}};
        if (!e.before.isEmpty())
            j.insert(QStringLiteral("before"), displayName(e.before));
        if (!e.after.isEmpty())
            j.insert(QStringLiteral("after"), displayName(e.after));
        if (!f.note.isEmpty())
            j.insert(QStringLiteral("note"), f.note);
        const QString heading = e.before.isEmpty() || e.after.isEmpty() || e.before == e.after
                                    ? displayName(e.after.isEmpty() ? e.before : e.after)
                                    : displayName(e.before) + QStringLiteral(" \u2192 ") + displayName(e.after);
        if (!o.json)
            out() << heading << ": " << action
                  << (f.note.isEmpty() ? QString() : QStringLiteral(" (") + f.note + QLatin1Char(')')) << '\n';
        if (f.before && f.after) {
            const FileDiff d = compare(DiffSide{e.before.isEmpty() ? e.after : e.before, *f.before, {}},
                                       DiffSide{e.after, *f.after, {}});
            if (!d.problem.isEmpty()) {
                j.insert(QStringLiteral("problem"), d.problem);
                if (!o.json)
                    out() << "  " << d.problem << '\n';
                differs = true;
            } else {
                differs = differs || !d.equal();
                j.insert(QStringLiteral("diff"), diffJson(d, o.detail));
                if (!o.json)
                    writeDiffText(out(), d, o.detail, QStringLiteral("  "));
            }
        } else {
            differs = true;
        }
        files << j;
    }
    if (o.json) {
        const QJsonObject doc{{QStringLiteral("run"), run.number},
                              {QStringLiteral("summary"), displayName(run.summary)},
                              {QStringLiteral("command"), run.command},
                              {QStringLiteral("equal"), !differs},
                              {QStringLiteral("files"), files}};
        out() << QJsonDocument(doc).toJson(QJsonDocument::Indented);
    }
    out().flush();
    return differs ? kExitFailures : kExitOk;
}

int runDiff(const CommandLine &line)
{
    const QString name = line.command().name;
    const QStringList positional = line.positionalArguments();
    Output o;
    o.json = line.isSet(QStringLiteral("json"));
    o.detail.values = line.isSet(QStringLiteral("values"));
    o.detail.bytes = line.isSet(QStringLiteral("bytes"));
    UsageError error;
    const bool backup = line.isSet(QStringLiteral("backup"));
    const std::optional<QString> backupNumber = line.value(QStringLiteral("backup"), error);
    const std::optional<QString> runNumber = line.value(QStringLiteral("run"), error);
    if (!error.message.isEmpty())
        return reportUsageError(name, error.message);
    if (backup && runNumber)
        return reportUsageError(name, QStringLiteral("--backup and --run exclude each other"));
    const qsizetype wanted = backup || runNumber ? 1 : 2;
    if (positional.size() != wanted) {
        const QString what = runNumber ? QStringLiteral("DIR")
                             : backup  ? QStringLiteral("FILE")
                                       : QStringLiteral("A and B");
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
        if (!QFileInfo(positional.first()).isDir())
            return reportUsageError(name,
                                    QStringLiteral("'%1' is not a directory").arg(displayName(positional.first())));
        return runDiffRun(name, positional.first(), n, o);
    }

    Trouble trouble;
    if (backup) {
        const QString file = positional.first();
        const std::optional<QString> copy = backupOf(file, backupNumber.value_or(QString()), trouble);
        if (!copy)
            return reportTrouble(name, trouble);
        const std::optional<DiffSide> a = sideOf(*copy, trouble);
        if (!a)
            return reportTrouble(name, trouble);
        const std::optional<DiffSide> b = sideOf(file, trouble);
        if (!b)
            return reportTrouble(name, trouble);
        // The copy keeps the file's name (NAME.~N~ adds to it): the file's name gives both kinds.
        DiffSide namedCopy = *a;
        namedCopy.name = b->name;
        return showPair(name, namedCopy, *b, *copy, file, o);
    }
    const std::optional<DiffSide> a = sideOf(positional.at(0), trouble);
    if (!a)
        return reportTrouble(name, trouble);
    const std::optional<DiffSide> b = sideOf(positional.at(1), trouble);
    if (!b)
        return reportTrouble(name, trouble);
    return showPair(name, *a, *b, positional.at(0), positional.at(1), o);
}

} // namespace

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
    c.options = {
        {QStringLiteral("backup"),
         QStringLiteral("N"),
         QStringLiteral("compare FILE with its newest copy in backup/ (with N: backup/NAME.~N~)"),
         false,
         false,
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
