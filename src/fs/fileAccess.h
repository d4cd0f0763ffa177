// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file operations of a Run, each with the reason the report shows when it fails: reading a
// regular file whole, looking at what a path holds, a staged file beside its target that is put in
// place by a rename (with or without replacing), and the flushes.

#include "fs/platform.h"
#include "fs/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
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

// How many names the file at `path` has (a link is not followed); 0 when nothing is there.
unsigned long long linkCount(const QString &path);

// Whether the path itself is a symbolic link (whatever it points to).
bool isSymbolicLink(const QString &path);

// The stamp of what the path itself holds now (a link is not followed); nullopt when nothing is
// there.
std::optional<FileStamp> stampOf(const QString &path);

// What a file that replaces another keeps of it besides its permission bits: its owner and group,
// its extended attributes (ACLs among them), and for a copy its modification time.
struct FileAttributes {
    unsigned owner = 0;
    unsigned group = 0;
    long long modifiedNs = 0;
    platform::ExtendedAttributes extended;
};

struct FileContents {
    QByteArray bytes;
    bool readOnly = false;          // no write permission for us, or no write bit at all
    unsigned mode = 0;              // permission bits, kept when the file is replaced
    std::optional<FileStamp> stamp; // the file that was read
    // The names the file has (its link count): a file with another name, inside the directory or
    // out of it, may be written in place through that name, so it is never itself a backup.
    unsigned long long links = 1;
    qsizetype size = 0; // the file's size when it was opened
    // False for a file larger than the reader asked for: it was not read, `bytes` is empty.
    bool complete = true;
    std::shared_ptr<const FileAttributes> attributes; // of the file read
};

// Reads a whole file, refusing anything that is not (or is no longer) a regular file: the path is
// opened without following links and without blocking, so a FIFO swapped in cannot hang a Run.
// With `largest`, a file of more bytes is not read at all: the contents say its size and that
// they are not complete (a sparse file of a gigabyte costs nothing then).
Result<FileContents> readRegularFile(const QString &path, std::optional<qsizetype> largest = std::nullopt);

// New contents written in the directory of the file they are meant for, as a file with no name
// (O_TMPFILE) that gets one only when it is put in place; where the file system has no such files,
// under a hidden name of one length (".pm-" and 12 random letters and digits) that no discovery
// pattern matches. Until it is put in place the file goes when its owner goes, so a dropped change
// leaves nothing, and a Run killed before it puts a file in place leaves nothing of it either. The
// data is not flushed here: flushFileSystem does that for a whole batch.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(StagedFile &&other) noexcept;
    StagedFile &operator=(StagedFile &&other) noexcept;
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // With `mode` the file gets those permission bits; otherwise the default of a new file. With
    // `attributes` it gets the owner, group and extended attributes they hold (and their
    // modification time with `keepModified`): a file whose owner or group cannot be kept is not
    // written ("cannot keep its owner and group ..."), so that no file is given away unsaid.
    static Result<StagedFile> write(const QString &finalPath, QByteArrayView bytes, std::optional<unsigned> mode,
                                    const FileAttributes *attributes = nullptr, bool keepModified = false);

    // Whether a staged file is waiting to be put in place.
    bool isPending() const { return m_file.isOpen() || !m_path.isEmpty(); }
    // Puts the file at `to`, replacing what `to` holds. With `replaced`, the file replaced (if any)
    // is held open there, so that the blocks it frees are freed once the caller lets it go (see
    // releaseLater) and not while the rename holds the directory.
    Result<void> replace(const QString &to, platform::FileDescriptor *replaced = nullptr);
    // Puts the file at `to` in place of the file `expected` there, and only of that file: the two are
    // exchanged in one step and the file that comes away is checked; where it is not `expected`
    // (another program saved the file meanwhile, or put something else at its name) they are
    // exchanged back, so the other program's file keeps its name, the staged file is dropped, and
    // it fails with ESTALE. With `replaced`, the file replaced is held open there, as replace()
    // does. Where the file system cannot exchange names, replace() after a check of the stamp.
    Result<void> replaceIfStill(const QString &to, const FileStamp &expected, platform::FileDescriptor *replaced);
    // Puts the file at `to` only if `to` is free; fails with "name taken" otherwise.
    Result<void> placeIfFree(const QString &to);
    // Flushes this file's data on its own (for a file staged after its batch was flushed).
    Result<void> flush();

private:
    // A name of its own, beside `beside`: the staged file then is a named one.
    Result<void> name(const QString &beside);
    void discard();
    QString m_path;                  // a named staged file
    platform::FileDescriptor m_file; // a file with no name yet, in m_directory
    QString m_directory;
};

// A second, hidden name for `file` in `directory` (on the file's file system), of the kind a
// StagedFile takes. Fails as link(2) fails: EXDEV, EPERM, EMLINK where a link cannot be made.
Result<QString> hiddenLink(const QString &file, const QString &directory);

// A second name `to` for `file`, made only if `to` is free: "name taken" (EEXIST) otherwise.
// Fails as link(2) fails: EXDEV, EPERM, EMLINK where a link cannot be made.
Result<void> linkIfFree(const QString &file, const QString &to);

// Renames `from` to `to` only if `to` is free; fails with "name taken" (EEXIST) otherwise.
Result<void> moveIfFree(const QString &from, const QString &to);
Result<void> removeFile(const QString &path);
// Removes `path`, holding the file open in `removed` so that its blocks are freed when that goes.
Result<void> removeFile(const QString &path, platform::FileDescriptor &removed);

// A file whose last name went stays until its last descriptor closes; only then are its blocks
// freed, which on a file system mounted to discard freed blocks waits for the disk each time. A
// Run hands such descriptors here: they are closed on threads of their own while the Run goes on.
// At most a few thousand wait at a time (a caller waits for room beyond that).
void releaseLater(platform::FileDescriptor file);
// How many may wait at a time (within the descriptors a Run has).
void limitReleasesWaiting(std::size_t most);
// Returns once every descriptor handed over so far is closed (at the end of a Run).
void waitForReleases();

// Whether a file name is one a StagedFile takes (or an earlier version took: ".NAME.pm-" and 8
// letters or digits).
bool isTemporaryName(const QString &fileName);
// What every such name holds, after its leading dot.
inline constexpr char kTemporaryMark[] = ".pm-";
// Removes the regular files of such names directly in `directory`: what a killed Run left. Only
// while no other Run can stage files there (under the directory's lock). Says how many went.
int removeTemporaryFiles(const QString &directory);

// Makes the directory if it is missing; fails when something else holds the name.
Result<void> ensureDirectory(const QString &path);

// Flushes every written file of the file system that holds `path` (one call for a whole batch).
Result<void> flushFileSystem(const QString &path);
// Makes the renames and removals inside a directory durable.
Result<void> flushDirectory(const QString &path);
// Device number of the file system holding `path`, to tell whether two paths share one.
std::optional<unsigned long long> deviceOf(const QString &path);

} // namespace pm::fs
