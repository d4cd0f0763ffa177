// SPDX-License-Identifier: GPL-3.0-or-later
// The directory transaction: what a dry run shows later steps, what a batch settles between the
// files of one step, and that nothing staged is left behind when a batch is dropped.

#include "fixtures.h"
#include "fs/fileNames.h"
#include "run/directoryTransaction.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace pm;

namespace {

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name | QDir::IgnoreCase);
}

Transform appending(const char *text)
{
    return [text](QByteArray bytes) { return bytes + text; };
}

// The change of a step that writes `transform` of `source` to `target` (the new name of a
// conversion when `rename` is set, otherwise a file replaced in place or a new output).
FileChange changeTo(const DirectoryTransaction &tx, const QString &source, const QString &target,
                    const Transform &transform, bool rename)
{
    const Result<fs::FileContents> in = tx.read(source);
    FileChange c;
    c.subject = source;
    c.target = target;
    c.bytes = transform(in ? in->bytes : QByteArray());
    c.madeFrom = {source, transform};
    if (rename) {
        c.targetMustBeFree = true;
        c.removeAfter = source;
        c.renamedTo = target;
    }
    return c;
}

void stageOne(DirectoryTransaction &tx, FileChange change)
{
    FileResult r(tx, change.subject);
    r.stage(std::move(change));
    tx.add(std::move(r));
}

} // namespace

class TestDirectoryTransaction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterStepsSeeEarlierSteps_data();
    void laterStepsSeeEarlierSteps();
    void listingFollowsBatchesBetweenFinds_data() { laterStepsSeeEarlierSteps_data(); }
    void listingFollowsBatchesBetweenFinds();
    void manyFilesListedAsOnDisk();
    void dryRunWritesNothing();
    void firstFileTakesANewName_data();
    void firstFileTakesANewName();
    void firstSourceKeepsItsOutputs_data();
    void firstSourceKeepsItsOutputs();
    void droppedBatchLeavesNoStagedFile();
    void batchCountsTheBytesItWrites_data();
    void batchCountsTheBytesItWrites();
    void swappedForALinkBeforeTheCommit_data();
    void swappedForALinkBeforeTheCommit();
};

void TestDirectoryTransaction::laterStepsSeeEarlierSteps_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("real") << false;
    QTest::newRow("dry run") << true;
}

void TestDirectoryTransaction::laterStepsSeeEarlierSteps()
{
    // A conversion renames Lead.5xe to Lead.h5e, an edit then changes Lead.h5e, a translation
    // reads it: in a dry run each step must see what the real Run would have left.
    QFETCH(bool, dryRun);
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("Lead.5xe"), "A");
    fx::writeFile(tmp.filePath("Keep.h5e"), "K");
    RunReport report;
    DirectoryTransaction tx(tmp.path(), dryRun, report);
    const QString from = tx.pathOf(QStringLiteral("Lead.5xe"));
    const QString to = tx.pathOf(QStringLiteral("Lead.h5e"));

    stageOne(tx, changeTo(tx, from, to, appending("+converted"), true));
    tx.commit();
    QCOMPARE(tx.kind(from), fs::PathKind::Missing);
    QCOMPARE(tx.kind(to), fs::PathKind::Regular);
    QCOMPARE(tx.find({{"*.5xe"}, {}, {}})[0].toStringList(), QStringList());
    QCOMPARE(tx.find({{"*.h5e"}, {}, {}})[0].toStringList(), (QStringList{"Keep.h5e", "Lead.h5e"}));
    QCOMPARE(tx.read(from).error().reason, QStringLiteral("cannot be opened: No such file or directory"));
    QVERIFY(tx.writtenThisRun(to));
    QVERIFY(tx.writtenThisRun(to)->conversion);

    stageOne(tx, changeTo(tx, to, to, appending("+edited"), false));
    tx.commit();
    const Result<fs::FileContents> edited = tx.read(to);
    QVERIFY(edited);
    QCOMPARE(edited->bytes, QByteArray("A+converted+edited"));

    const QString output = tx.pathOf(QStringLiteral("Lead.h3e"));
    stageOne(tx, changeTo(tx, to, output, appending("+translated"), false));
    tx.commit();
    QCOMPARE(tx.read(output)->bytes, QByteArray("A+converted+edited+translated"));
    QCOMPARE(report.written, (QStringList{to, to, output}));
    QCOMPARE(report.renamed, (QList<Rename>{{from, to}}));
    QVERIFY(report.failures.isEmpty());
}

