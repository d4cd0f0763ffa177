// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/journalFile.h"

#include "fs/fileAccess.h"
#include "fs/parallelFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace pm::journal {

namespace {

// Opens `name` inside the held directory `parent` (at `parentPath`) without following a link,
// making it first with `create` where it is missing.
Result<platform::DirectoryBinding> openInside(const platform::DirectoryBinding &parent, const QString &parentPath,
                                              const QString &name, bool create)
{
    // Runs at most twice: a missing directory is made on the first pass and the loop then binds
    // it. ENOENT on the second pass is returned as an error instead of looping again.
    const QString path = parentPath + QLatin1Char('/') + name;
    for (bool first = true;; first = false) {
        Result<platform::DirectoryBinding> held = platform::DirectoryBinding::bindInside(parent, name, path);
        if (held)
            return held;
        const int code = held.error().code;
        if (code == ENOENT && create && first) {
            // EEXIST counts as success, since another process may have made the directory between
            // the two calls. The next pass of the loop still binds whatever is there, so a link or
            // a plain file at that name is refused as usual.
            const Result<void> made = platform::makeDirectory(platform::at(path), 0777);
            if (made || made.error().code == EEXIST)
                continue;
            return made.error().prefixed(QStringLiteral("cannot create ") + path + QStringLiteral(": "));
        }
        // Both codes leave as ENOTDIR, which keeps them apart from ENOENT: journalsIn takes ENOENT
        // for "no journal yet" and reports every other code to the user.
        if (code == ELOOP || code == ENOTDIR) {
            return Error{path + (fs::isSymbolicLink(path) ? QStringLiteral(" is a symbolic link, not used")
                                                          : QStringLiteral(" exists and is not a directory")),
                         ENOTDIR};
        }
        return held.error().prefixed(QStringLiteral("cannot open ") + path + QStringLiteral(": "));
    }
}

// The names of the entries that may be journals: regular files, or of a kind readdir does not
// tell; with `anyKind`, every entry (a directory or link at a journal's name takes its number).
QStringList journalNames(const QString &runs, bool anyKind = false)
{
    // A directory that cannot be listed gives an empty list, not an error; highestNumber then
    // answers 0.
    QStringList names;
    if (const auto entries = platform::listDirectory(platform::at(runs))) {
        for (const platform::DirectoryEntry &e : *entries) {
            if (anyKind || e.type == DT_REG || e.type == DT_UNKNOWN)
                names << e.name;
        }
    }
    return names;
}

QString pathOf(const QString &directory, RunNumber number)
{
    return runsDirectory(directory) + QLatin1Char('/') + fileNameOf(number);
}

// Names that are no journal's count as 0. With 000003.json, 000007.json and notes.txt the answer
// is 7, and a directory called 000009.json would raise it to 9, because its name could not be used
// for a new journal.
RunNumber highestNumber(const QString &directory)
{
    RunNumber highest = 0;
    const QStringList names = journalNames(runsDirectory(directory), true);
    for (const QString &name : names)
        highest = std::max(highest, numberOf(name).value_or(0));
    return highest;
}

// Writes `bytes` as journal `number` through a staged file (so a journal is never seen in part),
// replacing a journal of that number only with `replace`, and flushes it and its directory.
Result<void> writeJournalFile(const QString &directory, RunNumber number, const QByteArray &bytes, bool replace)
{
    // Makes the directories where they are missing, and keeps them held until the function
    // returns.
    const Result<RunsDirectory> held = RunsDirectory::open(directory, true);
    if (!held)
        return held.error();
    const QString &runs = held->path();
    const QString path = pathOf(directory, number);
    Result<fs::StagedFile> staged = fs::StagedFile::write(path, bytes, 0644u);
    if (!staged)
        return staged.error();
    // The bytes are flushed before the journal gets its name, and the directory after it. The
    // other way round, a power cut could leave a journal's name on disk without its contents.
    if (Result<void> flushed = fs::flushFileSystem(runs); !flushed)
        return flushed;
    // Without `replace`, a name already taken makes this fail; Recorder::create looks for EEXIST
    // here and tries the next number.
    Result<void> placed = replace ? staged->replace(path) : staged->placeIfFree(path);
    if (!placed)
        return placed;
    Result<void> flushed = fs::flushDirectory(runs);
    // With `replace` the file stays even when the flush fails: the older journal is already gone
    // from that name, and removing this one would leave the Run with none.
    if (!flushed && !replace)
        (void)fs::removeFile(path); // a new journal that may not last is none
    return flushed;
}

} // namespace

