// SPDX-License-Identifier: GPL-3.0-or-later
// Faults while a Run is under way: files and directories the user may not write, a "backup" that
// cannot be a directory, writes that fail part-way (a file-size limit in the child), files removed
// or replaced between discovery and their turn or after they were read, and a name taken while
// the Run goes on. In every case the failure is reported, the original file stays as it was,
// no temporary file is left, and the Run goes on with the other files.

#include "reportText.h"
#include "reliability_support.h"
#include "forms/tabPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace rel;

namespace {

constexpr qsizetype kInZ = 3578; // guitar input impedance, record offset
constexpr std::uint8_t kInZ35M = 8; // "3.5M"

// An edit that changes every record: "3.5M" as the guitar input impedance.
const QStringList kEditArgs{QStringLiteral("--model"), QStringLiteral("500"), QStringLiteral("--inz"),
                            QStringLiteral("3.5M")};

bool isEdited(const QByteArray &bytes, FileKind k)
{
    if (bytes.size() != sizeOf(k))
        return false;
    for (qsizetype r : recordStarts(k)) {
        if (std::uint8_t(bytes[r + kInZ]) != kInZ35M)
            return false;
    }
    return true;
}

// HD 500 identification in every record: 39 at 11; 2, 1, 48 at 19, 20, 21.
bool isHd500(const QByteArray &bytes, FileKind k)
{
    for (qsizetype r : recordStarts(k)) {
        if (bytes[r + 11] != 39 || bytes[r + 19] != 2 || bytes[r + 20] != 1 || bytes[r + 21] != 48)
            return false;
    }
    return !bytes.isEmpty();
}

// Hidden files the Run left behind (its temporary files all start with a dot).
QStringList leftovers(const QString &dir)
{
    QStringList found;
    for (const QString &sub : {QString(), QStringLiteral("/backup")}) {
        for (const QString &n : QDir(dir + sub).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (n.startsWith(QLatin1Char('.')))
                found << sub + n;
        }
    }
    return found;
}

struct Files {
    QString dir;
    QMap<QString, QByteArray> before;
    FileKind kindOf(const QString &name) const
    {
        return name.endsWith(QLatin1Char('e'), Qt::CaseInsensitive)   ? FileKind::Preset
               : name.endsWith(QLatin1Char('b'), Qt::CaseInsensitive) ? FileKind::Bundle
                                                                      : FileKind::Setlist;
    }
    QString path(const QString &name) const { return dir + QLatin1Char('/') + name; }
    void put(const QString &name, const QByteArray &bytes)
    {
        writeFile(path(name), bytes);
        before.insert(name, bytes);
    }
    QByteArray now(const QString &name) const { return readFile(path(name)); }
};

// HD 500 presets, a setlist and a bundle to edit.
void fillForEdit(Files &f, int presets = 3)
{
    for (int i = 0; i < presets; ++i)
        f.put(QStringLiteral("P%1.h5e").arg(i), familyFile(FileKind::Preset, H5, std::uint32_t(100 + i)));
    f.put(QStringLiteral("List.h5s"), familyFile(FileKind::Setlist, H5, 200));
    f.put(QStringLiteral("All.h5b"), familyFile(FileKind::Bundle, H5, 300));
}

bool stderrReports(const ChildResult &r, const QString &path, const QString &reasonPart)
{
    for (const QString &line : r.err.split(QLatin1Char('\n'))) {
        if (line.startsWith(path + QStringLiteral(": ")) && line.contains(reasonPart))
            return true;
    }
    return false;
}

bool reportHas(const pm::RunReport &r, const QString &path, const QString &reasonPart)
{
    for (const pm::Failure &f : r.failures) {
        if (f.path == path && f.reason.contains(reasonPart))
            return true;
    }
    return false;
}

pm::Selections editSelections(bool backups)
{
    pm::Selections s;
    pm::FamilyTabSelections &t = s.tab(pm::DeviceVariant::Hd500);
    t.modify = {true, true, true};
    t.inputsChecked = true;
    t.impedancePosition = kInZ35M;
    if (!backups) {
        for (pm::FamilyTabSelections &tab : s.tabs)
            tab.backup = false;
        s.threeBackup = false;
    }
    return s;
}

// HD 500X presets converted on the HD 500 tab (the HD 500X is the first of its sources).
pm::Selections convertSelections()
{
    pm::Selections s;
    s.tab(pm::DeviceVariant::Hd500).convert[0] = {true, false, false};
    return s;
}

} // namespace

class TstFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void unwritableForTheUser_data();
    void unwritableForTheUser();
    void oldNameCannotBeRemoved();
    void terminatedRunCleansUp_data();
    void terminatedRunCleansUp();
    void backupCannotBeADirectory_data();
    void backupCannotBeADirectory();
    void ownerAndAttributesAreKept_data();
    void ownerAndAttributesAreKept();
    void ownerThatCannotBeKeptIsReported();
    void dryRunForeseesTheBackups_data();
    void dryRunForeseesTheBackups();
    void writeFailsPartWay_data();
    void writeFailsPartWay();
    void fileChangesBeforeItsTurn_data();
    void fileChangesBeforeItsTurn();
    void fileChangesAfterItWasRead_data();
    void fileChangesAfterItWasRead();
    void newNameTakenDuringTheRun_data();
    void newNameTakenDuringTheRun();
    void translationOutputAppearsDuringTheRun();

private:
    bool m_asNobody = false;
    QString m_nobodyProblem;
};

void TstFaults::initTestCase()
{
    m_asNobody = canRunAsNobody(&m_nobodyProblem);
}

// Run as nobody (root ignores file modes) on nobody's files: a file owned by root that nobody may
// not write, and a directory nobody may read but not write. Nobody's files are then all left as
// they were.
void TstFaults::unwritableForTheUser_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("backups");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file owned by root") << "file" << true << "read-only, left unchanged";
    QTest::newRow("a file nobody may read") << "unreadable" << true << "cannot be read: Permission denied";
    QTest::newRow("a read-only directory, with backups") << "directory" << true << "not changed";
    QTest::newRow("a read-only directory, --no-backup") << "directory" << false << "not changed";
}

void TstFaults::unwritableForTheUser()
{
    QFETCH(QString, what);
    QFETCH(bool, backups);
    QFETCH(QString, reason);
    if (!m_asNobody)
        QSKIP(qPrintable(m_nobodyProblem));
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    fillForEdit(f);
    openToEveryone(f.dir);
    giveToNobody(f.dir);
    const QString locked = QStringLiteral("P1.h5e");
    if (what == QLatin1String("file")) {
        QVERIFY(::chown(QFile::encodeName(f.path(locked)).constData(), 0, 0) == 0); // root's, not nobody's
        QVERIFY(::chmod(QFile::encodeName(f.path(locked)).constData(), 0644) == 0);
    } else if (what == QLatin1String("unreadable"))
        QVERIFY(::chmod(QFile::encodeName(f.path(locked)).constData(), 0200) == 0);
    else
        QVERIFY(::chmod(QFile::encodeName(f.dir).constData(), 0555) == 0);

    QStringList args = QStringList{QStringLiteral("edit"), f.dir} + kEditArgs;
    if (!backups)
        args << QStringLiteral("--no-backup");
    ChildOptions o;
    o.asNobody = true;
    const ChildResult r = runCli(args, o);
    ::chmod(QFile::encodeName(f.dir).constData(), 0777);

    QCOMPARE(r.exitCode, 1);
    // Only the files edited count; a copy is named only when one was made. A directory that cannot
    // be written is said once for the Run, and each file is listed once.
    const QString expected =
        what != QLatin1String("directory")
            ? QStringLiteral("Done: 4 files edited. Backup created.\n")
            : QStringLiteral("Cannot write in %1: Permission denied. Nothing was changed.\n").arg(f.dir);
    QVERIFY2(r.out.endsWith(expected), qPrintable(r.out));
    if (what == QLatin1String("directory"))
        QCOMPARE(r.err.count(QLatin1Char('\n')), f.before.size());
    for (auto it = f.before.cbegin(); it != f.before.cend(); ++it) {
        const bool mustFail = what == QLatin1String("directory") || it.key() == locked;
        if (mustFail) {
            QVERIFY2(stderrReports(r, f.path(it.key()), reason), qPrintable(r.err + r.out));
            QCOMPARE(f.now(it.key()), it.value());
        } else {
            QVERIFY2(isEdited(f.now(it.key()), f.kindOf(it.key())), qPrintable(it.key()));
        }
    }
    QCOMPARE(leftovers(f.dir), QStringList());
}

