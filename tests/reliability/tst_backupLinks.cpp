// SPDX-License-Identifier: GPL-3.0-or-later
// Backups without copying: where backup/ is on the file's file system the backup is the file
// itself (its old inode, linked or moved into backup/), holding exactly the old bytes; where no
// link can be made (another file system, a file at its link limit) it is a copy. Either way no
// backup is left a second name of a live file, and Runs of any size go in bounded batches.

#include "fixtures.h"
#include "fs/fileAccess.h"
#include "reportText.h"
#include "run/commit.h"
#include "run/directoryView.h"
#include "run/execute.h"
#include "run/runSteps.h"
#include "translate/translate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace pm;

namespace {

struct Inode {
    dev_t device = 0;
    ino_t number = 0;
    bool operator==(const Inode &) const = default;
};

std::optional<Inode> inodeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Inode{st.st_dev, st.st_ino};
}

RunPlan editPresets(bool backup)
{
    RunPlan plan;
    plan.target = DeviceVariant::Hd500;
    plan.editKinds = {true, false, false};
    plan.edit.mic1 = std::uint8_t(6);
    if (backup)
        plan.backup.edited = {true, true, true};
    return plan;
}

RunPlan convertPresets(bool backup)
{
    RunPlan plan;
    plan.target = DeviceVariant::Hd500;
    plan.conversions = {Conversion{DeviceVariant::Hd500X, {true, true, true}}};
    if (backup)
        plan.backup.converted = {true, true, true};
    return plan;
}

// Every regular file of `dir` (not below it) by inode.
QHash<QString, Inode> inodesIn(const QString &dir)
{
    QHash<QString, Inode> inodes;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        inodes.insert(name, *inodeOf(dir + QLatin1Char('/') + name));
    return inodes;
}

// No backup is another name of a file in the directory.
QString sharedInodes(const QString &dir)
{
    const QHash<QString, Inode> live = inodesIn(dir);
    const QHash<QString, Inode> backups = inodesIn(dir + QStringLiteral("/backup"));
    QStringList shared;
    for (auto b = backups.cbegin(); b != backups.cend(); ++b) {
        for (auto l = live.cbegin(); l != live.cend(); ++l) {
            if (*b == *l)
                shared << QStringLiteral("backup/%1 is %2").arg(b.key(), l.key());
        }
    }
    return shared.join(QStringLiteral(", "));
}

// The rows of a test run once as an edit and once as a conversion.
void editAndConvertRows()
{
    QTest::addColumn<bool>("convert");
    QTest::newRow("edit") << false;
    QTest::newRow("convert") << true;
}

} // namespace

class TestBackupLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupIsTheOldFile_data();
    void backupIsTheOldFile();
    void copiedWhereNoLinkCanBeMade();
    void copiedOnAnotherFileSystem();
    void fileOnlyBackedUpIsCopied();
    void backupOfAFileNotReplacedGetsItsOwnBytes();
    void largeRunGoesInBatches();
    void nameGivenByTheBatchBeingPlaced();
    void outputGivenByTheBatchBeingPlaced();
    void filesReplacedWithoutBackupAreLetGo_data();
    void filesReplacedWithoutBackupAreLetGo();
    void fileWithAnotherNameIsCopied_data();
    void fileWithAnotherNameIsCopied();
    void copiedIntoABindMount_data();
    void copiedIntoABindMount();
};

// Edit: the old inode is linked into backup/ and the new contents take the name; convert: the old
// name itself moves into backup/. A second Run keeps the first backup under its number.
void TestBackupLinks::backupIsTheOldFile_data()
{
    editAndConvertRows();
}