QString runsDirectory(const QString &directory)
{
    // An empty directory stands for the current one. The result is absolute and cleaned, so the
    // parents that RunsDirectory::open cuts from it by text are real path steps and not "." or
    // "..".
    const QString base = directory.isEmpty() ? QStringLiteral(".") : directory;
    return QDir::cleanPath(QDir(base).absolutePath()) + QLatin1Char('/') + QLatin1String(kRunsDirectory);
}

Result<RunsDirectory> RunsDirectory::open(const QString &directory, bool create)
{
    const QString runs = runsDirectory(directory);
    // absolutePath() of a QFileInfo is the path of its parent. For /a/.patchmorph/runs this gives
    // /a/.patchmorph, and the same call on that gives /a. The three levels are then bound from the
    // top down, each one inside the binding held before it, so a link at either of the lower two
    // is refused.
    const QString patchmorph = QFileInfo(runs).absolutePath();
    RunsDirectory held;
    held.m_path = runs;
    // The chosen directory itself may be reached through a link: it is the one the user chose (and
    // during a Run, the one the Run opened).
    Result<platform::DirectoryBinding> top =
        platform::DirectoryBinding::bindAgain(QFileInfo(patchmorph).absolutePath());
    if (!top)
        return top.error().prefixed(QStringLiteral("cannot open ") + QFileInfo(patchmorph).absolutePath() +
                                    QStringLiteral(": "));
    held.m_directory = std::move(*top);
    Result<platform::DirectoryBinding> middle =
        openInside(held.m_directory, QFileInfo(patchmorph).absolutePath(), QFileInfo(patchmorph).fileName(), create);
    if (!middle)
        return middle.error();
    held.m_patchmorph = std::move(*middle);
    Result<platform::DirectoryBinding> last =
        openInside(held.m_patchmorph, patchmorph, QFileInfo(runs).fileName(), create);
    if (!last)
        return last.error();
    held.m_runs = std::move(*last);
    return held;
}

void removeTemporaryJournalFiles(const QString &directory)
{
    // Opened without `create`, so that cleaning up never makes a journals' directory. A failure to
    // open it is passed over.
    if (const Result<RunsDirectory> held = RunsDirectory::open(directory, false))
        fs::removeTemporaryFiles(held->path());
}

