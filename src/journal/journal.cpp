// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/journal.h"

#include "fs/fileNames.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace pm::journal {

namespace {

// Positions that differ with fewer equal bytes between them than this are one patch.
constexpr qsizetype kJoinGap = 8;

// Read in both directions: actionName writes these texts and actionNamed looks them up. They are
// part of the file format, so changing one makes journals already written fail as "unknown
// action".
constexpr std::array<std::pair<Action, const char *>, 5> kActionNames{{
    {Action::ChangedInPlace, "changed in place"},
    {Action::ConvertedAndRenamed, "converted and renamed"},
    {Action::Created, "created"},
    {Action::Replaced, "replaced"},
    {Action::Removed, "removed"},
}};

// The match is exact and case-sensitive. A missing "action" field arrives here as an empty string,
// matches no row and so gives nullopt.
std::optional<Action> actionNamed(const QString &name)
{
    for (const auto &[action, text] : kActionNames) {
        if (name == QLatin1String(text))
            return action;
    }
    return std::nullopt;
}

// Decides whether "size" and "patches" are in an entry. Both writers (entryToJson, entryLine) and
// entryFromJson ask it, so a change here alters what is written and what is demanded on reading
// together.
bool hasPatches(Action a)
{
    return a == Action::ChangedInPlace || a == Action::ConvertedAndRenamed;
}

// The actions whose entry carries the complete old bytes. Created is in neither this group nor
// that of hasPatches: there were no earlier contents to keep.
bool hasWholeOld(Action a)
{
    return a == Action::Replaced || a == Action::Removed;
}

// The slower of two writers of the same object: entryLine comes here only for names outside ASCII.
// A field added or renamed here has to change in entryLine too, or the format would depend on the
// file's name.
QJsonObject entryToJson(const FileEntry &e)
{
    QJsonObject o{{QStringLiteral("action"), actionName(e.action)}};
    // An empty name or hash is left out altogether. entryFromJson reads a missing field as an
    // empty string, which is what it expects of the side an action does not have.
    if (!e.before.isEmpty())
        o.insert(QStringLiteral("before"), storedName(e.before));
    if (!e.after.isEmpty())
        o.insert(QStringLiteral("after"), storedName(e.after));
    if (!e.sha256Before.isEmpty())
        o.insert(QStringLiteral("sha256Before"), QString::fromLatin1(e.sha256Before));
    if (!e.sha256After.isEmpty())
        o.insert(QStringLiteral("sha256After"), QString::fromLatin1(e.sha256After));
    if (hasPatches(e.action)) {
        // JSON numbers made from doubles are exact up to 2^53, about 9.007e15; countField refuses
        // anything above 9.0e15, so the sizes and offsets it accepts have lost nothing.
        o.insert(QStringLiteral("size"), double(e.size));
        QJsonArray patches;
        for (const Patch &p : e.patches)
            patches << QJsonObject{{QStringLiteral("offset"), double(p.offset)},
                                   {QStringLiteral("old"), QString::fromLatin1(p.old.toBase64())}};
        o.insert(QStringLiteral("patches"), patches);
    }
    if (hasWholeOld(e.action))
        o.insert(QStringLiteral("old"), QString::fromLatin1(e.old.toBase64()));
    return o;
}

// The form sha256Hex produces. Upper-case digits are refused, because hashes are later compared as
// plain text.
bool isHash(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{64}$"));
    return re.match(s).hasMatch();
}

// nullopt means a missing field, one that is not a string, or broken base64. An empty string is
// valid and decodes to no bytes, as for a replaced file that was empty; a caller that needs bytes
// checks for that itself.
std::optional<QByteArray> base64Field(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<qsizetype> countField(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast, since converting a double that does not fit an integer
    // is undefined. The round trip then refuses fractions: 1.5 becomes 1, which is not 1.5.
    if (d < 0 || d > 9.0e15 || d != double(qint64(d)))
        return std::nullopt;
    return qsizetype(d);
}

// A Run's number, exact whatever its size (an integer of the JSON text, not a double).
std::optional<RunNumber> runNumberField(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    // A number with a fraction or out of range gives the default -1 and is refused together with
    // the negative ones. 0 passes, so a caller for which 0 is no valid number has to test for it.
    const qint64 n = v.toInteger(-1);
    if (n < 0 || double(n) != v.toDouble())
        return std::nullopt;
    return n;
}

// A file name in the directory: no separator, not "." or "..".
bool isPlainName(const QString &name)
{
    // The name comes from a file on disk and is later taken as an entry of one directory; a
    // separator or ".." in it would lead elsewhere.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

// `storedNames`: the names are in the stored form of fileNames.h (version 2); version 1 kept them
// as they are.
std::optional<FileEntry> entryFromJson(const QJsonObject &o, QString *why, bool storedNames)
{
    FileEntry e;
    const auto action = actionNamed(o.value(QStringLiteral("action")).toString());
    if (!action) {
        *why = QStringLiteral("unknown action");
        return std::nullopt;
    }
    e.action = *action;
    e.before = o.value(QStringLiteral("before")).toString();
    e.after = o.value(QStringLiteral("after")).toString();
    // Decoding comes before the name checks below, so isPlainName judges the real name and not its
    // stored spelling.
    if (storedNames) {
        const std::optional<QString> before = nameFromStored(e.before);
        const std::optional<QString> after = nameFromStored(e.after);
        if (!before || !after) {
            *why = QStringLiteral("file names or hashes missing or malformed");
            return std::nullopt;
        }
        e.before = *before;
        e.after = *after;
    }
    const QString hashBefore = o.value(QStringLiteral("sha256Before")).toString();
    const QString hashAfter = o.value(QStringLiteral("sha256After")).toString();
    const bool needsBefore = e.action != Action::Created;
    const bool needsAfter = e.action != Action::Removed;
    // Each test compares "is needed" with "is well formed", so it fails both ways: a Removed entry
    // without a "before" name is refused, and so is a Created one that has a plain "before" name
    // or a valid "sha256Before".
    if (needsBefore != isPlainName(e.before) || needsAfter != isPlainName(e.after) ||
        needsBefore != isHash(hashBefore) || needsAfter != isHash(hashAfter)) {
        *why = QStringLiteral("file names or hashes missing or malformed");
        return std::nullopt;
    }
    // Only these two actions keep the name. ConvertedAndRenamed is left out because its two names
    // may differ.
    if ((e.action == Action::ChangedInPlace || e.action == Action::Replaced) && e.before != e.after) {
        *why = QStringLiteral("a file changed in place has one name");
        return std::nullopt;
    }
    e.sha256Before = hashBefore.toLatin1();
    e.sha256After = hashAfter.toLatin1();
    if (hasPatches(e.action)) {
        const auto size = countField(o, "size");
        const QJsonValue patches = o.value(QStringLiteral("patches"));
        if (!size || !patches.isArray()) {
            *why = QStringLiteral("patches missing");
            return std::nullopt;
        }
        e.size = *size;
        for (const QJsonValue &pv : patches.toArray()) {
            const QJsonObject po = pv.toObject();
            const auto offset = countField(po, "offset");
            const auto old = base64Field(po, "old");
            // Patches are measured against `size`, the length of the new contents. With size 10
            // and offset 8, two old bytes fit (8 + 2 = 10) and three are refused. countField caps
            // the offset at 9.0e15, so the sum cannot overflow. Empty patches are refused too;
            // diff never makes one.
            if (!offset || !old || old->isEmpty() || *offset + old->size() > e.size) {
                *why = QStringLiteral("a patch is malformed or outside the file");
                return std::nullopt;
            }
            e.patches << Patch{*offset, *old};
        }
    }
    if (hasWholeOld(e.action)) {
        const auto old = base64Field(o, "old");
        // Whole old contents can be checked on the spot, as the entry holds both them and their
        // hash. Patches cannot: they give the old file only together with the current one.
        if (!old || sha256Hex(*old) != e.sha256Before) {
            *why = QStringLiteral("the old contents do not match their hash");
            return std::nullopt;
        }
        e.old = *old;
    }
    return e;
}

} // namespace

// Returns 64 lower-case hex digits, the form isHash accepts. Either library gives the same text,
// so hashes made by one compare equal to those made by the other.
QByteArray sha256Hex(QByteArrayView bytes)
{
    // Every file a Run changes is hashed twice (before and after): with OpenSSL's SHA-256 this is
    // a small part of a Run, with Qt's (about 110 MB/s) it was most of it.
    // Fetched once: EVP_sha256() makes every call look the implementation up again, under a lock
    // all threads hashing at once then queue on.
    static EVP_MD *const sha256 = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
    // Sized for the largest digest OpenSSL has. SHA-256 fills 32 bytes of it, and `length` says
    // how many to take.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Qt's implementation steps in when the fetch gave nothing or the digest call failed, so
    // callers get a hash in these cases too and have no error to handle.
    if (!sha256 || EVP_Digest(bytes.data(), static_cast<size_t>(bytes.size()), digest, &length, sha256, nullptr) != 1)
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return QByteArray(reinterpret_cast<const char *>(digest), qsizetype(length)).toHex();
}

namespace {

// The first position at or after `i` where `a` and `b` differ; `n` when none does. Equal runs are
// skipped a block at a time: a changed file is mostly equal to what it was.
qsizetype firstDifference(const char *a, const char *b, qsizetype i, qsizetype n)
{
    constexpr qsizetype kBlock = 64;
    // A block is compared only when it lies wholly before `n`. The loop below finds the exact byte
    // in the first block that differs, or walks the last bytes too few for a block. With n = 100
    // and equal contents, one block takes `i` to 64 and single steps take it to 100.
    while (i + kBlock <= n && std::memcmp(a + i, b + i, std::size_t(kBlock)) == 0)
        i += kBlock;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

// Lists the old bytes at each place where the two sides differ, in ascending order and without
// overlap. Only the common length is compared: bytes that the longer side has beyond it yield no
// patch.
QList<Patch> diff(QByteArrayView before, QByteArrayView after)
{
    QList<Patch> patches;
    const qsizetype n = std::min(before.size(), after.size());
    qsizetype i = 0;
    while (i < n) {
        i = firstDifference(before.data(), after.data(), i, n);
        if (i == n)
            break;
        const qsizetype start = i;
        qsizetype end = i + 1; // one past the last differing byte of this patch
        // `end` moves on with each difference found, so the gap is counted from the latest one.
        // From a difference at 10, `end` is 11: one at 18 has 7 equal bytes before it and joins,
        // making a patch of 9 bytes, while one at 19 has 8 before it and starts a patch of its
        // own.
        for (qsizetype j = end; j < n && j - end < kJoinGap; ++j) {
            if (before[j] != after[j])
                end = j + 1;
        }
        // The equal bytes inside a joined gap are copied as well, since a patch is one unbroken
        // stretch of the old contents.
        patches << Patch{start, before.sliced(start, end - start).toByteArray()};
        i = end;
    }
    return patches;
}

// Puts the old bytes back over a copy, as `after` is taken by value; when a patch does not fit,
// the half-restored copy is dropped and nullopt returned. The result is not compared with
// sha256Before here.
std::optional<QByteArray> restore(QByteArray after, const QList<Patch> &patches)
{
    for (const Patch &p : patches) {
        if (p.offset < 0 || p.offset + p.old.size() > after.size())
            return std::nullopt;
        // As many bytes go in as come out, so the length stays the same and the offsets of the
        // patches still to come remain right.
        after.replace(p.offset, p.old.size(), p.old);
    }
    return after;
}

namespace {

// An entry for `action` from `before` to `after`, with the digest of each side that holds bytes.
FileEntry entryOf(Action action, const QString &before, const QString &after, std::optional<QByteArrayView> oldBytes,
                  std::optional<QByteArrayView> newBytes)
{
    FileEntry e;
    e.action = action;
    e.before = before;
    e.after = after;
    // The optional tells "no such side" from "an empty file". An empty file still gets the hash of
    // zero bytes; a side that does not exist leaves its hash empty, and the writers then omit the
    // field.
    if (oldBytes)
        e.sha256Before = sha256Hex(*oldBytes);
    if (newBytes)
        e.sha256After = sha256Hex(*newBytes);
    return e;
}

} // namespace

// Meant for the actions hasPatches names: for any other the writers leave out the size and patches
// set here.
FileEntry changedEntry(Action action, const QString &before, const QString &after, QByteArrayView oldBytes,
                       QByteArrayView newBytes)
{
    FileEntry e = entryOf(action, before, after, oldBytes, newBytes);
    // The new length, because patches are laid over the new contents and entryFromJson checks
    // their bounds against this value.
    e.size = newBytes.size();
    e.patches = diff(oldBytes, newBytes);
    return e;
}

// Builds the entry for going back: names and hashes change sides, and the patches keep their
// places but take their bytes from `now`, the contents `e` led to. If "abc" became "aXc", `e`
// holds "b" at offset 1 and the result holds "X" there. Whole old contents are not carried over,
// so this suits entries with patches only.
FileEntry reversedEntry(const FileEntry &e, QByteArrayView now)
{
    FileEntry r;
    r.action = e.action;
    r.before = e.after;
    r.after = e.before;
    r.sha256Before = e.sha256After;
    r.sha256After = e.sha256Before;
    r.size = e.size;
    // sliced() does not handle a range outside the view, so `now` must reach to the end of each
    // patch. The caller has to make sure it is the file the entry describes.
    for (const Patch &p : e.patches)
        r.patches << Patch{p.offset, now.sliced(p.offset, p.old.size()).toByteArray()};
    return r;
}

FileEntry createdEntry(const QString &after, QByteArrayView newBytes)
{
    return entryOf(Action::Created, {}, after, std::nullopt, newBytes);
}

// Keeps the complete old bytes instead of patches, so old and new may differ in length and content
// without limit. The one name fills both sides, as entryFromJson demands for Replaced.
FileEntry replacedEntry(const QString &name, QByteArrayView oldBytes, QByteArrayView newBytes)
{
    FileEntry e = entryOf(Action::Replaced, name, name, oldBytes, newBytes);
    // A deep copy: the view belongs to the caller, and the entry may outlive the bytes behind it.
    e.old = oldBytes.toByteArray();
    return e;
}

FileEntry removedEntry(const QString &before, QByteArrayView oldBytes)
{
    FileEntry e = entryOf(Action::Removed, before, {}, oldBytes, std::nullopt);
    e.old = oldBytes.toByteArray();
    return e;
}

// The inverse of actionNamed. An action without a row in the table gives an empty text, which
// actionNamed would refuse on reading, so a new action needs its row.
QString actionName(Action action)
{
    for (const auto &[a, text] : kActionNames) {
        if (a == action)
            return QLatin1String(text);
    }
    return {};
}

namespace {

// Holds what is known before the first file is touched; summary and counts follow in the end line.
// The time is stored in UTC and to the second, so milliseconds do not survive writing and reading.
QJsonObject headerToJson(const RunRecord &run)
{
    return QJsonObject{
        {QStringLiteral("format"), QStringLiteral("patchmorph-run")},
        {QStringLiteral("version"), kFormatVersion},
        {QStringLiteral("number"), run.number},
        {QStringLiteral("time"), run.time.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("command"), run.command},
        {QStringLiteral("options"), run.options},
        {QStringLiteral("undoes"), run.undoes},
    };
}

// Compact output escapes a newline within a string as \n, so the only real one is that added here.
// fromJson and summaryFromLines rely on this when they split at newlines.
QByteArray lineOf(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// The fields every version has in its first object; false when one is missing or malformed.
bool readHeader(const QJsonObject &o, RunRecord &run)
{
    const auto number = runNumberField(o, "number");
    const auto undoes = runNumberField(o, "undoes");
    run.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODate);
    // A Run's own number starts at 1, while `undoes` may be 0. On false, `run` may already hold a
    // time, so callers must drop it.
    if (!number || *number < 1 || !undoes || !run.time.isValid())
        return false;
    run.number = *number;
    run.undoes = *undoes;
    run.command = o.value(QStringLiteral("command")).toString();
    run.options = o.value(QStringLiteral("options")).toObject();
    return true;
}

// Lets a reader set the reason and leave in a single statement. `error` may be null for callers
// that do not want the reason.
std::optional<RunRecord> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// Version 1: one JSON object, the files in an array.
std::optional<RunRecord> fromVersion1(const QJsonObject &o, QString *error)
{
    RunRecord run;
    if (!readHeader(o, run) || !o.value(QStringLiteral("files")).isArray() ||
        !o.value(QStringLiteral("undone")).isBool())
        return fail(error, QStringLiteral("damaged journal: a required field is missing"));
    run.summary = o.value(QStringLiteral("summary")).toString();
    run.counts = o.value(QStringLiteral("counts")).toObject();
    run.undone = o.value(QStringLiteral("undone")).toBool();
    const QJsonArray files = o.value(QStringLiteral("files")).toArray();
    // Version 1 has its names unencoded, hence the false. The message counts from 1, so files[0]
    // is reported as file 1.
    for (qsizetype i = 0; i < files.size(); ++i) {
        QString why;
        const auto entry = entryFromJson(files.at(i).toObject(), &why, false);
        if (!entry)
            return fail(error, QStringLiteral("damaged journal: file %1: %2").arg(i + 1).arg(why));
        run.files << *entry;
    }
    return run;
}

// Version 2: one JSON object a line, the header first (see journal.h). A last line without its
// newline is one a killed Run was writing: it never counted, and is passed over.
std::optional<RunRecord> fromVersion2(const QList<QByteArray> &lines, QString *error)
{
    RunRecord run;
    QJsonParseError parse{};
    if (!readHeader(QJsonDocument::fromJson(lines.first(), &parse).object(), run))
        return fail(error, QStringLiteral("damaged journal: a required field is missing"));
    // Runs parallel to run.files, one flag for each entry. Entries are not removed at once,
    // because the indices in notPlaced lines count all file lines read so far, and removing one
    // would shift those after it.
    QList<bool> placed;
    // Only an end line sets this again, so a Run that was stopped early reads as not ended.
    run.ended = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parse);
        if (parse.error != QJsonParseError::NoError || !doc.isObject())
            return fail(error, QStringLiteral("damaged journal: line %1 is not a JSON object").arg(i + 1));
        const QJsonObject o = doc.object();
        if (const QJsonValue file = o.value(QStringLiteral("file")); file.isObject()) {
            QString why;
            const auto entry = entryFromJson(file.toObject(), &why, true);
            if (!entry)
                return fail(error, QStringLiteral("damaged journal: file %1: %2").arg(run.files.size() + 1).arg(why));
            run.files << *entry;
            placed << true;
        } else if (const QJsonValue notPlaced = o.value(QStringLiteral("notPlaced")); notPlaced.isArray()) {
            for (const QJsonValue &v : notPlaced.toArray()) {
                const double at = v.toDouble(-1);
                if (at < 0 || at >= double(placed.size()) || at != double(qsizetype(at)))
                    return fail(error, QStringLiteral("damaged journal: line %1 names no file").arg(i + 1));
                placed[qsizetype(at)] = false;
            }
        } else if (const QJsonValue account = o.value(QStringLiteral("account")); account.isObject()) {
            run.accounts << account.toObject();
        } else if (const QJsonValue end = o.value(QStringLiteral("end")); end.isObject()) {
            run.ended = true;
            run.summary = end.toObject().value(QStringLiteral("summary")).toString();
            run.counts = end.toObject().value(QStringLiteral("counts")).toObject();
        } else if (const QJsonValue undone = o.value(QStringLiteral("undone")); undone.isBool()) {
            // Each undone line replaces what earlier ones said, so the last in the file decides.
            // Both flags are set each time, which keeps them from being true together.
            run.undone = undone.toBool();
            run.partlyUndone = false;
        } else if (undone == QJsonValue(QStringLiteral("partly"))) {
            run.undone = false;
            run.partlyUndone = true;
        } else {
            return fail(error, QStringLiteral("damaged journal: line %1 is not known").arg(i + 1));
        }
    }
    // Now that all lines are read, no index can refer to the list any more and the entries marked
    // as not placed can go.
    QList<FileEntry> files;
    for (qsizetype i = 0; i < run.files.size(); ++i) {
        if (placed.at(i))
            files << run.files.at(i);
    }
    run.files = files;
    return run;
}

} // namespace

QByteArray headerLine(const RunRecord &run)
{
    return lineOf(headerToJson(run));
}

namespace {

// An entry's line written directly, as QJsonDocument writes it (keys in order, compact): a Run
// writes one per file, and through QJsonObject that was a fifth of a convert's time, all of it on
// the thread that commits. Only names outside ASCII go the long way.
void appendAscii(QByteArray &out, const QString &s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        // The text must be ASCII, which entryLine checks first: the cast to char below would cut a
        // larger code unit down to one byte.
        if (u == u'"' || u == u'\\') {
            out += '\\';
            out += char(u);
        } else if (u < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += '\\';
            switch (u) {
            case u'\b':
                out += 'b';
                break;
            case u'\f':
                out += 'f';
                break;
            case u'\n':
                out += 'n';
                break;
            case u'\r':
                out += 'r';
                break;
            case u'\t':
                out += 't';
                break;
            default:
                out += "u00";
                out += kHex[u >> 4];
                out += kHex[u & 0xf];
            }
        } else {
            out += char(u);
        }
    }
}

bool isAscii(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

void appendNumber(QByteArray &out, qsizetype n)
{
    // A 64-bit number takes at most 20 characters with its sign, so `error` needs no test.
    // to_chars writes no terminating zero, hence the append by length.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end - digits);
}

} // namespace

// Must yield what lineOf(entryToJson) would, as readers make no difference between the two. A new
// field goes into both, and here at its place in the sorted order.
QByteArray entryLine(const FileEntry &e)
{
    const QString before = e.before.isEmpty() ? QString() : storedName(e.before);
    const QString after = e.after.isEmpty() ? QString() : storedName(e.after);
    if (!isAscii(before) || !isAscii(after))
        return lineOf(QJsonObject{{QStringLiteral("file"), entryToJson(e)}});
    QByteArray out;
    // An estimate to avoid regrowing. Base64 turns 3 bytes into 4 characters; the division drops a
    // remainder (10 bytes count as 12 characters, not 16), which the fixed 40 or 256 makes up for.
    // Were it too small, the array would simply grow.
    qsizetype reserve = 256 + before.size() + after.size() + e.old.size() / 3 * 4;
    for (const Patch &p : e.patches)
        reserve += 40 + p.old.size() / 3 * 4;
    out.reserve(reserve);
    // The keys of each object in the order QJsonObject keeps them (sorted).
    out += "{\"file\":{\"action\":\"";
    appendAscii(out, actionName(e.action));
    out += '"';
    if (!after.isEmpty()) {
        out += ",\"after\":\"";
        appendAscii(out, after);
        out += '"';
    }
    if (!before.isEmpty()) {
        out += ",\"before\":\"";
        appendAscii(out, before);
        out += '"';
    }
    if (hasWholeOld(e.action)) {
        out += ",\"old\":\"";
        // Base64 and hex digits contain nothing JSON has to escape, so these values skip
        // appendAscii.
        out += e.old.toBase64();
        out += '"';
    }
    if (hasPatches(e.action)) {
        out += ",\"patches\":[";
        for (qsizetype i = 0; i < e.patches.size(); ++i) {
            out += i == 0 ? "{\"offset\":" : ",{\"offset\":";
            appendNumber(out, e.patches.at(i).offset);
            out += ",\"old\":\"";
            out += e.patches.at(i).old.toBase64();
            out += "\"}";
        }
        out += ']';
    }
    if (!e.sha256After.isEmpty()) {
        out += ",\"sha256After\":\"";
        out += e.sha256After;
        out += '"';
    }
    if (!e.sha256Before.isEmpty()) {
        out += ",\"sha256Before\":\"";
        out += e.sha256Before;
        out += '"';
    }
    if (hasPatches(e.action)) {
        out += ",\"size\":";
        appendNumber(out, e.size);
    }
    out += "}}\n";
    return out;
}

// The indices count the file lines written before this one, from 0. fromVersion2 refuses the whole
// journal when one is out of range.
QByteArray notPlacedLine(const QList<qsizetype> &indices)
{
    QJsonArray list;
    for (qsizetype i : indices)
        list << double(i);
    return lineOf(QJsonObject{{QStringLiteral("notPlaced"), list}});
}

QByteArray endLine(const QString &summary, const QJsonObject &counts)
{
    return lineOf(QJsonObject{{QStringLiteral("end"),
                               QJsonObject{{QStringLiteral("summary"), summary}, {QStringLiteral("counts"), counts}}}});
}

// False is worth writing as well: lines are added after earlier ones, and a later false takes back
// an earlier true.
QByteArray undoneLine(bool undone)
{
    return lineOf(QJsonObject{{QStringLiteral("undone"), undone}});
}

QByteArray accountLine(const QJsonObject &account)
{
    return lineOf(QJsonObject{{QStringLiteral("account"), account}});
}

// Uses the same key as undoneLine with a text in place of a bool, so either kind of mark overrides
// the other when fromVersion2 reads them in turn.
QByteArray partlyUndoneLine()
{
    return lineOf(QJsonObject{{QStringLiteral("undone"), QStringLiteral("partly")}});
}

// `why` must not be null: it is written without a test here and in entryFromJson. The newline at
// the end of a line does no harm, being white space to the JSON parser.
std::optional<FileEntry> entryFromLine(const QByteArray &line, QString *why)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parse);
    const QJsonValue file = doc.object().value(QStringLiteral("file"));
    if (parse.error != QJsonParseError::NoError || !file.isObject()) {
        *why = QStringLiteral("not a file's entry");
        return std::nullopt;
    }
    return entryFromJson(file.toObject(), why, true);
}