void TestBackupLinks::backupIsTheOldFile()
{
    QFETCH(bool, convert);
    QTemporaryDir tmp;
    const DeviceVariant model = convert ? DeviceVariant::Hd500X : DeviceVariant::Hd500;
    const QString name = QStringLiteral("Lead") + fx::extensionOf(model, FileKind::Preset);
    const QString path = tmp.filePath(name);
    const QByteArray old = fx::familyFile(FileKind::Preset, model, 11);
    fx::writeFile(path, old);
    const Inode before = *inodeOf(path);

    const RunReport r = execute(convert ? convertPresets(true) : editPresets(true), tmp.path());
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    const QString backup = tmp.filePath(QStringLiteral("backup/") + name);
    QCOMPARE(fx::readFile(backup), old);
    QCOMPARE(inodeOf(backup), std::optional<Inode>(before)); // no byte was copied
    const QString live = convert ? tmp.filePath(QStringLiteral("Lead.h5e")) : path;
    QVERIFY(fx::hasIdentity(fx::readFile(live), FileKind::Preset, DeviceVariant::Hd500));
    QVERIFY(fx::readFile(live) != old);
    QCOMPARE(sharedInodes(tmp.path()), QString());
    if (convert)
        QVERIFY(!QFile::exists(path));

    // The next edit of the file keeps this backup as NAME.~1~ and links the file as it is now.
    const QString edited = convert ? tmp.filePath(QStringLiteral("Lead.h5e")) : path;
    const QByteArray beforeSecond = fx::readFile(edited);
    RunPlan again = editPresets(true);
    again.edit.mic1 = std::uint8_t(2);
    const RunReport second = execute(again, tmp.path());
    QVERIFY2(second.ok(), qPrintable(fx::failureLines(second)));
    if (!convert) {
        QCOMPARE(fx::readFile(backup + QStringLiteral(".~1~")), old);
        QCOMPARE(fx::readFile(backup), beforeSecond);
    } else {
        QCOMPARE(fx::readFile(tmp.filePath(QStringLiteral("backup/Lead.h5e"))), beforeSecond);
    }
    QCOMPARE(sharedInodes(tmp.path()), QString());
}

// A file at its file system's link limit cannot be linked into backup/: it is copied instead, and
// the copy is a file of its own.
void TestBackupLinks::copiedWhereNoLinkCanBeMade()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Full.h5e"));
    const QByteArray old = fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 12);
    fx::writeFile(path, old);
    // Other names of the file, where no discovery looks, until link(2) refuses one more.
    QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral(".names")));
    const QByteArray from = QFile::encodeName(path);
    bool full = false;
    for (int i = 0; i < 200000 && !full; ++i) {
        const QByteArray to = QFile::encodeName(tmp.filePath(QStringLiteral(".names/%1").arg(i)));
        if (::link(from.constData(), to.constData()) != 0) {
            if (errno != EMLINK)
                QSKIP(qPrintable(QStringLiteral("link(2) fails here with %1").arg(errno)));
            full = true;
        }
    }
    if (!full)
        QSKIP("this file system has no link limit within reach");

    const RunReport r = execute(editPresets(true), tmp.path());
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    const QString backup = tmp.filePath(QStringLiteral("backup/Full.h5e"));
    QCOMPARE(fx::readFile(backup), old);
    QVERIFY(inodeOf(backup) != inodeOf(path));
    QVERIFY(inodeOf(backup) != inodeOf(tmp.filePath(QStringLiteral(".names/0")))); // not the old inode
    QVERIFY(fx::readFile(path) != old);
    QCOMPARE(r.tally.edited, std::optional<int>(1));
}

// backup/ a mount of another file system: the command line copies, and says so nowhere, as there is
// nothing to say. Needs a mount namespace (root); skipped where there is none.
void TestBackupLinks::copiedOnAnotherFileSystem()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("Lead.h5e"));
    const QByteArray old = fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 13);
    fx::writeFile(path, old);
    const QString backupDir = tmp.filePath(QStringLiteral("backup"));
    QVERIFY(QDir().mkpath(backupDir));
    // The backup directory is a fresh tmpfs inside this process's own mount namespace; the listing
    // of it is printed from inside, where the mount is seen.
    QProcess p;
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs tmpfs \"$1\" || exit 99; \"$2\" edit \"$3\" --model 500 --kinds preset --mic1 \"$4\" || exit $?; "
                            "stat -f -c %T \"$1\"; cat \"$1/Lead.h5e\" | od -An -tx1 -v | tr -d ' \\n'"),
             QStringLiteral("sh"), backupDir, QStringLiteral(PATCHMORPH_CLI_PATH), tmp.path(),
             QStringLiteral("409 Dynamic")});
    QVERIFY(p.waitForFinished(60000));
    if (p.exitCode() == 99 || (p.exitCode() != 0 && p.readAllStandardError().contains("unshare")))
        QSKIP("no mount namespace here");
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.at(lines.size() - 2), QByteArray("tmpfs"));
    QCOMPARE(QByteArray::fromHex(lines.last()), old); // the copy on the other file system
    QVERIFY(fx::readFile(path) != old);
    // Outside the namespace backup/ is the empty directory it was.
    QCOMPARE(QDir(backupDir).entryList(QDir::Files), QStringList());
}

