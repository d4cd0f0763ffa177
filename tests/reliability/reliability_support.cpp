// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability_support.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace rel {

namespace {

// Seven stems times three letters give the 21 extensions: "h5" with 'e' makes ".h5e". A new model
// or kind has to be added here as well for the helper to know it.
constexpr const char *kAllStems[] = {"h5", "5x", "hb", "hr", "px", "h3", "h4"};
constexpr char kKindLetters[] = {'e', 'b', 's'};

} // namespace

bool discoveryWouldList(const QString &fileName)
{
    // This comes before the suffix test, so a file named just ".h5e" counts as hidden and is not
    // listed.
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    for (const char *stem : kAllStems) {
        for (char letter : kKindLetters) {
            // The dot is part of the suffix: "Lead.H5E" matches, "Lead_h5e" does not.
            const QString ext = QLatin1Char('.') + QLatin1String(stem) + QLatin1Char(letter);
            if (fileName.endsWith(ext, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QByteArray digestOf(const QByteArray &bytes)
{
    // A fast 64-bit hash with the size: enough to tell files apart in these tests, and quick
    // enough to compare directories of a few hundred megabytes after every trial.
    const quint64 h = qHashBits(bytes.constData(), size_t(bytes.size()), 0x9e3779b9u);
    // Hash in hex, a dash, then the length, so files of different lengths differ even if their
    // hashes collide. The explicit seed above keeps the digest independent of Qt's per-process
    // hash seed.
    return QByteArray::number(h, 16) + '-' + QByteArray::number(bytes.size());
}

// The program's journal of its Runs (DIR/.patchmorph/), which is not a user's file.
bool isJournal(const QString &relativePath)
{
    // The slash in the second test keeps a sibling such as ".patchmorph-old" counted as a user's
    // file.
    return relativePath == QLatin1String(".patchmorph") || relativePath.startsWith(QLatin1String(".patchmorph/"));
}

QMap<QString, QByteArray> digests(const QString &dir)
{
    QMap<QString, QByteArray> m;
    const QDir base(dir);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // QDir::Files also lists links to files, and isFile() follows them, so links need their
        // own test to stay out.
        if (fi.isSymLink() || !fi.isFile() || isJournal(base.relativeFilePath(fi.filePath())))
            continue;
        // Keys are relative to `dir`, such as "backup/Lead.h5e", so snapshots of two directories
        // can be compared directly.
        m.insert(base.relativeFilePath(fi.filePath()), digestOf(readFile(fi.filePath())));
    }
    return m;
}

// Times, owner and inode are not recorded, so a file rewritten with the same bytes and mode
// compares equal.
QMap<QString, QString> fullState(const QString &dir)
{
    QMap<QString, QString> m;
    const QDir base(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = it.filePath();
        if (isJournal(base.relativeFilePath(path)))
            continue;
        // lstat describes a link itself, so a dangling one is still recorded, with its target.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // The octal mode includes the file type bits: a regular file with permissions 0644 reads
        // "mode 100644".
        QString entry = QStringLiteral("mode %1 size %2").arg(st.st_mode, 0, 8).arg(qint64(st.st_size));
        if (S_ISREG(st.st_mode))
            entry += QLatin1Char(' ') + QString::fromLatin1(digestOf(readFile(path)).toHex());
        else if (S_ISLNK(st.st_mode))
            entry += QStringLiteral(" -> ") + QFileInfo(path).symLinkTarget();
        m.insert(base.relativeFilePath(path), entry);
    }
    return m;
}

std::uint32_t seedFromEnvironment(const char *name)
{
    bool ok = false;
    // Base 0 follows C prefixes: "0x10" is 16 and "010" is 8. An unset variable or one that is no
    // number clears `ok`, which leads to a random seed.
    std::uint32_t seed = qEnvironmentVariable(name).toUInt(&ok, 0);
    if (!ok)
        seed = QRandomGenerator::system()->generate();
    std::printf("seed %u (set %s=%u to repeat)\n", seed, name, seed);
    // Flushed at once so that the seed is on record even if the test crashes later.
    std::fflush(stdout);
    return seed;
}

bool canRunAsNobody(QString *why)
{
    // Without root there is no user to switch to, so the answer is true, and `why` is filled in
    // all the same.
    if (::geteuid() != 0) {
        *why = QStringLiteral("not running as root, so file modes already apply to this user");
        return true;
    }
    // Starting the CLI itself as nobody tests both the change of user and whether that user can
    // reach and execute the binary.
    ChildOptions o;
    o.asNobody = true;
    const ChildResult r = runCli({QStringLiteral("--version")}, o, 30000);
    if (r.exited && r.exitCode == 0)
        return true;
    *why = QStringLiteral("the CLI cannot run as user nobody here (exit %1, signal %2): %3")
               .arg(r.exitCode)
               .arg(r.signal)
               .arg(r.err.left(200));
    return false;
}

void openToEveryone(const QString &dir)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    ::chmod(QFile::encodeName(dir).constData(), 0777);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // chmod follows links, so without this test a link could change the mode of a file outside
        // `dir`. Directories get the execute bits because entering them needs it.
        if (!fi.isSymLink())
            ::chmod(QFile::encodeName(fi.filePath()).constData(), fi.isDir() ? 0777 : 0666);
    }
}

void giveToNobody(const QString &dir)
{
    const passwd *pw = ::getpwnam("nobody");
    // Where the system has no such user, nothing changes hands and the caller is not told.
    if (!pw)
        return;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    (void)::lchown(QFile::encodeName(dir).constData(), pw->pw_uid, pw->pw_gid);
    // No link test is needed here, since lchown changes the link and not what it points to.
    while (it.hasNext()) {
        it.next();
        (void)::lchown(QFile::encodeName(it.filePath()).constData(), pw->pw_uid, pw->pw_gid);
    }
}

QString nameFor(int i, const QString &ext)
{
    // `i` is part of every name, so names from one set do not collide. With ".h5e", 4 gives
    // "UPPER4.H5E" and 5 gives "p0005.h5e".
    switch (i % 6) {
    case 0:
        return QStringLiteral("Clean %1").arg(i) + ext;
    case 1:
        return QStringLiteral("Crème brûlée %1").arg(i) + ext;
    case 2:
        return QStringLiteral("Lead%1.Solo.v2").arg(i) + ext;
    case 3:
        return QStringLiteral("-dash%1").arg(i) + ext;
    case 4:
        return QStringLiteral("UPPER%1").arg(i) + ext.toUpper();
    default:
        return QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')) + ext;
    }
}

bool populate(const QString &dir, const QMap<QString, QByteArray> &files)
{
    // Whatever `dir` held is deleted with all its sub-directories, so it must be a directory the
    // test owns.
    QDir(dir).removeRecursively();
    if (!QDir().mkpath(dir))
        return false;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(dir + QLatin1Char('/') + it.key(), it.value());
    return true;
}

} // namespace rel