namespace {

// The journal's first line (up to a bound) and its last bytes, as summaryFromLines takes them.
struct JournalEnds {
    QByteArray firstLine;
    QByteArray tail;
};

// `part` bytes at each end; the first line is passed over when it does not end within them.
Result<JournalEnds> readEnds(const QString &path, qsizetype part)
{
    // O_NOFOLLOW refuses a link at the journal's own name, and O_NONBLOCK keeps the open from
    // waiting for a writer if the name is a pipe. The check for a regular file comes afterwards,
    // on the open descriptor, so the file checked is the file read.
    const Result<platform::FileDescriptor> fd = platform::open(platform::at(path), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!fd)
        return fd.error().prefixed(QStringLiteral("cannot be read: "));
    const Result<struct stat> st = platform::status(*fd);
    if (!st || !S_ISREG(st->st_mode))
        return Error{QStringLiteral("is not a regular file")};
    const auto readPart = [&](qint64 offset, qsizetype size) -> Result<QByteArray> {
        QByteArray bytes(size, Qt::Uninitialized);
        qsizetype got = 0;
        // One read may return fewer bytes than asked for, so it goes on until the part is full. A
        // read of 0 means that the file has become shorter since its size was taken; the part is
        // then cut to what was read.
        while (got < size) {
            const Result<qsizetype> n = platform::readAt(*fd, bytes.data() + got, size - got, offset + got);
            if (!n)
                return n.error().prefixed(QStringLiteral("cannot be read: "));
            if (*n == 0)
                break;
            got += *n;
        }
        bytes.truncate(got);
        return bytes;
    };
    const qint64 size = static_cast<qint64>(st->st_size);
    Result<QByteArray> head = readPart(0, qsizetype(std::min<qint64>(size, part)));
    if (!head)
        return head.error();
    const qint64 tailStart = std::max<qint64>(0, size - part);
    // A file no longer than `part` is read once and serves as both ends. With a part of 4096, a
    // file of 3000 bytes has its head as its tail, while one of 10000 has a tail starting at 5904,
    // which usually begins in the middle of a line.
    Result<QByteArray> tail = tailStart == 0 ? head : readPart(tailStart, qsizetype(size - tailStart));
    if (!tail)
        return tail.error();
    const qsizetype newline = head->indexOf('\n');
    return JournalEnds{newline < 0 ? QByteArray() : head->left(newline), std::move(*tail)};
}

// The journals' names with their numbers, and the path of each; or the reason the journals'
// directory cannot be used, as one entry of number 0.
QList<StoredRun> journalsIn(const QString &directory, std::optional<RunsDirectory> &held)
{
    QList<StoredRun> runs;
    Result<RunsDirectory> opened = RunsDirectory::open(directory, false);
    // `held` stays empty on this path. The single entry of number 0 is told from a journal by that
    // number, and readJournals does not try to read it.
    if (!opened) {
        // No journal yet; or the journals' directory refused, which is said in place of a journal.
        if (opened.error().code != ENOENT)
            runs << StoredRun{runsDirectory(directory), 0, std::nullopt, opened.error().reason};
        return runs;
    }
    held = std::move(*opened);
    const QString dir = held->path();
    for (const QString &name : journalNames(dir)) {
        if (const std::optional<RunNumber> number = numberOf(name))
            runs << StoredRun{dir + QLatin1Char('/') + name, *number, std::nullopt, QString()};
    }
    // Sorted by number, not by name: as text, 1000000.json would come before 999999.json.
    std::sort(runs.begin(), runs.end(), [](const StoredRun &a, const StoredRun &b) { return a.number < b.number; });
    return runs;
}

// Reads the journal `stored` names whole, or only its ends with `summaryOnly` where they tell.
void readStored(StoredRun &stored, bool summaryOnly)
{
    if (summaryOnly) {
        // A header and an end of a few hundred bytes each are the rule; more is read where the
        // plan's options or the undone marks make them longer.
        for (const qsizetype part : {qsizetype(4096), qsizetype(64 * 1024)}) {
            // Each size is a fresh read of both ends, 4096 bytes and then 65536. When neither
            // tells, `stored.run` is still empty and the journal is read whole below.
            const Result<JournalEnds> ends = readEnds(stored.path, part);
            if (!ends) {
                stored.error = ends.error().reason;
                return;
            }
            stored.run = summaryFromLines(ends->firstLine, ends->tail);
            // A tail shorter than `part` already held the whole file, so the larger size could
            // show nothing more. A version 1 journal of 3000 bytes goes straight from here to the
            // full read.
            if (stored.run || ends->tail.size() < part)
                break;
        }
    }
    if (!stored.run) {
        const Result<fs::FileContents> read = fs::readRegularFile(stored.path);
        if (!read) {
            stored.error = read.error().reason;
            return;
        }
        stored.run = fromJson(read->bytes, &stored.error);
    }
    // Undo and the history find a journal by the number in its name. One whose header says 7 but
    // which is stored as 000009.json is reported as damaged, and its contents are dropped.
    if (stored.run && stored.run->number != stored.number) {
        stored.run.reset();
        stored.error = QStringLiteral("damaged journal: its number is not its name's");
    }
}

QList<StoredRun> readJournals(const QString &directory, bool summaryOnly)
{
    // Declared here, and not inside journalsIn, so that the journals' directory stays held until
    // the last journal has been read.
    std::optional<RunsDirectory> held;
    QList<StoredRun> runs = journalsIn(directory, held);
    for (StoredRun &stored : runs) {
        if (stored.number > 0)
            readStored(stored, summaryOnly);
    }
    return runs;
}

} // namespace

QList<StoredRun> storedSummaries(const QString &directory)
{
    // `files` is not empty in every result: a journal whose ends did not tell was read whole, and
    // its run then carries its entries.
    return readJournals(directory, true);
}

QList<StoredRun> storedRuns(const QString &directory)
{
    return readJournals(directory, false);
}

// Lists the journals without opening them, so a damaged one appears like any other. `error` is set
// only for the entry of number 0, when the directory itself cannot be used.
QList<StoredJournal> storedJournals(const QString &directory)
{
    std::optional<RunsDirectory> held;
    QList<StoredJournal> journals;
    for (const StoredRun &stored : journalsIn(directory, held))
        journals << StoredJournal{stored.path, stored.number, stored.error};
    return journals;
}