// Writes the version 2 form whatever version the record was read from. No notPlaced line is
// needed, since run.files holds only placed entries after reading. Undone marks go last because
// summaryFromLines steps back over them to find the end line.
QByteArray toJson(const RunRecord &run)
{
    QByteArray out = headerLine(run);
    for (const FileEntry &e : run.files)
        out += entryLine(e);
    for (const QJsonObject &account : run.accounts)
        out += accountLine(account);
    if (run.ended)
        out += endLine(run.summary, run.counts);
    if (run.undone)
        out += undoneLine(true);
    else if (run.partlyUndone)
        out += partlyUndoneLine();
    return out;
}

std::optional<RunRecord> fromJson(const QByteArray &json, QString *error)
{
    // Version 1 is one JSON object, however it is laid out; version 2 starts with its header line.
    QList<QByteArray> lines = json.split('\n');
    // A complete file ends in a newline, which leaves an empty last piece; a last piece with text
    // was cut short. A single piece is kept, as it may be a version 1 journal without a newline.
    if (lines.size() > 1 && !lines.last().isEmpty())
        lines.removeLast(); // torn: written by a Run killed in the middle of it
    QJsonParseError parse{};
    // The whole text is tried first because version 1 may spread over many lines. Version 2 with
    // lines after its header fails that parse, as text follows the first object, and its first
    // line is then parsed alone.
    QJsonDocument first = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError)
        first = QJsonDocument::fromJson(lines.first(), &parse);
    if (parse.error != QJsonParseError::NoError || !first.isObject())
        return fail(error, QStringLiteral("damaged journal: not a JSON object"));
    const QJsonObject o = first.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String("patchmorph-run"))
        return fail(error, QStringLiteral("not a journal of this program"));
    const QJsonValue version = o.value(QStringLiteral("version"));
    if (version == QJsonValue(1))
        return fromVersion1(o, error);
    if (version == QJsonValue(kFormatVersion))
        return fromVersion2(lines, error);
    return fail(error, QStringLiteral("journal version %1 is not known to this program (it reads versions 1 and %2)")
                           .arg(version.toVariant().toString())
                           .arg(kFormatVersion));
}