// A file only copied (its kind has a backup ticked but is not edited) stays live under its name:
// its backup is a copy, never a second name of it.
void TestBackupLinks::fileOnlyBackedUpIsCopied()
{
    QTemporaryDir tmp;
    const QString preset = tmp.filePath(QStringLiteral("Lead.h5e"));
    const QString setlist = tmp.filePath(QStringLiteral("Gig.h5s"));
    fx::writeFile(preset, fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 14));
    const QByteArray list = fx::familyFile(FileKind::Setlist, DeviceVariant::Hd500, 15);
    fx::writeFile(setlist, list);
    const RunReport r = execute(editPresets(true), tmp.path());
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(fx::readFile(tmp.filePath(QStringLiteral("backup/Gig.h5s"))), list);
    QCOMPARE(fx::readFile(setlist), list);
    QCOMPARE(sharedInodes(tmp.path()), QString());
}

// The backup is linked, then the file cannot be replaced after all: the backup must not stay a
// second name of the live file, which the user may yet change in place.
void TestBackupLinks::backupOfAFileNotReplacedGetsItsOwnBytes()
{
    QTemporaryDir tmp;
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/patchmorph-XXXXXX"));
    if (!elsewhere.isValid() || fs::deviceOf(elsewhere.path()) == fs::deviceOf(tmp.path()))
        QSKIP("needs a second file system (/dev/shm)");
    const QString path = tmp.filePath(QStringLiteral("Lead.h5e"));
    const QByteArray old = fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 16);
    fx::writeFile(path, old);

    const std::unique_ptr<DirectoryView> view = realDirectory(tmp.path());
    QVERIFY(fs::ensureDirectory(view->backupDirectory()));
    view->holdBackupDirectory();
    const Result<fs::FileContents> in = view->read(path);
    QVERIFY(in);
    StagedChange s;
    s.change.subject = path;
    s.change.owner = path;
    s.change.target = path;
    s.change.subjectAsRead = in->stamp;
    s.change.backupName = QStringLiteral("Lead.h5e");
    s.backupByLink = true;
    // The new contents staged on another file system: putting them in place fails (EXDEV) once the
    // backup link is made.
    Result<fs::StagedFile> staged = fs::StagedFile::write(elsewhere.filePath(QStringLiteral("Lead.h5e")), "new",
                                                          std::nullopt);
    QVERIFY(staged);
    s.target = std::move(*staged);
    std::vector<StagedChange> batch;
    batch.push_back(std::move(s));
    const BatchOutcome outcome = commitBatch(std::move(batch), *view);

    QCOMPARE(outcome.changes.size(), std::size_t(1));
    QCOMPARE(outcome.changes.front().failures.size(), 1);
    QCOMPARE(outcome.changes.front().failures.first().path, path);
    QVERIFY(!outcome.changes.front().placed());
    QCOMPARE(fx::readFile(path), old);
    const QString backup = tmp.filePath(QStringLiteral("backup/Lead.h5e"));
    QCOMPARE(fx::readFile(backup), old);
    QVERIFY(inodeOf(backup) != inodeOf(path));
    QCOMPARE(QDir(tmp.filePath(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Lead.h5e")});
}

// More files than one batch holds: every one is edited, backed up and in the journal, and a Run
// cancelled part way has put whole batches in place and left the rest as they were.
void TestBackupLinks::largeRunGoesInBatches()
{
    QTemporaryDir tmp;
    const int batch = int(StepContext::batchChanges());
    const int kFiles = 2 * batch + 200;
    QHash<QString, QByteArray> before;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("P%1.5xe").arg(i, 4, 10, QLatin1Char('0'));
        before.insert(name, fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, std::uint32_t(100 + i)));
        fx::writeFile(tmp.filePath(name), before.value(name));
    }
    RunOptions options;
    int seen = 0;
    options.progress = [&seen](int done, int) { seen = done; };
    options.cancelRequested = [&seen, batch] { return seen >= batch + 100; };
    options.keepFileLists = false;
    const RunReport r = execute(convertPresets(true), tmp.path(), options);
    QVERIFY(r.cancelled);
    QVERIFY2(r.filesDone > 0 && r.filesDone < kFiles, qPrintable(QString::number(r.filesDone)));
    QCOMPARE(r.written, QStringList()); // no file lists were asked for
    int converted = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString converted_ = tmp.filePath(it.key().chopped(3) + QStringLiteral("h5e"));
        if (QFile::exists(tmp.filePath(it.key()))) {
            QCOMPARE(fx::readFile(tmp.filePath(it.key())), it.value());
            QVERIFY(!QFile::exists(converted_));
        } else {
            ++converted;
            QCOMPARE(fx::readFile(tmp.filePath(QStringLiteral("backup/") + it.key())), it.value());
            QVERIFY(fx::hasIdentity(fx::readFile(converted_), FileKind::Preset, DeviceVariant::Hd500));
        }
    }
    QCOMPARE(converted, r.filesDone);
    QCOMPARE(r.statusText, QStringLiteral("Cancelled: %1 files done; the others are unchanged.").arg(converted));

    // The rest, to the end: its journal covers every file it converted, once.
    const RunReport rest = execute(convertPresets(true), tmp.path());
    QVERIFY2(rest.ok(), qPrintable(fx::failureLines(rest)));
    QCOMPARE(rest.tally.converted, std::optional<int>(kFiles - converted));
    QCOMPARE(rest.journal.size(), qsizetype(kFiles - converted));
    QCOMPARE(QDir(tmp.filePath(QStringLiteral("backup"))).entryList(QDir::Files).size(), kFiles);
    QCOMPARE(sharedInodes(tmp.path()), QString());
}