void TestDirectoryTransaction::listingFollowsBatchesBetweenFinds()
{
    // Batches committed one after the other with no find between: a name a batch gave is given up
    // again by the next, and names the first listing held go in either order.
    QFETCH(bool, dryRun);
    QTemporaryDir tmp;
    for (const char *name : {"A.5xe", "B.5xe", "C.h5e", "D.5xe"})
        fx::writeFile(tmp.filePath(QString::fromLatin1(name)), "x");
    RunReport report;
    DirectoryTransaction tx(tmp.path(), dryRun, report);
    QCOMPARE(tx.find({{"*.5xe"}, {}, {}})[0].toStringList(), (QStringList{"A.5xe", "B.5xe", "D.5xe"}));
    const auto path = [&tx](const char *name) { return tx.pathOf(QString::fromLatin1(name)); };

    stageOne(tx, changeTo(tx, path("A.5xe"), path("A.h5e"), appending("+1"), true));
    tx.commit();
    stageOne(tx, changeTo(tx, path("A.h5e"), path("A.h3e"), appending("+2"), true));
    stageOne(tx, changeTo(tx, path("B.5xe"), path("B.h5e"), appending("+2"), true));
    tx.commit();
    stageOne(tx, changeTo(tx, path("D.5xe"), path("D.h5e"), appending("+3"), true));
    tx.commit();

    QCOMPARE(tx.find({{"*.5xe"}, {}, {}})[0].toStringList(), QStringList());
    const FoundFiles found = tx.find({{"*.h5e"}, {"*.h3e"}, {}});
    QCOMPARE(found[0].toStringList(), (QStringList{"B.h5e", "C.h5e", "D.h5e"}));
    QCOMPARE(found[1].toStringList(), QStringList{"A.h3e"});
    QVERIFY(found[2].isEmpty());
    QCOMPARE(tx.read(path("A.h3e"))->bytes, QByteArray("x+1+2"));
    QVERIFY(report.failures.isEmpty());
}

void TestDirectoryTransaction::manyFilesListedAsOnDisk()
{
    // More names than are sorted at once, of both cases and not all ASCII, and batches that rename
    // files, write new ones and change some in place, with and without a find between: every find
    // answers as the directory read again from disk does, and a dry run of the same batches on a
    // copy of the directory answers the same.
    QTemporaryDir tmp;
    QTemporaryDir copy;
    constexpr int kFiles = 10000;
    const auto nameOf = [](int i, const char *extension) {
        static const QStringList stems{QStringLiteral("Tone %1"), QStringLiteral("tone %1"),
                                       QStringLiteral("Gr\u0142 %1")};
        return stems.at(i % 3).arg((i * 7919) % 10007) + QLatin1String(extension);
    };
    for (const QTemporaryDir *dir : {&tmp, &copy}) {
        for (int i = 0; i < kFiles; ++i)
            fx::writeFile(dir->filePath(nameOf(i, i % 2 == 0 ? ".5xe" : ".h5e")), "x");
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("Folder.5xe")));
        fx::writeFile(dir->filePath(QStringLiteral(".hidden.5xe")), "x");
    }
    RunReport report;
    RunReport dryReport;
    DirectoryTransaction tx(tmp.path(), false, report);
    DirectoryTransaction dry(copy.path(), true, dryReport);
    const QList<QStringList> filters{{"*.5xe"}, {"*.h5e"}, {"*.h3e"}};
    const auto lists = [](const FoundFiles &found) {
        QList<QStringList> names;
        for (const FileList &kind : found)
            names << kind.toStringList();
        return names;
    };
    const auto onDisk = [&] { return lists(findFiles(tmp.path(), filters)); };
    const auto files = [](const QList<QStringList> &names) {
        return names.at(0).size() + names.at(1).size() + names.at(2).size();
    };
    const auto bothFind = [&] {
        const QList<QStringList> real = lists(tx.find(filters));
        QCOMPARE(lists(dry.find(filters)), real);
        QCOMPARE(real, onDisk());
    };
    // Each change staged in both, by the same file names.
    const auto stageBoth = [&](int i, const char *from, const char *to, const char *appended, bool rename) {
        for (DirectoryTransaction *t : {&tx, &dry})
            stageOne(*t,
                     changeTo(*t, t->pathOf(nameOf(i, from)), t->pathOf(nameOf(i, to)), appending(appended), rename));
    };
    const auto commitBoth = [&] {
        tx.commit();
        dry.commit();
    };
    bothFind();
    QCOMPARE(files(onDisk()), qsizetype(kFiles));

    // Every fourth .5xe converted, every fifth .h5e changed in place, a new .h3e for every sixth.
    for (int i = 0; i < kFiles; i += 2) {
        if (i % 4 == 0)
            stageBoth(i, ".5xe", ".h5e", "+1", true);
    }
    qsizetype outputs = 0;
    for (int i = 1; i < kFiles; i += 2) {
        if (i % 5 == 0)
            stageBoth(i, ".h5e", ".h5e", "+1", false);
        if (i % 6 == 1) {
            stageBoth(i, ".h5e", ".h3e", "+1", false);
            ++outputs;
        }
    }
    commitBoth();
    bothFind();
    QCOMPARE(files(onDisk()), kFiles + outputs);
    // Then a name the Run gave is given up again, and an old one comes back, in two batches.
    for (int i = 0; i < kFiles; i += 8)
        stageBoth(i, ".h5e", ".h3e", "+2", true);
    commitBoth();
    for (int i = 0; i < kFiles; i += 16)
        stageBoth(i, ".h3e", ".5xe", "+3", true);
    commitBoth();
    bothFind();
    QCOMPARE(files(onDisk()), kFiles + outputs);
    QVERIFY(report.failures.isEmpty());
    QVERIFY(dryReport.failures.isEmpty());
    QCOMPARE(dryReport.written.size(), report.written.size());
}

