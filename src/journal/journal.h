// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal of a Run: what it did to each file, with what undo needs to put the old bytes back
// without relying on backup/. One file per Run in DIR/.patchmorph/runs/NNNNNN.json.
//
// Format (version 2): one JSON object a line, appended to as the Run goes, so a Run of any size
// writes each file's entry once and never holds them all:
//   {"format": "patchmorph-run", "version": 2, "number": 7, "time": "2026-12-21T04:00:00Z",
//    "command": "edit", "options": {...}, "undoes": 0}                  the header, always first
//   {"file": ENTRY}                        a change, written (and flushed) before it is put in place
//   {"notPlaced": [3, 5]}                  changes of the lines so far (0 = the first "file") that
//                                          were not put in place after all
//   {"end": {"summary": "edit 500: 3 files", "counts": {...}}}          once the Run has ended
//   {"account": {...}}                     what a translation of a source did (after its batch)
//   {"undone": true}                       set by an undo (the last such line holds); "partly" for
//                                          an undo that could not put every file back
// ENTRY: { "action": "changed in place" | "converted and renamed" | "created" | "replaced" | "removed",
//          "before": "NAME", "after": "NAME",            (file names in DIR; absent where none)
//          "sha256Before": "hex", "sha256After": "hex",  (absent where there is no such file)
//          "size": N,                                     (of the file after; patches only)
//          "patches": [ { "offset": N, "old": "base64" } ],  (changed in place, converted)
//          "old": "base64" }                              (replaced, removed: the whole old file)
// Patches hold the old bytes of every position the Run changed; a file keeps its length. A journal
// without "end" is one of a Run that was killed: it lists every change that may have been put in
// place. A last line without its newline was being written when the Run was killed, and is passed
// over. Version 1 (one JSON object: the header's fields, "summary", "counts", "undone" and
// "files": [ENTRY, ...]) is still read.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace pm::journal {

inline constexpr int kFormatVersion = 2;

// The number of a Run's journal: one more than the highest in use, with no ceiling of its own.
using RunNumber = qint64;

// Where the journals of a directory live, relative to it. No discovery pattern matches it.
inline constexpr char kRunsDirectory[] = ".patchmorph/runs";

enum class Action { ChangedInPlace, ConvertedAndRenamed, Created, Replaced, Removed };

// The old bytes at one run of changed positions.
struct Patch {
    qsizetype offset = 0;
    QByteArray old;
    bool operator==(const Patch &) const = default;
};

struct FileEntry {
    Action action = Action::ChangedInPlace;
    QString before;          // file name before the Run; empty for a created file
    QString after;           // file name after the Run; empty for a removed file
    QByteArray sha256Before; // hex; empty where there was no file before
    QByteArray sha256After;  // hex; empty where there is no file after
    qsizetype size = 0;      // length of the file after (patched entries)
    QList<Patch> patches;    // changed in place, converted and renamed
    QByteArray old;          // replaced, removed: the whole old contents
    bool operator==(const FileEntry &) const = default;
};

struct RunRecord {
    RunNumber number = 0;
    QDateTime time;
    QString command; // "convert", "edit", "translate", "undo" or the window's tab
    QString summary; // one line for the history: "convert to 500 from 500X: 12 files"
    QJsonObject options;
    QJsonObject counts;
    bool undone = false;
    bool partlyUndone = false; // an undo put some of its files back, not all: undo takes the rest
    RunNumber undoes = 0;      // for an undo: the number of the Run it reversed
    QList<FileEntry> files;
    // What each translation of the Run did, source by source and target by target (see
    // translate/translationAccount.h): kept with the Run so that it can be shown afterwards.
    QList<QJsonObject> accounts;
    // False for a Run that was killed (or whose process ended) before its end: its journal has no
    // summary or counts, and its files may have been changed or not.
    bool ended = true;
    bool operator==(const RunRecord &) const = default;
};

QByteArray sha256Hex(QByteArrayView bytes);

// The runs of positions where `before` and `after` differ (equal lengths), with the old bytes.
// Runs closer than a few bytes are joined, so a record's scattered edits stay a handful of patches.
QList<Patch> diff(QByteArrayView before, QByteArrayView after);
// `after` with the old bytes of `patches` put back; nullopt when a patch lies outside it.
std::optional<QByteArray> restore(QByteArray after, const QList<Patch> &patches);

// An entry for a file the Run changed (in place, or converted under a new name), created, replaced
// or removed, from its bytes before and after.
FileEntry changedEntry(Action action, const QString &before, const QString &after, QByteArrayView oldBytes,
                       QByteArrayView newBytes);
FileEntry createdEntry(const QString &after, QByteArrayView newBytes);
FileEntry replacedEntry(const QString &name, QByteArrayView oldBytes, QByteArrayView newBytes);
FileEntry removedEntry(const QString &before, QByteArrayView oldBytes);
// The entry of putting `e` back (a file changed in place or converted), from `now`, the file as `e`
// left it: the old bytes are those of `now` where `e` changed it, and the hashes are `e`'s the
// other way round, so nothing is hashed or compared again.
FileEntry reversedEntry(const FileEntry &e, QByteArrayView now);

QString actionName(Action action);

// The lines of a journal, each with its newline.
QByteArray headerLine(const RunRecord &run);
QByteArray entryLine(const FileEntry &entry);
QByteArray notPlacedLine(const QList<qsizetype> &indices);
QByteArray endLine(const QString &summary, const QJsonObject &counts);
QByteArray undoneLine(bool undone);
QByteArray partlyUndoneLine();
QByteArray accountLine(const QJsonObject &account);
// A line of a journal, parsed: a file's entry (nullopt with a reason for a damaged one).
std::optional<FileEntry> entryFromLine(const QByteArray &line, QString *why);
// A whole journal: the header, every file, the end (when the Run ended) and the undone mark (when
// set).
QByteArray toJson(const RunRecord &run);
// A journal of either version; nullopt with a reason for anything else (damaged, another format,
// an unknown version).
std::optional<RunRecord> fromJson(const QByteArray &json, QString *error);

// What the history shows of a Run, read without its entries: the header from the journal's first
// line, and its end and undone mark from the last lines of `tail` (the journal's last bytes; a
// first line cut short there is passed over). `files` stays empty. Nullopt where these cannot
// tell (a journal of version 1, or of a Run killed before its end, whose entries are its summary,
// or a tail that holds no end): the journal is then to be read whole.
std::optional<RunRecord> summaryFromLines(const QByteArray &firstLine, const QByteArray &tail);

// "000007.json"
QString fileNameOf(RunNumber number);
// The number of a journal's file name; nullopt for any other name.
std::optional<RunNumber> numberOf(const QString &fileName);

} // namespace pm::journal