// The first file after a full batch is prepared while that batch is put in place, and so cannot
// see the name its last file was given: "Q.5xe" converts to the "Q.h5e" that "Q.5XE", the last
// file of the batch, takes. It must come out as if prepared after the batch: name taken, left as
// it was (and copied into backup/, as a file left unchanged whose kind is backed up is).
void TestBackupLinks::nameGivenByTheBatchBeingPlaced()
{
    QTemporaryDir tmp;
    const int batch = int(StepContext::batchChanges());
    for (int i = 0; i < batch - 1; ++i)
        fx::writeFile(tmp.filePath(QStringLiteral("A%1.5xe").arg(i, 5, 10, QLatin1Char('0'))),
                      fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, std::uint32_t(i)));
    const QByteArray upper = fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, 1001);
    const QByteArray lower = fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, 1002);
    fx::writeFile(tmp.filePath(QStringLiteral("Q.5XE")), upper); // the batch's last file
    fx::writeFile(tmp.filePath(QStringLiteral("Q.5xe")), lower); // the next batch's first
    for (int i = 0; i < 70; ++i)
        fx::writeFile(tmp.filePath(QStringLiteral("Z%1.5xe").arg(i)),
                      fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, std::uint32_t(2000 + i)));

    const RunReport r = execute(convertPresets(true), tmp.path());
    const QString taken = tmp.filePath(QStringLiteral("Q.h5e"));
    QCOMPARE(fx::failureLines(r), tmp.filePath(QStringLiteral("Q.5xe")) + QStringLiteral(": name taken: ") + taken +
                                      QStringLiteral(", left unchanged"));
    QCOMPARE(r.tally.converted, std::optional<int>(batch - 1 + 1 + 70));
    QCOMPARE(fx::readFile(tmp.filePath(QStringLiteral("Q.5xe"))), lower);
    QCOMPARE(fx::readFile(tmp.filePath(QStringLiteral("backup/Q.5XE"))), upper);
    QCOMPARE(fx::readFile(tmp.filePath(QStringLiteral("backup/Q.5xe"))), lower);
    QVERIFY(fx::hasIdentity(fx::readFile(taken), FileKind::Preset, DeviceVariant::Hd500));
    QVERIFY(fx::readFile(taken) != fx::readFile(tmp.filePath(QStringLiteral("backup/Q.5xe"))));
}