void TestDirectoryTransaction::dryRunWritesNothing()
{
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("Lead.5xe"), "A");
    RunReport report;
    DirectoryTransaction tx(tmp.path(), true, report);
    FileChange c = changeTo(tx, tx.pathOf("Lead.5xe"), tx.pathOf("Lead.h5e"), appending("+converted"), true);
    c.backupName = QStringLiteral("Lead.5xe");
    c.backupBytes = "A";
    stageOne(tx, std::move(c));
    tx.commit();
    QCOMPARE(report.backedUp, QStringList{tx.pathOf("backup/Lead.5xe")});
    QCOMPARE(entries(tmp.path()), QStringList{"Lead.5xe"});
    QCOMPARE(fx::readFile(tmp.filePath("Lead.5xe")), QByteArray("A"));
}

void TestDirectoryTransaction::firstFileTakesANewName_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("real") << false;
    QTest::newRow("dry run") << true;
}

void TestDirectoryTransaction::firstFileTakesANewName()
{
    QFETCH(bool, dryRun);
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("a.5xe"), "A");
    fx::writeFile(tmp.filePath("b.5xe"), "B");
    RunReport report;
    DirectoryTransaction tx(tmp.path(), dryRun, report);
    const QString to = tx.pathOf(QStringLiteral("Lead.h5e"));
    stageOne(tx, changeTo(tx, tx.pathOf("a.5xe"), to, appending(""), true));
    stageOne(tx, changeTo(tx, tx.pathOf("b.5xe"), to, appending(""), true));
    tx.commit();
    const Failure taken{tx.pathOf("b.5xe"), QStringLiteral("name taken: ") + to + QStringLiteral(", left unchanged")};
    QCOMPARE(report.failures, QList<Failure>{taken});
    QCOMPARE(report.renamed, (QList<Rename>{{tx.pathOf("a.5xe"), to}}));
    QCOMPARE(tx.read(to)->bytes, QByteArray("A"));
    QCOMPARE(tx.kind(tx.pathOf("b.5xe")), fs::PathKind::Regular);
    if (!dryRun)
        QCOMPARE(entries(tmp.path()), (QStringList{"b.5xe", "Lead.h5e"}));
}

void TestDirectoryTransaction::firstSourceKeepsItsOutputs_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("real") << false;
    QTest::newRow("dry run") << true;
}