// The last system call of a conversion fails: in an append-only directory (chattr +a) names can
// be made but none removed or renamed away (EPERM). The converted file is in place, and the old
// name that stayed is reported; the Run fails. Needs root and a file system with the attribute.
void TstFaults::oldNameCannotBeRemoved()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to make the directory append-only");
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    const QByteArray bytes = familyFile(FileKind::Preset, X5, 400);
    f.put(QStringLiteral("Stuck.5xe"), bytes);
    const auto appendOnly = [&](bool on) {
        return QProcess::execute(QStringLiteral("chattr"), {on ? QStringLiteral("+a") : QStringLiteral("-a"), f.dir}) ==
               0;
    };
    if (!appendOnly(true))
        QSKIP("chattr +a is not available here");
    const ChildResult r = runCli({QStringLiteral("convert"), f.dir, QStringLiteral("--to"), QStringLiteral("500")});
    QVERIFY(appendOnly(false));

    QCOMPARE(r.exitCode, 1);
    const QString converted = f.path(QStringLiteral("Stuck.h5e"));
    // With backups the old name is moved into backup/ (it is the backup); that fails the same way,
    // and the old name stays where it is, holding its bytes.
    QVERIFY2(stderrReports(r, f.path(QStringLiteral("Stuck.5xe")),
                           QStringLiteral("converted into ") + converted +
                               QStringLiteral(", but the old file cannot be moved into backup/: Operation not permitted")),
             qPrintable(r.err));
    QVERIFY(isHd500(f.now(QStringLiteral("Stuck.h5e")), FileKind::Preset));
    QCOMPARE(f.now(QStringLiteral("Stuck.5xe")), bytes);
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("backup/Stuck.5xe"))));
    QCOMPARE(leftovers(f.dir), QStringList());
}

// SIGTERM (or Ctrl-C) while the Run stages its files: it stops, removes what it staged and ends by
// that signal; every file is as it was or wholly converted, with its copy.
void TstFaults::terminatedRunCleansUp_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TstFaults::terminatedRunCleansUp()
{
    QFETCH(int, signal);
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    const QByteArray base = familyFile(FileKind::Preset, X5, 500);
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = base;
        bytes[40] = char('A' + i % 26);
        f.put(QStringLiteral("T%1.5xe").arg(i, 4, 10, QLatin1Char('0')), bytes);
    }
    Child c;
    QVERIFY(c.start({QStringLiteral("convert"), f.dir, QStringLiteral("--to"), QStringLiteral("500")}));
    // Once the first converted file is there, the Run has put a batch in place and prepares the next.
    const double until = monotonicSeconds() + 30;
    while (!QFileInfo::exists(f.path(QStringLiteral("T0000.h5e"))) && monotonicSeconds() < until)
        QTest::qSleep(1);
    c.kill(signal);
    const ChildResult r = c.wait();
    QVERIFY2(!r.exited && r.signal == signal, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Cancelled")), qPrintable(r.out));
    QCOMPARE(leftovers(f.dir), QStringList());
    for (auto it = f.before.cbegin(); it != f.before.cend(); ++it) {
        const QString converted = it.key().left(it.key().size() - 3) + QStringLiteral("h5e");
        if (QFileInfo::exists(f.path(it.key()))) {
            QCOMPARE(f.now(it.key()), it.value());
        } else {
            QVERIFY2(isHd500(f.now(converted), FileKind::Preset), qPrintable(converted));
            QCOMPARE(readFile(f.path(QStringLiteral("backup/") + it.key())), it.value());
        }
    }
}

// A file named "backup" where the backup directory would go: no file is changed without its copy.
void TstFaults::backupCannotBeADirectory_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("edit") << "edit";
    QTest::newRow("convert") << "convert";
}

void TstFaults::backupCannotBeADirectory()
{
    QFETCH(QString, command);
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    const bool edit = command == QLatin1String("edit");
    if (edit) {
        fillForEdit(f);
    } else {
        for (int i = 0; i < 3; ++i)
            f.put(QStringLiteral("X%1.5xe").arg(i), familyFile(FileKind::Preset, X5, std::uint32_t(10 + i)));
        f.put(QStringLiteral("Y.hbb"), familyFile(FileKind::Bundle, Hb, 20));
    }
    writeFile(f.path(QStringLiteral("backup")), "the user's own file called backup");
    const QStringList args = edit ? QStringList{command, f.dir} + kEditArgs
                                  : QStringList{command, f.dir, QStringLiteral("--to"), QStringLiteral("500")};
    const ChildResult r = runCli(args);

    QCOMPARE(r.exitCode, 1);
    for (auto it = f.before.cbegin(); it != f.before.cend(); ++it) {
        QVERIFY2(stderrReports(r, f.path(it.key()), QStringLiteral("backup failed")), qPrintable(r.err));
        QCOMPARE(f.now(it.key()), it.value());
    }
    QCOMPARE(readFile(f.path(QStringLiteral("backup"))), QByteArray("the user's own file called backup"));
    QCOMPARE(QDir(f.dir).entryList(QDir::Files | QDir::Hidden).size(), f.before.size() + 1);
}