// The same for translation outputs, which a batch holds twice as many of and the next batch takes
// in while the one before is still being put in place: "Q.h5e" would write the "Q00000.h3e" that
// "Q.H5E", the last source of the first batch, writes. It must wait for that batch's names and
// come out as already translated, while every other output goes on into the next batch.
void TestBackupLinks::outputGivenByTheBatchBeingPlaced()
{
    QTemporaryDir tmp;
    const int batch = 2 * int(StepContext::batchChanges()); // one output a source, no copies
    for (int i = 0; i < batch - 1; ++i)
        fx::writeFile(tmp.filePath(QStringLiteral("A%1.h5e").arg(i, 5, 10, QLatin1Char('0'))),
                      fx::presetWithoutEffects(DeviceVariant::Hd500, std::uint32_t(i), false));
    const QByteArray upper = fx::presetWithoutEffects(DeviceVariant::Hd500, 1001, false);
    fx::writeFile(tmp.filePath(QStringLiteral("Q.H5E")), upper); // the batch's last source
    fx::writeFile(tmp.filePath(QStringLiteral("Q.h5e")), fx::presetWithoutEffects(DeviceVariant::Hd500, 1002, false));
    for (int i = 0; i < 70; ++i)
        fx::writeFile(tmp.filePath(QStringLiteral("Z%1.h5e").arg(i)),
                      fx::presetWithoutEffects(DeviceVariant::Hd500, std::uint32_t(2000 + i), false));

    RunPlan plan;
    plan.translateToHd300 = true;
    const RunReport r = execute(plan, tmp.path());
    QCOMPARE(fx::failureLines(r), tmp.filePath(QStringLiteral("Q.h5e")) +
                                      QStringLiteral(": Q00000.h3e is already the translation of Q.H5E, not written"));
    QCOMPARE(r.tally.translated, std::optional<int>(batch - 1 + 1 + 70));
    const QStringList outputs = QDir(tmp.path()).entryList({QStringLiteral("*.h3e")}, QDir::Files);
    QCOMPARE(outputs.size(), batch + 70);
    const QString q = tmp.filePath(QStringLiteral("Q00000.h3e"));
    const auto fromUpper = translate::translateToCompact(upper, translate::CompactVariant::Hd300);
    QCOMPARE(fromUpper.size(), std::size_t(1));
    QCOMPARE(fx::readFile(q), fromUpper.front().bytes);
}

// What the process holds open in `dir` (a file replaced or removed but still held shows as
// "NAME (deleted)").
QStringList descriptorsInto(const QString &dir)
{
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(dir + QLatin1Char('/')))
            held << target;
    }
    return held;
}

void TestBackupLinks::filesReplacedWithoutBackupAreLetGo_data()
{
    editAndConvertRows();
}

// A file replaced or removed with no backup is held open until its blocks can be freed off the
// Run's path; once the Run has returned, none is held any more (a window that runs for days must
// not keep the space of every file it replaced).
void TestBackupLinks::filesReplacedWithoutBackupAreLetGo()
{
    QFETCH(bool, convert);
    QTemporaryDir tmp;
    const DeviceVariant model = convert ? DeviceVariant::Hd500X : DeviceVariant::Hd500;
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        fx::writeFile(tmp.filePath(QStringLiteral("P%1").arg(i) + fx::extensionOf(model, FileKind::Preset)),
                      fx::familyFile(FileKind::Preset, model, std::uint32_t(i)));
    const RunReport r = execute(convert ? convertPresets(false) : editPresets(false), tmp.path());
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    // A file that held the edit's values already is up to date, not replaced.
    QCOMPARE(convert ? *r.tally.converted : *r.tally.edited + r.tally.upToDate, kFiles);
    QCOMPARE(descriptorsInto(tmp.path()), QStringList());
    QVERIFY(!QDir(tmp.filePath(QStringLiteral("backup"))).exists());
}

void TestBackupLinks::fileWithAnotherNameIsCopied_data()
{
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("outside");
    QTest::newRow("edit, a second name outside the directory") << false << true;
    QTest::newRow("edit, a second name inside it, found by no filter") << false << false;
    QTest::newRow("convert, a second name outside the directory") << true << true;
    QTest::newRow("convert, a second name inside it, found by no filter") << true << false;
}