Result<void> writeRun(const QString &directory, const RunRecord &run, bool replace)
{
    return writeJournalFile(directory, run.number, toJson(run), replace);
}

std::optional<JournalReader> JournalReader::open(const QString &path, QString *error)
{
    JournalReader reader;
    reader.m_path = path;
    Result<platform::FileDescriptor> fd = platform::open(platform::at(path), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (!fd) {
        *error = fd.error().reason;
        return std::nullopt;
    }
    QFile file;
    // The QFile only borrows the descriptor. DontCloseHandle leaves it open when `file` goes out
    // of scope, as the reader keeps it to fetch entries later.
    if (!file.open(fd->get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray first = file.readLine();
    // A version 2 journal is known by a complete first line that is a JSON object of its own with
    // that version. A first line without its newline fails the test, even a version 2 header, and
    // takes the path for whole files.
    const bool byLines = first.endsWith('\n') && QJsonDocument::fromJson(first).object().value(
                                                     QStringLiteral("version")) == QJsonValue(kFormatVersion);
    if (!byLines) {
        // The first version, one JSON object however laid out (or a damaged journal): read whole.
        file.seek(0);
        const std::optional<RunRecord> run = fromJson(file.readAll(), error);
        if (!run)
            return std::nullopt;
        reader.m_run = *run;
        reader.m_version1 = true;
        // The entries move to m_whole, and m_run.files is left empty, as it is for version 2. An
        // empty Line is added for each entry so that m_lines has one element per file in both
        // versions.
        reader.m_whole = run->files;
        reader.m_run.files.clear();
        for (const FileEntry &e : std::as_const(reader.m_whole)) {
            reader.m_lines.push_back(Line{});
            reader.m_names.append(e.before);
            reader.m_names.append(e.after);
        }
        reader.m_file = std::make_shared<platform::FileDescriptor>(std::move(*fd));
        return reader;
    }
    // The header and the lines of the end and of undo, parsed as the whole journal would be.
    QByteArray small = first;
    // One flag for each "file" line read so far, in the order of the journal. A "notPlaced" line
    // clears flags and removes nothing, since later lines still count the entries by their first
    // positions.
    std::vector<bool> placed;
    qsizetype lineNumber = 1;
    while (!file.atEnd()) {
        // Taken before readLine moves on: entry() later reads exactly this line again from its
        // offset and length, newline included.
        const qint64 offset = file.pos();
        const QByteArray line = file.readLine();
        ++lineNumber;
        if (!line.endsWith('\n'))
            break; // torn: written by a Run killed in the middle of it
        // The entry is parsed here to find damage before an undo begins, but only its two names
        // and the place of its line are kept. The old bytes of a large Run therefore never sit in
        // memory together.
        if (line.startsWith("{\"file\"")) {
            QString why;
            const std::optional<FileEntry> entry = entryFromLine(line, &why);
            if (!entry) {
                *error = QStringLiteral("damaged journal: file %1: %2").arg(reader.m_lines.size() + 1).arg(why);
                return std::nullopt;
            }
            reader.m_lines.push_back(Line{offset, line.size()});
            reader.m_names.append(entry->before);
            reader.m_names.append(entry->after);
            placed.push_back(true);
            continue;
        }
        // A translation's account is not read here (undo needs none): a translation of 20,000
        // presets keeps 20,000 of them, which parsed with the header took some 600 MB.
        if (line.startsWith("{\"account\""))
            continue;
        // Any other line goes through the whole parser with the header, entries left out (a
        // "notPlaced" line names entries by their index, kept here).
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (const QJsonValue notPlaced = o.value(QStringLiteral("notPlaced")); notPlaced.isArray()) {
            for (const QJsonValue &v : notPlaced.toArray()) {
                const double at = v.toDouble(-1);
                // A value that is no number arrives as -1 and fails the first test. The range is
                // checked before the cast, which keeps the conversion defined, and the last test
                // refuses fractions such as 2.5. After six "file" lines, [3, 5] clears the fourth
                // and the sixth, and 6 is an error.
                if (at < 0 || at >= double(placed.size()) || at != double(qsizetype(at))) {
                    *error = QStringLiteral("damaged journal: line %1 names no file").arg(lineNumber);
                    return std::nullopt;
                }
                placed[std::size_t(at)] = false;
            }
            continue;
        }
        // The lines keep their order, so the last undone mark still wins when the header and these
        // lines are parsed together.
        small += line;
    }
    const std::optional<RunRecord> run = fromJson(small, error);
    if (!run)
        return std::nullopt;
    reader.m_run = *run;
    // m_lines and m_names are filtered by the same flags, so index i means the same file in both.
    // From here on the indices count placed entries only and no longer match those in the
    // journal's "notPlaced" lines.
    std::vector<Line> lines;
    for (std::size_t i = 0; i < reader.m_lines.size(); ++i) {
        if (placed[i])
            lines.push_back(reader.m_lines[i]);
    }
    reader.m_lines = std::move(lines);
    reader.m_names.keepOnly(placed);
    reader.m_file = std::make_shared<platform::FileDescriptor>(std::move(*fd));
    return reader;
}

// Names lie end to end in one buffer without separators, which costs less than a QString each.
// Latin-1 names take a byte a character and others two: "ab.x" takes 4 bytes, and a name of four
// characters with one beyond Latin-1 takes 8. The start is recorded before the text is added, with
// kWide marking the wide ones, so an offset must stay below that bit.
void JournalReader::Names::append(const QString &name)
{
    const bool narrow = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x100; });
    m_starts.push_back(quint64(m_text.size()) | (narrow ? 0 : kWide));
    if (narrow)
        m_text += name.toLatin1();
    else
        m_text.append(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
}

QString JournalReader::Names::at(qsizetype i) const
{
    const quint64 start = m_starts[std::size_t(i)] & ~kWide;
    // A name ends where the next one starts, or at the end of the text for the last. An empty name
    // has both at the same offset and comes back empty, which is how a created or removed file
    // keeps its missing name.
    const quint64 end =
        std::size_t(i) + 1 < m_starts.size() ? m_starts[std::size_t(i) + 1] & ~kWide : quint64(m_text.size());
    const char *data = m_text.constData() + start;
    const auto length = qsizetype(end - start);
    if (m_starts[std::size_t(i)] & kWide) {
        QString wide(length / 2, Qt::Uninitialized);
        // Copied and not read in place: after a narrow name of odd length, a wide one starts at an
        // odd offset, where its 16-bit units are not aligned.
        std::memcpy(wide.data(), data, std::size_t(length));
        return wide;
    }
    return QString::fromLatin1(data, length);
}

// Each entry owns two names, before and after, so entry 3 has names 6 and 7. The kept pairs are
// appended to a new buffer, because a name's end is known only from its neighbour's start.
void JournalReader::Names::keepOnly(const std::vector<bool> &entries)
{
    Names kept;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (entries[e]) {
            kept.append(at(qsizetype(2 * e)));
            kept.append(at(qsizetype(2 * e + 1)));
        }
    }
    *this = std::move(kept);
}

std::optional<FileEntry> JournalReader::entry(qsizetype i, QString *why) const
{
    if (m_version1)
        return m_whole.at(i);
    const Line &l = m_lines[std::size_t(i)];
    QByteArray line(qsizetype(l.length), Qt::Uninitialized);
    qint64 done = 0;
    while (done < l.length) {
        // pread takes its own offset, so reading entries in any order neither moves nor depends on
        // the descriptor's position. An interrupted call is repeated and a short one continued; 0
        // means that the file now ends before the line does.
        const ssize_t n =
            ::pread(m_file->get(), line.data() + done, std::size_t(l.length - done), off_t(l.offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = QStringLiteral("the journal %1 cannot be read: %2")
                       .arg(m_path, n < 0 ? platform::lastError().reason : QStringLiteral("it is shorter than it was"));
            return std::nullopt;
        }
        done += n;
    }
    std::optional<FileEntry> e = entryFromLine(line, why);
    // The names read at opening are compared with those in the line now, so that an entry of
    // another file is not handed to the caller when the journal's contents have moved.
    if (e && std::pair{e->before, e->after} != names(i)) {
        *why = QStringLiteral("the journal %1 changed while it was read").arg(m_path);
        return std::nullopt;
    }
    return e;
}

// A version 1 journal is a single JSON object and has to be written again whole; a version 2
// journal gets one more line, of which the last holds. `undone` wins over `partly`, and with both
// false the mark is taken back. The reader's own m_run keeps the mark it was opened with.
Result<void> JournalReader::mark(bool undone, bool partly) const
{
    if (m_version1) {
        RunRecord whole = m_run;
        whole.files = m_whole;
        whole.undone = undone;
        whole.partlyUndone = partly && !undone;
        QDir directory = QFileInfo(m_path).dir(); // DIR/.patchmorph/runs
        directory.cdUp();
        directory.cdUp();
        return writeRun(directory.path(), whole, true);
    }
    // Opened without O_CREAT, so a journal removed in the meantime is an error and not a new file
    // holding nothing but a mark.
    Result<platform::FileDescriptor> file = platform::open(platform::at(m_path), O_WRONLY | O_APPEND | O_NOFOLLOW);
    if (!file)
        return file.error().prefixed(QStringLiteral("cannot open ") + m_path + QStringLiteral(": "));
    const QByteArray line = partly && !undone ? partlyUndoneLine() : undoneLine(undone);
    if (Result<void> written = platform::writeAll(*file, line); !written)
        return written.error().prefixed(QStringLiteral("cannot write ") + m_path + QStringLiteral(": "));
    if (Result<void> flushed = platform::flush(*file); !flushed)
        return flushed.error().prefixed(QStringLiteral("cannot flush ") + m_path + QStringLiteral(": "));
    return {};
}

namespace {

std::uint64_t hashOfName(QStringView name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const QChar c : name) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    // Folds the high bits into the low ones, because slotOf keeps only the low bits of the hash.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 33);
}

bool isNarrow(QStringView name)
{
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() <= 0xff; });
}

} // namespace