void TstFaults::dryRunForeseesTheBackups_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("reason");
    for (const char *command : {"edit", "convert"}) {
        QTest::addRow("%s, backup/NAME a directory", command) << command << "directory"
                                                              << "is a directory";
        QTest::addRow("%s, backup/ not writable for the user", command) << command << "unwritable"
                                                                        << "backup failed: cannot create a file in";
        QTest::addRow("%s, no backup/ and a directory the user may not write", command) << command << "no backup/"
                                                                                        << "not changed";
    }
}

// The dry run says what the Run then does, failure for failure: a backup that cannot be made leaves
// its file as it is, in the dry run's words and in the Run's, and nothing of a conversion is placed.
void TstFaults::dryRunForeseesTheBackups()
{
    QFETCH(QString, command);
    QFETCH(QString, problem);
    QFETCH(QString, reason);
    const bool asNobody = problem != QLatin1String("directory");
    if (asNobody && !m_asNobody)
        QSKIP(qPrintable(m_nobodyProblem));
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    const bool edit = command == QLatin1String("edit");
    const QString name = edit ? QStringLiteral("P0.h5e") : QStringLiteral("X0.5xe");
    f.put(name, familyFile(FileKind::Preset, edit ? H5 : X5, 30));
    if (asNobody)
        openToEveryone(f.dir);
    if (problem == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(f.path(QStringLiteral("backup/") + name)));
    } else if (problem == QLatin1String("unwritable")) {
        QVERIFY(QDir().mkpath(f.path(QStringLiteral("backup"))));
        QVERIFY(::chmod(QFile::encodeName(f.path(QStringLiteral("backup"))).constData(), 0755) == 0); // root's
    } else {
        QVERIFY(::chmod(QFile::encodeName(f.dir).constData(), 0555) == 0);
    }
    const QStringList args = edit ? QStringList{command, f.dir} + kEditArgs
                                  : QStringList{command, f.dir, QStringLiteral("--to"), QStringLiteral("500")};
    ChildOptions o;
    o.asNobody = asNobody;
    const ChildResult dry = runCli(args + QStringList{QStringLiteral("--dry-run")}, o);
    const ChildResult real = runCli(args, o);
    ::chmod(QFile::encodeName(f.dir).constData(), 0777);

    QCOMPARE(real.exitCode, 1);
    QCOMPARE(dry.exitCode, real.exitCode);
    QVERIFY2(stderrReports(real, f.path(name), reason), qPrintable(real.err));
    QCOMPARE(dry.err, real.err);
    QCOMPARE(f.now(name), f.before.value(name));
    QCOMPARE(QDir(f.dir).entryList(QDir::Files | QDir::Hidden), QStringList{name}); // no converted file
}

namespace {

// What a file keeps when it is replaced or copied, besides its bytes.
struct Kept {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    QMap<QByteArray, QByteArray> attributes;
    bool operator==(const Kept &) const = default;
};

Kept keptOf(const QString &path)
{
    Kept k;
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0)
        return k;
    k.owner = st.st_uid;
    k.group = st.st_gid;
    k.mode = st.st_mode & 07777;
    char names[4096];
    const ssize_t n = ::llistxattr(p.constData(), names, sizeof names);
    for (const QByteArray &name : QByteArray(names, n > 0 ? qsizetype(n) : 0).split('\0')) {
        if (name.isEmpty() || name.startsWith("security."))
            continue;
        char value[4096];
        const ssize_t v = ::lgetxattr(p.constData(), name.constData(), value, sizeof value);
        k.attributes.insert(name, QByteArray(value, v > 0 ? qsizetype(v) : 0));
    }
    return k;
}