// A file with another name is saved in place through that name after the Run: its backup must
// still hold the bytes the Run read, so it is a copy, never the file's inode.
void TestBackupLinks::fileWithAnotherNameIsCopied()
{
    QFETCH(bool, convert);
    QFETCH(bool, outside);
    QTemporaryDir tmp;
    QTemporaryDir elsewhere;
    const DeviceVariant model = convert ? DeviceVariant::Hd500X : DeviceVariant::Hd500;
    const QString name = QStringLiteral("Lead") + fx::extensionOf(model, FileKind::Preset);
    const QString path = tmp.filePath(name);
    const QByteArray old = fx::familyFile(FileKind::Preset, model, 17);
    fx::writeFile(path, old);
    const QString other = outside ? elsewhere.filePath(name) : path + QStringLiteral(".keep");
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0);

    const RunReport r = execute(convert ? convertPresets(true) : editPresets(true), tmp.path());
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    const QString backup = tmp.filePath(QStringLiteral("backup/") + name);
    QCOMPARE(fx::readFile(backup), old);
    QCOMPARE(fx::readFile(other), old); // the other name is the user's file, untouched
    QVERIFY(inodeOf(backup) != inodeOf(other));

    // Saved in place through the other name, as an editor that writes over its file does.
    QFile save(other);
    QVERIFY(save.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(save.write(QByteArray(old.size(), 'x')) == old.size());
    save.close();
    QCOMPARE(fx::readFile(backup), old);
    QCOMPARE(sharedInodes(tmp.path()), QString());
}

void TestBackupLinks::copiedIntoABindMount_data()
{
    editAndConvertRows();
}

// backup/ a bind mount of a directory of the same file system: the device numbers agree, yet no
// link or rename crosses the mount (EXDEV). The backup is then a copy, for a conversion as for an
// edit, and the file is changed. Needs a mount namespace (root); skipped where there is none.
void TestBackupLinks::copiedIntoABindMount()
{
    QFETCH(bool, convert);
    QTemporaryDir tmp;
    const DeviceVariant model = convert ? DeviceVariant::Hd500X : DeviceVariant::Hd500;
    const QString name = QStringLiteral("Lead") + fx::extensionOf(model, FileKind::Preset);
    const QString path = tmp.filePath(name);
    const QByteArray old = fx::familyFile(FileKind::Preset, model, 18);
    fx::writeFile(path, old);
    const QString mounted = tmp.filePath(QStringLiteral(".mounted"));
    const QString backupDir = tmp.filePath(QStringLiteral("backup"));
    QVERIFY(QDir().mkpath(mounted) && QDir().mkpath(backupDir));
    const QStringList command = convert ? QStringList{QStringLiteral("convert"), tmp.path(),
                                                      QStringLiteral("--to"),    QStringLiteral("500"),
                                                      QStringLiteral("--from"),  QStringLiteral("500x"),
                                                      QStringLiteral("--kinds"), QStringLiteral("preset")}
                                        : QStringList{QStringLiteral("edit"),    tmp.path(),
                                                      QStringLiteral("--model"), QStringLiteral("500"),
                                                      QStringLiteral("--kinds"), QStringLiteral("preset"),
                                                      QStringLiteral("--mic1"),  QStringLiteral("409 Dynamic")};
    QProcess p;
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("mount --bind \"$1\" \"$2\" || exit 99; shift 2; exec \"$@\""),
                        QStringLiteral("sh"), mounted, backupDir, QStringLiteral(PATCHMORPH_CLI_PATH)} +
                command);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    if (p.exitCode() == 99 || (p.exitCode() != 0 && err.contains("unshare")))
        QSKIP("no mount namespace here");
    QVERIFY2(p.exitCode() == 0, err.constData());
    // Outside the namespace the copy is where the mount put it.
    QCOMPARE(fx::readFile(mounted + QLatin1Char('/') + name), old);
    QCOMPARE(QDir(backupDir).entryList(QDir::Files), QStringList());
    const QString live = convert ? tmp.filePath(QStringLiteral("Lead.h5e")) : path;
    QVERIFY(fx::hasIdentity(fx::readFile(live), FileKind::Preset, DeviceVariant::Hd500));
    QCOMPARE(QFile::exists(path), !convert);
    QVERIFY(inodeOf(mounted + QLatin1Char('/') + name) != inodeOf(live));
}

QTEST_GUILESS_MAIN(TestBackupLinks)
#include "tst_backupLinks.moc"