bool NameSet::holds(Ref ref, QStringView name) const
{
    // A reference is a block's index in the high 16 bits and an offset in the low 16: 0x0002001A
    // is offset 26 in block 2. The record there is one byte for the width, four for the length in
    // characters, then the characters. The length is copied out because it is not aligned.
    const char *at = m_blocks[ref >> 16].get() + (ref & 0xffff);
    std::uint32_t length = 0;
    std::memcpy(&length, at + 1, sizeof length);
    if (length != std::uint32_t(name.size()))
        return false;
    const char *units = at + 5;
    if (at[0] == 0) {
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (static_cast<unsigned char>(units[i]) != name.at(i).unicode())
                return false;
        }
        return true;
    }
    return std::memcmp(units, name.utf16(), 2 * std::size_t(name.size())) == 0;
}

std::size_t NameSet::slotOf(QStringView name) const
{
    // The mask works only for a power of two, which grow() keeps to. The search steps on from a
    // taken slot and ends at the name or at a free slot, so the table must never be full; insert
    // sees to that. A slot holds the reference plus one, and 0 means free.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::size_t(hashOfName(name)) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = m_slots[slot];
        if (held == 0 || holds(held - 1, name))
            return slot;
    }
}

bool NameSet::contains(QStringView name) const
{
    // The test for an empty table comes first, since slotOf would index into a vector without
    // elements.
    return !m_slots.empty() && m_slots[slotOf(name)] != 0;
}