long long modifiedNsOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// An access ACL with a named user (12346, read and write) and its mask, in the kernel's form.
QByteArray aclWithNamedUser()
{
    QByteArray acl;
    const auto put32 = [&acl](quint32 v) {
        for (int i = 0; i < 4; ++i)
            acl += char((v >> (8 * i)) & 0xff);
    };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl += char(tag & 0xff);
        acl += char(tag >> 8);
        acl += char(perm & 0xff);
        acl += char(perm >> 8);
        put32(id);
    };
    put32(2);                    // version
    entry(0x01, 6, 0xffffffffu); // owner
    entry(0x02, 6, 12346);       // named user
    entry(0x04, 4, 0xffffffffu); // owning group
    entry(0x10, 6, 0xffffffffu); // mask
    entry(0x20, 0, 0xffffffffu); // others
    return acl;
}

} // namespace

void TstFaults::ownerAndAttributesAreKept_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("secondName"); // its backup is then a copy, not its own inode
    for (const char *command : {"edit", "convert"}) {
        QTest::addRow("%s, backup by link or move", command) << command << false;
        QTest::addRow("%s, backup copied", command) << command << true;
    }
}

// Run by root over another user's file with a user attribute and an ACL: the new file keeps the
// owner, group, mode and attributes; the backup keeps them too, and the original's modification
// time; and so does the file undo puts back.
void TstFaults::ownerAndAttributesAreKept()
{
    QFETCH(QString, command);
    QFETCH(bool, secondName);
    if (::geteuid() != 0)
        QSKIP("needs root, to give the file another owner");
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    const bool edit = command == QLatin1String("edit");
    const QString name = edit ? QStringLiteral("Lead.h5e") : QStringLiteral("Lead.5xe");
    f.put(name, familyFile(FileKind::Preset, edit ? H5 : X5, 31));
    const QByteArray path = QFile::encodeName(f.path(name));
    QVERIFY(::chown(path.constData(), 12345, 12346) == 0);
    QVERIFY(::chmod(path.constData(), 0640) == 0);
    if (::setxattr(path.constData(), "user.patchmorph.test", "kept", 4, 0) != 0)
        QSKIP("no user attributes on this file system");
    const QByteArray acl = aclWithNamedUser();
    const bool withAcl =
        ::setxattr(path.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0;
    const struct timespec times[2] = {{1600000000, 0}, {1600000000, 123456789}};
    QVERIFY(::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
    if (secondName)
        QVERIFY(::link(path.constData(), QFile::encodeName(f.path(QStringLiteral(".Lead.keep"))).constData()) == 0);
    const Kept before = keptOf(f.path(name));
    QVERIFY(before.attributes.contains("user.patchmorph.test"));
    QCOMPARE(before.attributes.contains("system.posix_acl_access"), withAcl);

    const QStringList args = edit ? QStringList{command, f.dir} + kEditArgs
                                  : QStringList{command, f.dir, QStringLiteral("--to"), QStringLiteral("500")};
    const ChildResult r = runCli(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString live = f.path(QStringLiteral("Lead.h5e"));
    QVERIFY(f.now(QStringLiteral("Lead.h5e")) != f.before.value(name));
    QCOMPARE(keptOf(live), before);
    const QString backup = f.path(QStringLiteral("backup/") + name);
    QCOMPARE(readFile(backup), f.before.value(name));
    QCOMPARE(keptOf(backup), before);
    QCOMPARE(modifiedNsOf(backup), 1600000000123456789LL);

    // Undone by root too: the file put back is still the other user's, attributes and all.
    const ChildResult u = runCli({QStringLiteral("undo"), f.dir});
    QVERIFY2(u.exitCode == 0, qPrintable(u.err));
    QCOMPARE(f.now(name), f.before.value(name));
    QCOMPARE(keptOf(f.path(name)), before);
}

// Run as nobody over root's file that anyone may write: a new file would be nobody's, so the file
// is reported and left as it is, and still root's.
void TstFaults::ownerThatCannotBeKeptIsReported()
{
    if (!m_asNobody || ::geteuid() != 0)
        QSKIP("needs root, to run the CLI as nobody on root's files");
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    f.put(QStringLiteral("Lead.h5e"), familyFile(FileKind::Preset, H5, 32));
    openToEveryone(f.dir);
    ChildOptions o;
    o.asNobody = true;
    const ChildResult r = runCli(QStringList{QStringLiteral("edit"), f.dir} + kEditArgs, o);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(stderrReports(r, f.path(QStringLiteral("Lead.h5e")),
                           QStringLiteral("cannot keep its owner and group (0:0): Operation not permitted")),
             qPrintable(r.err));
    QCOMPARE(f.now(QStringLiteral("Lead.h5e")), f.before.value(QStringLiteral("Lead.h5e")));
    QCOMPARE(keptOf(f.path(QStringLiteral("Lead.h5e"))).owner, uid_t(0));
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("backup/Lead.h5e"))));
}

