#pragma once
// The few file-system calls a Run makes, each with a reason on failure: reading a regular file
// whole, looking at what a path holds, and the pieces of an atomic replace (a temporary file
// beside the target, renames with and without replacing, flushes).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace pm::fs {

enum class PathKind { Missing, Regular, Directory, Other };
// What the path itself is (a symbolic link is Other, whatever it points to).
PathKind pathKind(const QString &path);

// What tells one file from another at a path: a file saved anew by another program gets a new
// inode, a file written in place a new size or modification time. (Not the change time: that
// also moves when another name of the same file is linked or removed.)
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

// The stamp of what the path itself holds now (a link is not followed); nullopt when nothing is
// there.
std::optional<FileStamp> stampOf(const QString &path);

struct FileContents {
    bool ok = false;
    QByteArray bytes;
    QString error;         // why the file could not be read
    bool readOnly = false; // no write permission for us, or no write bit at all
    unsigned mode = 0;     // permission bits, kept when the file is replaced
    std::optional<FileStamp> stamp; // the file that was read
};

// Reads a whole file, refusing anything that is not (or is no longer) a regular file: the path is
// opened without following links and without blocking, so a FIFO swapped in cannot hang a Run.
FileContents readRegularFile(const QString &path);

// Writes `bytes` into a new temporary file in the directory of `finalPath`. The name starts with
// a dot and ends in a random suffix after the real name, so no discovery pattern matches it.
// With `mode` the file gets those permission bits; otherwise the default of a new file.
// The data is not flushed here: flushFileSystem does that for a whole batch.
std::optional<QString> writeTemporary(const QString &finalPath, QByteArrayView bytes, std::optional<unsigned> mode,
                                      QString *error);

// Renames `from` to `to`, replacing what `to` holds.
bool renameReplacing(const QString &from, const QString &to, QString *error);
// Renames `from` to `to` only if `to` is free; fails with "name taken" otherwise.
bool renameIfFree(const QString &from, const QString &to, QString *error);
bool removeFile(const QString &path, QString *error);

// Makes the directory if it is missing; fails when something else holds the name.
bool ensureDirectory(const QString &path, QString *error);

// Flushes every written file of the file system that holds `path` (one call for a whole batch).
bool flushFileSystem(const QString &path, QString *error);
// Makes the renames and removals inside a directory durable.
bool flushDirectory(const QString &path, QString *error);
// Device number of the file system holding `path`, to tell whether two paths share one.
std::optional<unsigned long long> deviceOf(const QString &path);

} // namespace pm::fs