NameSet::Ref NameSet::store(QStringView name)
{
    const bool narrow = isNarrow(name);
    // "ab.syx" takes 5 + 6 = 11 bytes, or 17 if one of its characters were beyond Latin-1. A
    // record is never split: when it does not fit, the rest of the block is left unused and a new
    // one begun.
    const std::size_t bytes = 5 + (narrow ? 1 : 2) * std::size_t(name.size());
    if (m_used + bytes > kBlockBytes) {
        // A file's name is a few hundred bytes at most; one longer than a block is no name.
        if (bytes > kBlockBytes || m_blocks.size() >= (std::size_t(1) << 16) - 1)
            qFatal("NameSet: a name longer than a block, or more names than references reach");
        m_blocks.push_back(std::make_unique<char[]>(kBlockBytes));
        m_used = 0;
    }
    const auto ref = Ref(((m_blocks.size() - 1) << 16) | m_used);
    char *at = m_blocks.back().get() + m_used;
    at[0] = narrow ? 0 : 1;
    const auto length = std::uint32_t(name.size());
    std::memcpy(at + 1, &length, sizeof length);
    if (narrow) {
        for (qsizetype i = 0; i < name.size(); ++i)
            at[5 + i] = char(name.at(i).unicode());
    } else {
        std::memcpy(at + 5, name.utf16(), 2 * std::size_t(name.size()));
    }
    m_used += bytes;
    return ref;
}