// A write that fails part of the way through the file, as on a full disk: RLIMIT_FSIZE in the
// child with SIGXFSZ ignored, so write() fails with EFBIG once the file reaches the limit.
void TstFaults::writeFailsPartWay_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("backups");
    QTest::addColumn<QStringList>("failing"); // the files that cannot be written
    const QStringList all{"All.h5b", "List.h5s", "P0.h5e", "P1.h5e", "P2.h5e"};
    // 1 MB: presets and setlists fit, the bundle (2118120 bytes) does not.
    QTest::newRow("bundle too large, with backups") << qint64(1000000) << true << QStringList{"All.h5b"};
    QTest::newRow("bundle too large, --no-backup") << qint64(1000000) << false << QStringList{"All.h5b"};
    // 3000 bytes: every file stops part-way through its first record.
    QTest::newRow("every file, with backups") << qint64(3000) << true << all;
    QTest::newRow("every file, --no-backup") << qint64(3000) << false << all;
}

void TstFaults::writeFailsPartWay()
{
    QFETCH(qint64, limit);
    QFETCH(bool, backups);
    QFETCH(QStringList, failing);
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    fillForEdit(f);
    QStringList args = QStringList{QStringLiteral("edit"), f.dir} + kEditArgs;
    if (!backups)
        args << QStringLiteral("--no-backup");
    ChildOptions o;
    o.fileSizeLimit = limit;
    const ChildResult r = runCli(args, o);

    QCOMPARE(r.exitCode, 1);
    for (auto it = f.before.cbegin(); it != f.before.cend(); ++it) {
        if (failing.contains(it.key())) {
            QVERIFY2(stderrReports(r, f.path(it.key()), QStringLiteral("File too large")), qPrintable(r.err));
            QCOMPARE(f.now(it.key()), it.value());
        } else {
            QVERIFY2(isEdited(f.now(it.key()), f.kindOf(it.key())), qPrintable(it.key()));
        }
        // A copy in backup/ is whole, and there is none of a file that was not changed.
        const QString copy = f.dir + QStringLiteral("/backup/") + it.key();
        if (QFileInfo::exists(copy))
            QCOMPARE(readFile(copy), it.value());
        QCOMPARE(QFileInfo::exists(copy), backups && !failing.contains(it.key()));
    }
    QCOMPARE(leftovers(f.dir), QStringList());
}

// Between discovery and its turn a file is removed or replaced. The Run reads what the path holds
// when its turn comes: a new regular file is handled as any other, anything else is reported and
// left as it is. 100 presets: the first range of files (at most 64) is read before the first
// progress call, so the 91st has not been read yet.
void TstFaults::fileChangesBeforeItsTurn_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason"); // empty: handled like the others
    QTest::newRow("removed") << "remove" << "No such file or directory";
    QTest::newRow("replaced by other bytes") << "rewrite" << "";
    QTest::newRow("replaced by a link to a file outside") << "link" << "symbolic link";
    QTest::newRow("replaced by a directory") << "directory" << "not a regular file";
}