void TestDirectoryTransaction::firstSourceKeepsItsOutputs()
{
    // Two sources of one batch translated to one output (one.5xe and two.5xe both to Out.h3e):
    // the first listed writes it, with one copy of the user's file it replaces; the second writes
    // none of its outputs, not even the one no other source claims.
    QFETCH(bool, dryRun);
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("one.5xe"), "1");
    fx::writeFile(tmp.filePath("two.5xe"), "2");
    fx::writeFile(tmp.filePath("Out.h3e"), "user's");
    RunReport report;
    DirectoryTransaction tx(tmp.path(), dryRun, report);
    const QString out = tx.pathOf(QStringLiteral("Out.h3e"));
    for (const char *source : {"one.5xe", "two.5xe"}) {
        const QString from = tx.pathOf(QLatin1String(source));
        FileResult r(tx, from);
        FileChange own = changeTo(tx, from, tx.pathOf(QLatin1String(source).left(3) + QStringLiteral(".h3e")),
                                  appending(""), false);
        own.outputOf = from;
        r.stage(std::move(own));
        FileChange c = changeTo(tx, from, out, appending(""), false);
        c.outputOf = from;
        c.backupName = QStringLiteral("Out.h3e");
        c.backupBytes = "user's";
        r.stage(std::move(c));
        tx.add(std::move(r));
    }
    tx.commit();
    const Failure refused{tx.pathOf("two.5xe"),
                          QStringLiteral("Out.h3e is already the translation of one.5xe, not written")};
    QCOMPARE(report.failures, QList<Failure>{refused});
    QCOMPARE(report.written, (QStringList{tx.pathOf("one.h3e"), out}));
    QCOMPARE(report.backedUp, QStringList{tx.pathOf("backup/Out.h3e")});
    QCOMPARE(tx.read(out)->bytes, QByteArray("1"));
    QCOMPARE(tx.kind(tx.pathOf("two.h3e")), fs::PathKind::Missing);
    if (!dryRun) {
        QCOMPARE(fx::readFile(tmp.filePath("backup/Out.h3e")), QByteArray("user's"));
        QCOMPARE(entries(tmp.path()), (QStringList{"backup", "one.5xe", "one.h3e", "Out.h3e", "two.5xe"}));
        QCOMPARE(entries(tmp.filePath("backup")), QStringList{"Out.h3e"});
    }

    // Later steps of the Run know where the output came from.
    QVERIFY(tx.writtenThisRun(out));
    QCOMPARE(tx.writtenThisRun(out)->from, QStringLiteral("one.5xe"));
    QVERIFY(!tx.writtenThisRun(out)->conversion);
}

void TestDirectoryTransaction::droppedBatchLeavesNoStagedFile()
{
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("Lead.h5e"), "A");
    {
        RunReport report;
        DirectoryTransaction tx(tmp.path(), false, report);
        const QString path = tx.pathOf(QStringLiteral("Lead.h5e"));
        FileChange c = changeTo(tx, path, path, appending("+edited"), false);
        c.backupName = QStringLiteral("Lead.h5e");
        c.backupBytes = "A";
        stageOne(tx, std::move(c));
        // A file's result that never reaches the batch.
        FileResult lost(tx, QString());
        lost.stage(changeTo(tx, path, tx.pathOf("Other.h5e"), appending(""), false));
        // Staged files have no name until they are put in place: only backup/ is new.
        QCOMPARE(entries(tmp.path()), (QStringList{"backup", "Lead.h5e"}));
        QCOMPARE(entries(tmp.filePath("backup")), QStringList());
    }
    QCOMPARE(entries(tmp.path()), (QStringList{"backup", "Lead.h5e"}));
    QCOMPARE(entries(tmp.filePath("backup")), QStringList());
    QCOMPARE(fx::readFile(tmp.filePath("Lead.h5e")), QByteArray("A"));
}

void TestDirectoryTransaction::batchCountsTheBytesItWrites_data()
{
    // A batch is bounded by the bytes it writes: a backup made by link or by move writes none.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<qsizetype>("written");
    const qsizetype edited = 1000 + 7; // "+edited"
    QTest::newRow("in place, backup by link") << "edit" << true << edited;
    QTest::newRow("in place, no backup") << "edit" << false << edited;
    QTest::newRow("converted, old name moved into backup/") << "convert" << true << edited;
    QTest::newRow("output over a file, backup copied") << "output" << true << qsizetype(1000 + 7 + 500);
}