void NameSet::grow()
{
    // Starts at 1024 and doubles, so the size stays a power of two. The records do not move and
    // their references stay valid; only the slots are worked out again, each name being rebuilt
    // from its record to be hashed.
    const std::size_t slots = std::max<std::size_t>(1024, 2 * m_slots.size());
    const std::vector<std::uint32_t> old = std::exchange(m_slots, std::vector<std::uint32_t>(slots));
    for (const std::uint32_t held : old) {
        if (held == 0)
            continue;
        const char *at = m_blocks[(held - 1) >> 16].get() + ((held - 1) & 0xffff);
        std::uint32_t length = 0;
        std::memcpy(&length, at + 1, sizeof length);
        QString name(qsizetype(length), Qt::Uninitialized);
        if (at[0] == 0) {
            for (std::uint32_t i = 0; i < length; ++i)
                name[qsizetype(i)] = QChar(static_cast<unsigned char>(at[5 + i]));
        } else {
            std::memcpy(name.data(), at + 5, 2 * std::size_t(length));
        }
        m_slots[slotOf(name)] = held;
    }
}

void NameSet::insert(QStringView name)
{
    // Grows before the slot is looked up, since growing moves every slot. At most seven tenths are
    // filled: with 1024 slots and 716 names held, 10 * 717 = 7170 exceeds 7168 and the table
    // doubles.
    if (m_slots.empty() || 10 * (m_count + 1) > 7 * m_slots.size())
        grow();
    const std::size_t slot = slotOf(name);
    if (m_slots[slot] != 0)
        return;
    m_slots[slot] = store(name) + 1;
    ++m_count;
}

Recorder::Recorder(QString directory, RunRecord header)
    : m_directory(std::move(directory))
    , m_header(std::move(header))
{
    // Entries reach the journal through writeAhead only. Nothing is written until its first batch
    // that is not empty, so a Run that changes nothing makes no journal.
    m_header.files.clear();
}

// The journal's first lines go in under a free number through a staged file, so a journal is
// never seen without its header.
Result<void> Recorder::create(const QByteArray &firstLines)
{
    if (!m_runs) {
        Result<RunsDirectory> held = RunsDirectory::open(m_directory, true);
        if (!held)
            return held.error();
        m_runs = std::move(*held);
    }
    const QString runs = m_runs->path();
    // A new number, one more than the highest in use; the directory's lock keeps other Runs out,
    // and a name that is taken all the same is never replaced.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A copy takes the number, so m_header keeps its own until the journal is in place and
        // open.
        RunRecord header = m_header;
        header.number = highestNumber(m_directory) + 1;
        const QString path = pathOf(m_directory, header.number);
        if (Result<void> written = writeJournalFile(m_directory, header.number, headerLine(header) + firstLines, false);
            !written) {
            // Only a taken number is tried again, with the highest looked up afresh; any other
            // failure ends the attempts.
            if (written.error().code == EEXIST)
                continue;
            return written;
        }
        Result<platform::FileDescriptor> file = platform::open(platform::at(path), O_WRONLY | O_APPEND | O_NOFOLLOW);
        if (!file)
            return file.error().prefixed(QStringLiteral("cannot open ") + path + QStringLiteral(": "));
        // m_path is set only once the journal can be appended to. The other methods take an empty
        // m_path to mean that there is no journal yet.
        m_header.number = header.number;
        m_path = path;
        m_file = std::move(*file);
        const auto device = fs::deviceOf(runs);
        // Tells writeAhead whether a flush of the file system of the Run's files takes the journal
        // along. A device that cannot be told counts as a different one, which costs an extra
        // flush and loses nothing.
        m_sameFileSystem = device && device == fs::deviceOf(m_directory);
        return {};
    }
    return Error{QStringLiteral("no free journal number in ") + runs};
}

Result<void> Recorder::append(const QByteArray &lines, bool flush)
{
    if (Result<void> written = platform::writeAll(m_file, lines); !written)
        return written.error().prefixed(QStringLiteral("cannot write ") + m_path + QStringLiteral(": "));
    if (!flush)
        return {};
    if (Result<void> flushed = platform::flush(m_file); !flushed)
        return flushed.error().prefixed(QStringLiteral("cannot flush ") + m_path + QStringLiteral(": "));
    return {};
}