void TstFaults::fileChangesBeforeItsTurn()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    QTemporaryDir tmp;
    QTemporaryDir outside;
    Files f{tmp.path(), {}};
    for (int i = 0; i < 100; ++i)
        f.put(QStringLiteral("P%1.h5e").arg(i, 2, 10, QLatin1Char('0')),
              familyFile(FileKind::Preset, H5, std::uint32_t(400 + i)));
    const QString victim = QStringLiteral("P90.h5e");
    const QByteArray outsideBytes = familyFile(FileKind::Preset, H5, 999);
    const QString outsidePath = outside.filePath(QStringLiteral("Mine.h5e"));
    writeFile(outsidePath, outsideBytes);
    const QByteArray newBytes = familyFile(FileKind::Preset, H5, 777);

    bool acted = false;
    pm::RunOptions o;
    o.progress = [&](int, int) {
        if (acted)
            return;
        acted = true;
        const QString p = f.path(victim);
        QFile::remove(p);
        if (change == QLatin1String("rewrite"))
            writeFile(p, newBytes);
        else if (change == QLatin1String("link"))
            QFile::link(outsidePath, p);
        else if (change == QLatin1String("directory"))
            QDir().mkdir(p);
    };
    pm::RunState state;
    const pm::RunReport r = pm::runTab(pm::DeviceVariant::Hd500, editSelections(false), f.dir, state, o);

    QVERIFY(acted);
    QCOMPARE(r.tally.edited.value_or(0), reason.isEmpty() ? 100 : 99); // the victim counts only when edited
    if (reason.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
        QVERIFY(isEdited(f.now(victim), FileKind::Preset));
        QCOMPARE(f.now(victim).mid(4000, 100), newBytes.mid(4000, 100)); // its new bytes, edited
    } else {
        QCOMPARE(r.failures.size(), 1);
        QVERIFY2(reportHas(r, f.path(victim), reason), qPrintable(fx::failureLines(r)));
    }
    for (auto it = f.before.cbegin(); it != f.before.cend(); ++it) {
        if (it.key() != victim)
            QVERIFY2(isEdited(f.now(it.key()), FileKind::Preset), qPrintable(it.key()));
    }
    QCOMPARE(readFile(outsidePath), outsideBytes);
    if (change == QLatin1String("link"))
        QVERIFY(QFileInfo(f.path(victim)).isSymLink());
    if (change == QLatin1String("directory"))
        QVERIFY(QFileInfo(f.path(victim)).isDir());
    QCOMPARE(leftovers(f.dir), QStringList());
}

// After a file was read and its new contents prepared, but before the batch is put in place, the
// user changes it. The Run must not put its result over the user's newer file, nor remove a
// converted file's source that is no longer the file it converted.
void TstFaults::fileChangesAfterItWasRead_data()
{
    QTest::addColumn<bool>("convert");
    QTest::addColumn<QString>("change");
    QTest::newRow("edited file rewritten") << false << "rewrite";
    QTest::newRow("edited file removed") << false << "remove";
    QTest::newRow("edited file replaced by a link") << false << "link";
    QTest::newRow("converted file rewritten") << true << "rewrite";
}

void TstFaults::fileChangesAfterItWasRead()
{
    QFETCH(bool, convert);
    QFETCH(QString, change);
    QTemporaryDir tmp;
    QTemporaryDir outside;
    Files f{tmp.path(), {}};
    const DeviceVariant model = convert ? X5 : H5;
    for (int i = 0; i < 40; ++i)
        f.put(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')) + extensionOf(model, FileKind::Preset),
              familyFile(FileKind::Preset, model, std::uint32_t(500 + i)));
    // The 3rd file: read in the first range, before the first progress call.
    const QString victim = QStringLiteral("P02") + extensionOf(model, FileKind::Preset);
    const QByteArray newBytes = familyFile(FileKind::Preset, model, 888);
    const QString outsidePath = outside.filePath(QStringLiteral("Mine.h5e"));
    writeFile(outsidePath, newBytes);

    bool acted = false;
    pm::RunOptions o;
    o.progress = [&](int, int) {
        if (acted)
            return;
        acted = true;
        const QString p = f.path(victim);
        if (change == QLatin1String("rewrite")) {
            // Another program saves the file: a new file under the same name.
            writeFile(p + QStringLiteral(".new"), newBytes);
            ::rename(QFile::encodeName(p + QStringLiteral(".new")).constData(), QFile::encodeName(p).constData());
        } else {
            QFile::remove(p);
            if (change == QLatin1String("link"))
                QFile::link(outsidePath, p);
        }
    };
    pm::RunState state;
    const pm::Selections s = convert ? convertSelections() : editSelections(true);
    const pm::RunReport r = pm::runTab(pm::DeviceVariant::Hd500, s, f.dir, state, o);

    QVERIFY(acted);
    QCOMPARE(r.failures.size(), 1);
    QVERIFY2(reportHas(r, f.path(victim), QStringLiteral("since it was read")), qPrintable(fx::failureLines(r)));
    if (change == QLatin1String("rewrite"))
        QCOMPARE(f.now(victim), newBytes);
    else if (change == QLatin1String("remove"))
        QVERIFY(!QFileInfo::exists(f.path(victim)));
    else
        QVERIFY(QFileInfo(f.path(victim)).isSymLink());
    QCOMPARE(readFile(outsidePath), newBytes);
    // Its backup is the file itself, linked into backup/ only when it is still the file that was
    // read: a file changed since gets none (nothing of it is changed).
    if (convert)
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("P02.h5e"))));
    QVERIFY(!QFileInfo::exists(f.dir + QStringLiteral("/backup/") + victim));
    for (auto it = f.before.cbegin(); it != f.before.cend(); ++it) {
        if (it.key() == victim)
            continue;
        const QString done = convert ? QString(it.key()).replace(QStringLiteral(".5xe"), QStringLiteral(".h5e")) : it.key();
        QVERIFY2(convert ? isHd500(f.now(done), FileKind::Preset) : isEdited(f.now(done), FileKind::Preset), qPrintable(done));
    }
    QCOMPARE(leftovers(f.dir), QStringList());
}

