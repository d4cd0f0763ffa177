/*
 * Turns prepared file changes into batches and puts each batch in place by renaming temporary
 * files. Changes enter through FileResult::stage(), which calls the const prepare() and so leaves
 * the shared state alone; add() then settles clashes between changes in list order, and commit()
 * carries out what remains. A non-empty temporary name in a staged change means that file still
 * has to be renamed or deleted, so the name is cleared as soon as either happens. Dry runs take
 * the same path, but commitDry() records the outcome in the overlay that find(), read(),
 * sourceOf() and kind() consult.
 */
#include "run/workspace.h"

#include "run/parallelFor.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pm {

namespace {

// An empty name means the current directory. Cleaning drops a trailing slash, which pathOf()
// counts on when it adds its own.
QString absoluteDirectory(const QString &directory)
{
    return QDir::cleanPath(QFileInfo(directory.isEmpty() ? QStringLiteral(".") : directory).absoluteFilePath());
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

Workspace::Workspace(const QString &directory, bool dryRun, RunReport &report)
    : m_directory(absoluteDirectory(directory)), m_dryRun(dryRun), m_report(report)
{
}

// Changes that were added but not committed still own temporary files, which are deleted here.
Workspace::~Workspace()
{
    for (Staged &s : m_staged)
        discard(s);
}

QString Workspace::pathOf(const QString &fileName) const
{
    // The root directory already ends in a slash; adding another would give "//name", which would
    // not match the same path spelled "/name" in the sets and hashes.
    return m_directory == QLatin1String("/") ? m_directory + fileName : m_directory + QLatin1Char('/') + fileName;
}

QString Workspace::backupDirectory() const
{
    return pathOf(QStringLiteral("backup"));
}

void Workspace::fail(const QString &path, const QString &reason)
{
    m_report.failures << Failure{path, reason};
}

FoundFiles Workspace::find(const QList<QStringList> &filterLists) const
{
    FoundFiles found = findFiles(m_directory, filterLists);
    if (!m_dryRun || (m_virtual.isEmpty() && m_removed.isEmpty()))
        return found;
    // List i of the result belongs to filter list i, so the index is bounded by both sizes.
    for (std::size_t i = 0; i < found.size() && qsizetype(i) < filterLists.size(); ++i) {
        QStringList &list = found[i];
        list.removeIf([this](const QString &p) { return m_removed.contains(p); });
        // A virtual file may also exist on disk, when the Run would replace it; the contains()
        // test keeps it from being listed twice.
        for (auto it = m_virtual.cbegin(); it != m_virtual.cend(); ++it) {
            if (!list.contains(it.key()) && matchesPatterns(fileNameOf(it.key()), filterLists.at(qsizetype(i))))
                list << it.key();
        }
        // Virtual files were appended in hash order, so the list is sorted again by file name.
        std::sort(list.begin(), list.end(),
                  [](const QString &a, const QString &b) { return fileNameLess(fileNameOf(a), fileNameOf(b)); });
    }
    return found;
}

fs::FileContents Workspace::read(const QString &path) const
{
    if (m_dryRun) {
        // The stored source is called on each read and computes the contents anew; the overlay
        // holds no bytes itself.
        if (const auto it = m_virtual.constFind(path); it != m_virtual.cend())
            return (*it)();
        if (m_removed.contains(path)) {
            fs::FileContents c;
            c.error = QStringLiteral("cannot be opened: No such file or directory");
            return c;
        }
    }
    return fs::readRegularFile(path);
}

ContentSource Workspace::sourceOf(const QString &path) const
{
    if (m_dryRun) {
        if (const auto it = m_virtual.constFind(path); it != m_virtual.cend())
            return *it;
    }
    // The source is returned by value, in both cases. A change that builds on the present contents
    // of a path therefore keeps the older source even after commitDry() stores a new one under
    // that path, and does not end up calling itself.
    return [path] { return fs::readRegularFile(path); };
}

fs::PathKind Workspace::kind(const QString &path) const
{
    if (m_dryRun) {
        if (m_virtual.contains(path))
            return fs::PathKind::Regular;
        if (m_removed.contains(path))
            return fs::PathKind::Missing;
    }
    return fs::pathKind(path);
}

void FileResult::fail(const QString &path, const QString &reason)
{
    m_entries.emplace_back(Failure{path, reason});
}

void FileResult::stage(FileChange change)
{
    m_entries.push_back(m_ws->prepare(std::move(change)));
}

std::variant<Failure, Workspace::Staged> Workspace::prepare(FileChange change) const
{
    // Within one Run backup/NAME is written once: the first copy holds the oldest contents, the
    // user's own file, and a later step must not replace it with a file this Run wrote.
    if (!change.backupName.isEmpty() && m_backupNames.contains(change.backupName)) {
        // With the name empty, the rest of the change goes ahead as one that needs no copy.
        change.backupName.clear();
        change.backupBytes.clear();
    }
    if (m_dryRun)
        return prepareDry(std::move(change));

    Staged s;
    QString error;
    if (!change.backupName.isEmpty()) {
        const QString backupPath = backupDirectory() + QLatin1Char('/') + change.backupName;
        std::optional<QString> temp;
        // If the directory cannot be made, temp stays empty, so both kinds of failure leave
        // through the one return below with their text in error.
        if (fs::ensureDirectory(backupDirectory(), &error))
            temp = fs::writeTemporary(backupPath, change.backupBytes, change.backupMode, &error);
        if (!temp)
            return Failure{change.subject, QStringLiteral("backup failed: ") + error};
        s.backupTemp = *temp;
        // The bytes are on disk now; freeing the buffer keeps a large batch from holding its files
        // in memory.
        change.backupBytes.clear();
    }
    if (!change.target.isEmpty()) {
        const auto temp = fs::writeTemporary(change.target, change.bytes, change.mode, &error);
        if (!temp) {
            // The backup's temporary file may already exist, and this change will not reach the
            // batch that would clean it up.
            discard(s);
            return Failure{change.subject, error};
        }
        s.targetTemp = *temp;
        change.bytes.clear();
    }
    change.dryContents = nullptr;
    s.change = std::move(change);
    return s;
}

std::variant<Failure, Workspace::Staged> Workspace::prepareDry(FileChange change) const
{
    // These checks foresee failures the real run would meet. A missing backup directory is fine,
    // since prepare() would create it.
    if (!change.backupName.isEmpty()) {
        const QString dir = backupDirectory();
        const bool dirUsable = fs::pathKind(dir) == fs::PathKind::Missing || QFileInfo(dir).isDir();
        const QString backupPath = dir + QLatin1Char('/') + change.backupName;
        if (!dirUsable)
            return Failure{change.subject, QStringLiteral("backup failed: ") + dir + QStringLiteral(" exists and is not a directory")};
        if (fs::pathKind(backupPath) == fs::PathKind::Directory)
            return Failure{change.subject, QStringLiteral("backup failed: ") + backupPath + QStringLiteral(" is a directory")};
    }
    // kind() includes the overlay: if an earlier step would have written b, a conversion into b is
    // refused here although b is not on disk yet.
    if (!change.target.isEmpty() && change.targetMustBeFree && kind(change.target) != fs::PathKind::Missing)
        return Failure{change.subject, QStringLiteral("name taken: ") + change.target + QStringLiteral(", left unchanged")};
    change.bytes.clear();
    change.backupBytes.clear();
    Staged s;
    s.change = std::move(change);
    return s;
}

void Workspace::add(FileResult &&result)
{
    for (auto &entry : result.m_entries) {
        if (Failure *f = std::get_if<Failure>(&entry)) {
            // Failures go to the report at once, while failures found in commit() follow later.
            m_report.failures << *f;
            continue;
        }
        Staged &s = std::get<Staged>(entry);
        FileChange &c = s.change;
        if (!c.target.isEmpty() && c.targetMustBeFree) {
            // Two files of one batch that would take the same new name: the first one listed
            // gets it.
            if (m_claimed.contains(c.target)) {
                // The loser drops its backup's temporary file as well, since its own file will not
                // be touched.
                discard(s);
                fail(c.subject, QStringLiteral("name taken: ") + c.target + QStringLiteral(", left unchanged"));
                continue;
            }
            m_claimed.insert(c.target);
        } else if (!c.target.isEmpty()) {
            // A later file of the batch replaces what an earlier one would write there (the
            // renames run side by side, so the earlier write is dropped here, in list order).
            if (const auto it = m_pendingTargets.constFind(c.target); it != m_pendingTargets.cend()) {
                // The earlier change is emptied, not erased, because the hashes hold positions in
                // m_staged. If changes 2 and 5 both write T, change 2 loses its target and T then
                // points to 5; a backup or removal that change 2 also asked for remains.
                Staged &earlier = m_staged[*it];
                if (!earlier.targetTemp.isEmpty())
                    fs::removeFile(earlier.targetTemp, nullptr);
                earlier.targetTemp.clear();
                earlier.change.target.clear();
            }
            // The size before push_back is the index this change is about to get.
            m_pendingTargets.insert(c.target, m_staged.size());
        }
        // One copy per file and batch, however many changes ask for it: the latest change keeps
        // it, so a file is never replaced without the copy that protects it.
        if (!c.backupName.isEmpty()) {
            if (const auto it = m_pendingBackups.constFind(c.backupName); it != m_pendingBackups.cend()) {
                Staged &earlier = m_staged[*it];
                if (!earlier.backupTemp.isEmpty())
                    fs::removeFile(earlier.backupTemp, nullptr);
                earlier.backupTemp.clear();
                // Clearing the name too keeps commitDry() from reporting the same copy twice.
                earlier.change.backupName.clear();
            }
            m_pendingBackups.insert(c.backupName, m_staged.size());
        }
        m_staged.push_back(std::move(s));
    }
    result.m_entries.clear();
}

// Can be called again without effect, because the names are cleared. Errors in deleting are
// ignored; the caller reports the failure that led here.
void Workspace::discard(Staged &s)
{
    if (!s.backupTemp.isEmpty())
        fs::removeFile(s.backupTemp, nullptr);
    if (!s.targetTemp.isEmpty())
        fs::removeFile(s.targetTemp, nullptr);
    s.backupTemp.clear();
    s.targetTemp.clear();
}

void Workspace::commitDry()
{
    for (Staged &s : m_staged) {
        FileChange &c = s.change;
        if (!c.backupName.isEmpty()) {
            m_backupNames.insert(c.backupName);
            m_report.backedUp << backupDirectory() + QLatin1Char('/') + c.backupName;
        }
        if (!c.target.isEmpty()) {
            m_report.written << c.target;
            m_written.insert(c.target);
            // A name an earlier step removed exists again once it is written.
            m_removed.remove(c.target);
            if (c.dryContents)
                m_virtual.insert(c.target, c.dryContents);
        }
        if (!c.renamedTo.isEmpty())
            m_report.renamed << Rename{c.subject, c.renamedTo};
        if (!c.removeAfter.isEmpty()) {
            // read() and kind() look in m_virtual before m_removed, so a removed file left there
            // would still seem to exist. After a conversion of a into b, b is virtual and a is
            // removed.
            m_virtual.remove(c.removeAfter);
            m_removed.insert(c.removeAfter);
        }
    }
    m_staged.clear();
}

void Workspace::commit()
{
    // These describe one batch only; the stored indexes would point at the wrong changes once
    // m_staged is refilled.
    m_claimed.clear();
    m_pendingTargets.clear();
    m_pendingBackups.clear();
    if (m_staged.empty())
        return;
    if (m_dryRun) {
        commitDry();
        return;
    }

    const bool anyTemp = std::any_of(m_staged.begin(), m_staged.end(), [](const Staged &s) {
        return !s.backupTemp.isEmpty() || !s.targetTemp.isEmpty();
    });
    const bool anyBackup = std::any_of(m_staged.begin(), m_staged.end(),
                                       [](const Staged &s) { return !s.backupTemp.isEmpty(); });

    // 1. One flush for every temporary file of the batch, instead of one per file.
    if (anyTemp) {
        QString error;
        bool flushed = fs::flushFileSystem(m_directory, &error);
        // A file-system flush covers one file system, and backup/ may lie on another, for instance
        // through a mount.
        if (flushed && anyBackup && fs::deviceOf(backupDirectory()) != fs::deviceOf(m_directory))
            flushed = fs::flushFileSystem(backupDirectory(), &error);
        // Nothing has been renamed yet, so dropping the temporary files leaves the directory's
        // files as they were.
        if (!flushed) {
            for (Staged &s : m_staged) {
                discard(s);
                fail(s.change.subject, error);
            }
            m_staged.clear();
            return;
        }
    }

    // 2. The backups, made durable before any file they protect is replaced. The renames run on a
    // few threads (replacing an older copy frees its blocks, which mostly waits on the file
    // system); the report is then written in the order of the batch.
    struct Outcome {
        bool done = false;
        QString error;
        // Starts as true so that a change with nothing to remove is not taken for a failed
        // removal.
        bool removed = true;
        QString removeError;
    };
    std::vector<Outcome> outcomes(m_staged.size());
    // A worker touches only its own change and its own outcome; the shared report and sets wait
    // for the loop after it.
    parallelFor(m_staged.size(), [&](std::size_t i) {
        Staged &s = m_staged[i];
        if (s.backupTemp.isEmpty())
            return;
        const QString backupPath = backupDirectory() + QLatin1Char('/') + s.change.backupName;
        outcomes[i].done = fs::renameReplacing(s.backupTemp, backupPath, &outcomes[i].error);
    });
    bool backupsPlaced = false;
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        Staged &s = m_staged[i];
        if (s.backupTemp.isEmpty())
            continue;
        const QString backupPath = backupDirectory() + QLatin1Char('/') + s.change.backupName;
        if (!outcomes[i].done) {
            // The flag makes step 3 pass over this change, and discard() deletes the new contents
            // prepared for it.
            s.failed = true;
            discard(s);
            fail(s.change.subject, QStringLiteral("backup failed: ") + backupPath + QLatin1Char(' ') + outcomes[i].error);
            continue;
        }
        s.backupTemp.clear();
        backupsPlaced = true;
        // Recorded only after the rename worked, so a later step may still try a copy that failed
        // here.
        m_backupNames.insert(s.change.backupName);
        m_report.backedUp << backupPath;
    }
    if (backupsPlaced) {
        QString error;
        // A rename lives in the directory, so without this flush a crash could keep the replaced
        // file and lose the name of its backup. On failure, the changes that rely on a new copy
        // are given up; those without one go on.
        if (!fs::flushDirectory(backupDirectory(), &error)) {
            for (Staged &s : m_staged) {
                if (!s.failed && !s.change.backupName.isEmpty()) {
                    s.failed = true;
                    discard(s);
                    fail(s.change.subject, QStringLiteral("backup failed: ") + error);
                }
            }
        }
    }

    // 3. The files themselves: the new name first, then the old one goes.
    outcomes.assign(m_staged.size(), Outcome{});
    parallelFor(m_staged.size(), [&](std::size_t i) {
        Staged &s = m_staged[i];
        Outcome &o = outcomes[i];
        if (s.failed)
            return;
        const FileChange &c = s.change;
        // A missing subject gives an empty stamp, which differs from any stamp that was set, so
        // removal is caught by the same comparison. This runs just before the rename to keep the
        // gap short.
        if (c.subjectAsRead && (!c.target.isEmpty() || !c.removeAfter.isEmpty())) {
            const std::optional<fs::FileStamp> now = fs::stampOf(c.subject);
            if (now != c.subjectAsRead) {
                o.error = now ? QStringLiteral("changed since it was read, left unchanged")
                              : QStringLiteral("removed since it was read, nothing written");
                discard(s);
                return;
            }
        }
        if (!s.targetTemp.isEmpty()) {
            // A name found free during preparation may have been taken since, so the test is left
            // to the rename itself.
            o.done = c.targetMustBeFree || c.targetWasFree ? fs::renameIfFree(s.targetTemp, c.target, &o.error)
                                                           : fs::renameReplacing(s.targetTemp, c.target, &o.error);
            if (!o.done) {
                discard(s);
                return;
            }
            s.targetTemp.clear();
        }
        // Also reached by changes without a target, such as a plain removal or one whose target a
        // later change took over.
        o.done = true;
        // The old file goes only after the new one has its name; in the other order, a failed
        // rename would leave neither.
        if (!c.removeAfter.isEmpty())
            o.removed = fs::removeFile(c.removeAfter, &o.removeError);
    });
    bool dirChanged = false;
    for (std::size_t i = 0; i < m_staged.size(); ++i) {
        const Staged &s = m_staged[i];
        const Outcome &o = outcomes[i];
        const FileChange &c = s.change;
        // Already reported in step 2; going on would list a second failure for the same file.
        if (s.failed)
            continue;
        if (!o.done) {
            fail(c.subject, o.error);
            continue;
        }
        if (!c.target.isEmpty()) {
            dirChanged = true;
            m_written.insert(c.target);
            m_report.written << c.target;
        }
        if (!c.removeAfter.isEmpty()) {
            if (!o.removed) {
                // The new file is in place and stays listed as written, but the change is not
                // counted as a rename because both files now exist.
                fail(c.subject, QStringLiteral("converted into ") + c.renamedTo + QStringLiteral(", but the old file ") +
                                    o.removeError);
                continue;
            }
            dirChanged = true;
        }
        if (!c.renamedTo.isEmpty())
            m_report.renamed << Rename{c.subject, c.renamedTo};
    }
    m_staged.clear();

    if (dirChanged) {
        QString error;
        // Makes the renames and removals durable. A failure concerns the batch as a whole, so it
        // is reported against the directory, and the files stay as they are.
        if (!fs::flushDirectory(m_directory, &error))
            fail(m_directory, error);
    }
}

} // namespace pm