// Has to succeed before any file of `pending` is put in place. It returns the index of the batch's
// first entry, which settle needs: after 5 entries, a batch of 3 returns 5 and takes indices 5 to
// 7.
Result<qsizetype> Recorder::writeAhead(const QList<FileEntry> &pending, bool flushFollows)
{
    // The lines are made on the pool, before the lock: a batch of bundles has thousands of patches
    // to write out.
    std::vector<QByteArray> each(std::size_t(pending.size()));
    parallelFor(each.size(), [&](std::size_t i) { each[i] = entryLine(pending.at(qsizetype(i))); });
    qsizetype size = 0;
    for (const QByteArray &line : each)
        size += line.size();
    QByteArray lines;
    lines.reserve(size);
    for (const QByteArray &line : each)
        lines += line;
    const std::lock_guard lock(m_lock);
    // Read under the same lock that covers the write, so that the indices agree with the order of
    // the lines when several batches are written at once.
    const qsizetype first = m_entries;
    if (pending.isEmpty())
        return first;
    // The first batch goes in together with the header and is flushed by writeJournalFile. A later
    // one skips its own flush only if the caller flushes afterwards and that flush reaches the
    // journal's file system too.
    const Result<void> written = m_path.isEmpty() ? create(lines) : append(lines, !(flushFollows && m_sameFileSystem));
    if (!written)
        return written.error();
    m_entries += pending.size();
    return first;
}

Result<void> Recorder::settle(qsizetype first, const QList<FileEntry> &pending, const QList<bool> &placed)
{
    const std::lock_guard lock(m_lock);
    if (m_path.isEmpty())
        return {};
    QList<qsizetype> notPlaced;
    // Turns places in the batch into indices of the whole journal: with `first` 5 and placed true,
    // false, true, the line names 6 and m_placed grows by 2.
    for (qsizetype i = 0; i < placed.size() && i < pending.size() && first + i < m_entries; ++i) {
        if (placed.at(i)) {
            ++m_placed;
            const FileEntry &e = pending.at(i);
            m_placedFiles.add(e.before, e.after);
        } else
            notPlaced << first + i;
    }
    if (notPlaced.isEmpty())
        return {};
    // Not flushed on its own: a change the line names is still as it was, which undo finds out
    // by itself; the next flush takes the line along.
    if (Result<void> written = platform::writeAll(m_file, notPlacedLine(notPlaced)); !written)
        return written.error().prefixed(QStringLiteral("cannot write ") + m_path + QStringLiteral(": "));
    return {};
}

// The lines must bring their own newlines, as they are joined without a separator. Before the
// first entry there is no journal to hold them and they are dropped without an error. They are not
// flushed here.
Result<void> Recorder::note(const QList<QByteArray> &lines)
{
    const std::lock_guard lock(m_lock);
    if (m_path.isEmpty() || lines.isEmpty())
        return {};
    Result<void> written = append(lines.join(), false);
    if (written)
        m_noted += lines.size();
    return written;
}

// Returns the journal's number, or 0 when the Run leaves none, either because no entry was ever
// written or because none was put in place.
Result<RunNumber> Recorder::finish(const QString &summary, const QJsonObject &counts)
{
    const std::lock_guard lock(m_lock);
    if (m_path.isEmpty())
        return 0;
    if (m_placed == 0) {
        // Nothing was put in place after all: the Run leaves no journal.
        m_file = {};
        if (Result<void> removed = fs::removeFile(m_path); !removed)
            return removed.error();
        // Flushes the directory so that the removal lasts; otherwise the journal could be back
        // after a crash, looking like that of a killed Run.
        if (Result<void> flushed = fs::flushDirectory(runsDirectory(m_directory)); !flushed)
            return flushed.error();
        return 0;
    }
    // Written last, as a journal without this line is read as one of a Run that was killed.
    if (Result<void> written = append(endLine(summary, counts)); !written)
        return written.error();
    // Closing is checked as well, since some file systems report a failed write only then.
    if (Result<void> closed = m_file.close(); !closed)
        return closed.error().prefixed(QStringLiteral("cannot write ") + m_path + QStringLiteral(": "));
    return m_header.number;
}

} // namespace pm::journal