// Gives header, summary, counts and undone state without reading the entries, so `files` stays
// empty. The tail may start in the middle of a line: the search runs backwards and returns at the
// end line, before reaching the cut piece.
std::optional<RunRecord> summaryFromLines(const QByteArray &firstLine, const QByteArray &tail)
{
    QJsonParseError parse{};
    const QJsonObject header = QJsonDocument::fromJson(firstLine, &parse).object();
    RunRecord run;
    if (parse.error != QJsonParseError::NoError ||
        header.value(QStringLiteral("format")) != QJsonValue(QStringLiteral("patchmorph-run")) ||
        header.value(QStringLiteral("version")) != QJsonValue(kFormatVersion) || !readHeader(header, run))
        return std::nullopt;
    // From the end: the undone marks (the last one holds), then the end; any other line first
    // means the Run never wrote its end.
    QList<QByteArray> lines = tail.split('\n');
    lines.removeLast(); // empty after the last newline, or a line being written when it was killed
    bool undoneSeen = false;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QJsonDocument doc = QJsonDocument::fromJson(lines.at(i), &parse);
        if (parse.error != QJsonParseError::NoError || !doc.isObject())
            return std::nullopt;
        const QJsonObject o = doc.object();
        if (const QJsonValue undone = o.value(QStringLiteral("undone")); undone.isBool() && o.size() == 1) {
            // Going backwards, the first mark met is the last one written. With true and then
            // false after the end line, false is taken and the true before it is passed over.
            if (!undoneSeen)
                run.undone = undone.toBool();
            undoneSeen = true;
            continue;
        }
        const QJsonValue end = o.value(QStringLiteral("end"));
        // File, notPlaced, account and "partly" lines also stop the search here. nullopt therefore
        // means that this tail gives no summary, and fromJson on the full text can still tell why.
        if (!end.isObject() || o.size() != 1)
            return std::nullopt;
        run.ended = true;
        run.summary = end.toObject().value(QStringLiteral("summary")).toString();
        run.counts = end.toObject().value(QStringLiteral("counts")).toObject();
        return run;
    }
    return std::nullopt;
}

// Padding to six digits makes names sort in number order up to 999999: 42 gives 000042.json, and
// 1234567 gives 1234567.json.
QString fileNameOf(RunNumber number)
{
    return QStringLiteral("%1.json").arg(number, 6, 10, QLatin1Char('0'));
}

std::optional<RunNumber> numberOf(const QString &fileName)
{
    // Six digits at least; a number past 999999 simply has more. Only the name a number is written
    // as is its name (no extra leading zeros), so no two names hold one number.
    static const QRegularExpression re(QStringLiteral("^([0-9]{6,})\\.json$"));
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const RunNumber n = m.captured(1).toLongLong(&ok);
    // toLongLong fails on more digits than 64 bits can hold. Writing the number again catches
    // extra zeros: 0000042.json matches the pattern and reads as 42, but the name of 42 is
    // 000042.json.
    if (!ok || n <= 0 || fileNameOf(n) != fileName)
        return std::nullopt;
    return n;
}

} // namespace pm::journal