// A converted file's new name is taken by another program while the Run goes on: before the file
// was read (its turn finds the name taken) or after (putting it in place finds it taken).
void TstFaults::newNameTakenDuringTheRun_data()
{
    QTest::addColumn<QString>("victim");
    QTest::newRow("after the file was read") << "P02";
    QTest::newRow("before its turn") << "P90"; // after the first range a Run reads
}

void TstFaults::newNameTakenDuringTheRun()
{
    QFETCH(QString, victim);
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    for (int i = 0; i < 100; ++i)
        f.put(QStringLiteral("P%1.5xe").arg(i, 2, 10, QLatin1Char('0')),
              familyFile(FileKind::Preset, X5, std::uint32_t(600 + i)));
    const QByteArray theirs("a file another program saved under the name");
    bool acted = false;
    pm::RunOptions o;
    o.progress = [&](int, int) {
        if (!acted)
            writeFile(f.path(victim + QStringLiteral(".h5e")), theirs);
        acted = true;
    };
    pm::RunState state;
    const pm::RunReport r = pm::runTab(pm::DeviceVariant::Hd500, convertSelections(), f.dir, state, o);

    QCOMPARE(r.failures.size(), 1);
    QVERIFY2(reportHas(r, f.path(victim + QStringLiteral(".5xe")), QStringLiteral("name taken")), qPrintable(fx::failureLines(r)));
    QCOMPARE(f.now(victim + QStringLiteral(".5xe")), f.before.value(victim + QStringLiteral(".5xe")));
    QCOMPARE(readFile(f.path(victim + QStringLiteral(".h5e"))), theirs);
    QCOMPARE(r.tally.converted.value_or(0), 99);
    QCOMPARE(QDir(f.dir).entryList({QStringLiteral("*.h5e")}, QDir::Files).size(), 100);
    QCOMPARE(QDir(f.dir).entryList({QStringLiteral("*.5xe")}, QDir::Files), QStringList{victim + QStringLiteral(".5xe")});
    QCOMPARE(leftovers(f.dir), QStringList());
}

// A translation's output name is free when the Run looks, and another program saves a file there
// before the output is put in place: that file has no backup copy, so it is not replaced.
void TstFaults::translationOutputAppearsDuringTheRun()
{
    QTemporaryDir tmp;
    Files f{tmp.path(), {}};
    for (int i = 0; i < 40; ++i) {
        QByteArray compact(200, '\0');
        compact.replace(0, 4, "H3EP");
        compact[57] = char(0x80);
        compact[59] = char(i % 30);
        f.put(QStringLiteral("T%1.h3e").arg(i, 2, 10, QLatin1Char('0')), compact);
    }
    const QByteArray theirs("a preset another program saved under the name");
    bool acted = false;
    pm::RunOptions o;
    o.progress = [&](int, int) {
        if (!acted)
            writeFile(f.path(QStringLiteral("T02.h5e")), theirs);
        acted = true;
    };
    pm::Selections s;
    s.tab(pm::DeviceVariant::Hd500).translate = true;
    pm::RunState state;
    const pm::RunReport r = pm::runTab(pm::DeviceVariant::Hd500, s, f.dir, state, o);

    QVERIFY(acted);
    QCOMPARE(r.failures.size(), 1);
    QVERIFY2(reportHas(r, f.path(QStringLiteral("T02.h5e")), QStringLiteral("name taken")), qPrintable(fx::failureLines(r)));
    QCOMPARE(readFile(f.path(QStringLiteral("T02.h5e"))), theirs);
    QCOMPARE(QDir(f.dir).entryList({QStringLiteral("*.h5e")}, QDir::Files).size(), 40);
    QCOMPARE(leftovers(f.dir), QStringList());
}

QTEST_GUILESS_MAIN(TstFaults)
#include "tst_faults.moc"