void TestDirectoryTransaction::batchCountsTheBytesItWrites()
{
    QFETCH(QString, kind);
    QFETCH(bool, backup);
    QFETCH(qsizetype, written);
    QTemporaryDir tmp;
    const QByteArray original(1000, 'A');
    fx::writeFile(tmp.filePath("Lead.h5e"), original);
    fx::writeFile(tmp.filePath("Lead.h3e"), QByteArray(500, 'B'));
    RunReport report;
    DirectoryTransaction tx(tmp.path(), false, report);
    const QString path = tx.pathOf(QStringLiteral("Lead.h5e"));
    const QString other = kind == "convert" ? tx.pathOf(QStringLiteral("Lead.h5b"))
                          : kind == "output" ? tx.pathOf(QStringLiteral("Lead.h3e"))
                                             : path;
    FileChange c = changeTo(tx, path, other, appending("+edited"), kind == "convert");
    c.subjectAsRead = tx.read(path)->stamp;
    if (backup) {
        const QString of = kind == "output" ? other : path;
        c.backupName = fileNameOf(of).toString();
        c.backupBytes = tx.read(of)->bytes;
    }
    FileResult r(tx, path);
    r.stage(std::move(c));
    QCOMPARE(r.stagedBytes(), written);
    tx.add(std::move(r));
    QCOMPARE(tx.pendingBytes(), written);
    tx.commit();
    QVERIFY2(report.failures.isEmpty(), qPrintable(report.failures.value(0).reason));
    QCOMPARE(fx::readFile(other), original + "+edited");
    if (backup) {
        const QString name = kind == "output" ? QStringLiteral("Lead.h3e") : QStringLiteral("Lead.h5e");
        QCOMPARE(fx::readFile(tmp.filePath("backup/" + name)),
                 kind == "output" ? QByteArray(500, 'B') : original);
    }
}

void TestDirectoryTransaction::swappedForALinkBeforeTheCommit_data()
{
    QTest::addColumn<QString>("swapped"); // what is renamed away and replaced by a link
    QTest::newRow("the directory") << "";
    QTest::newRow("backup/") << "backup";
}

void TestDirectoryTransaction::swappedForALinkBeforeTheCommit()
{
    // Between staging and commit, the directory (or backup/ in it) is renamed and a link to
    // another directory holding a file of the same name put in its place: the Run goes on in the
    // directory it opened, and never touches the other one.
    QFETCH(QString, swapped);
    QTemporaryDir parent;
    QTemporaryDir elsewhere;
    const QString dir = parent.filePath("presets");
    QVERIFY(QDir(parent.path()).mkpath("presets/backup"));
    fx::writeFile(dir + "/Lead.h5e", "A");
    fx::writeFile(elsewhere.filePath("Lead.h5e"), "unrelated");
    const QString moved = parent.filePath("moved");
    RunReport report;
    {
        DirectoryTransaction tx(dir, false, report);
        const QString path = tx.pathOf(QStringLiteral("Lead.h5e"));
        FileChange c = changeTo(tx, path, path, appending("+edited"), false);
        c.backupName = QStringLiteral("Lead.h5e");
        c.backupBytes = "A";
        stageOne(tx, std::move(c));
        const QString gone = swapped.isEmpty() ? dir : dir + "/" + swapped;
        QVERIFY(QDir().rename(gone, moved));
        QVERIFY(QFile::link(elsewhere.path(), gone));
        tx.commit();
        QVERIFY(report.failures.isEmpty());
    }
    const QString held = swapped.isEmpty() ? moved : dir;
    const QString heldBackup = swapped.isEmpty() ? moved + "/backup" : moved;
    QCOMPARE(fx::readFile(held + "/Lead.h5e"), QByteArray("A+edited"));
    QCOMPARE(fx::readFile(heldBackup + "/Lead.h5e"), QByteArray("A"));
    QCOMPARE(entries(elsewhere.path()), QStringList{"Lead.h5e"});
    QCOMPARE(fx::readFile(elsewhere.filePath("Lead.h5e")), QByteArray("unrelated"));
}

QTEST_GUILESS_MAIN(TestDirectoryTransaction)
#include "tst_directoryTransaction.moc"
