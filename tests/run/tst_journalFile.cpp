// SPDX-License-Identifier: GPL-3.0-or-later
// The journals of a directory on disk: their numbers go on past any count of digits, a name that
// something else holds is taken, and what the history reads of each journal (its first line and its
// end) says what reading it whole says.

#include "fixtures.h"
#include "journal/journalFile.h"
#include "reportText.h"
#include "run/execute.h"
#include "run/undo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sys/stat.h>

using namespace pm;

namespace {

RunPlan editPresets(std::uint8_t mic, bool bundles = false)
{
    RunPlan plan;
    plan.target = DeviceVariant::Hd500;
    plan.editKinds = {true, bundles, false};
    plan.edit.mic1 = mic;
    return plan;
}

// A journal of a Run numbered `number`, written as a Run writes one, with no file in it.
void putJournal(const QString &directory, journal::RunNumber number)
{
    journal::RunRecord run;
    run.number = number;
    run.time = QDateTime(QDate(2026, 12, 21), QTime(4, 0), Qt::UTC);
    run.command = QStringLiteral("edit");
    run.summary = QStringLiteral("an earlier Run");
    QVERIFY(journal::writeRun(directory, run, false));
}

QList<journal::RunNumber> numbersOf(const QList<journal::StoredRun> &runs)
{
    QList<journal::RunNumber> numbers;
    for (const journal::StoredRun &r : runs)
        numbers << r.number;
    return numbers;
}

} // namespace

class TestJournalFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbersHaveNoCeiling_data();
    void numbersHaveNoCeiling();
    void nameHeldByAnotherEntryIsTaken_data();
    void nameHeldByAnotherEntryIsTaken();
    void summariesSayWhatWholeJournalsSay();
};

void TestJournalFile::numbersHaveNoCeiling_data()
{
    QTest::addColumn<qint64>("highest");
    QTest::newRow("the last of nine digits") << qint64(999999999);
    QTest::newRow("past a 32-bit int") << qint64(4294967296);
    QTest::newRow("past a double's exact integers") << qint64(9007199254740993);
}

// The next Run after the highest number takes the one after it, and history and undo find it.
void TestJournalFile::numbersHaveNoCeiling()
{
    QFETCH(qint64, highest);
    fx::Dir d;
    putJournal(d.path(), highest);
    d.put("Lead.h5e", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 1));
    const QByteArray before = d.get("Lead.h5e");

    const RunReport r = execute(editPresets(6), d.path());
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.journalNumber, highest + 1);
    QVERIFY(QFile::exists(journal::runsDirectory(d.path()) + QLatin1Char('/') + QString::number(highest + 1) +
                          QStringLiteral(".json")));
    QCOMPARE(numbersOf(journal::storedRuns(d.path())), (QList<journal::RunNumber>{highest, highest + 1}));
    const QList<HistoryEntry> h = history(d.path());
    QCOMPARE(h.size(), 2);
    QCOMPARE(h.first().number, highest + 1);
    QVERIFY2(h.first().problem.isEmpty(), qPrintable(h.first().problem));

    UndoOptions options;
    options.run = highest + 1;
    const UndoReport u = undoRun(d.path(), options);
    QVERIFY2(u.report.ok(), qPrintable(fx::failureLines(u.report)));
    QCOMPARE(u.undoneRun, highest + 1);
    QCOMPARE(u.report.journalNumber, highest + 2);
    QCOMPARE(d.get("Lead.h5e"), before);
}

void TestJournalFile::nameHeldByAnotherEntryIsTaken_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("a directory") << "directory";
    QTest::newRow("a symbolic link") << "link";
    QTest::newRow("a dangling symbolic link") << "dangling";
}

// Something other than a journal at 000001.json: the Run takes number 2 and leaves that entry be.
void TestJournalFile::nameHeldByAnotherEntryIsTaken()
{
    QFETCH(QString, entry);
    fx::Dir d;
    const QString runs = journal::runsDirectory(d.path());
    QVERIFY(QDir().mkpath(runs));
    const QString first = runs + QStringLiteral("/000001.json");
    if (entry == "directory")
        QVERIFY(QDir().mkdir(first));
    else
        QVERIFY(QFile::link(entry == "link" ? d.file("Lead.h5e") : d.file("nothing"), first));
    d.put("Lead.h5e", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 1));

    const RunReport r = execute(editPresets(6), d.path());
    QVERIFY2(r.ok(), qPrintable(fx::failureLines(r)));
    QCOMPARE(r.journalNumber, 2);
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(first).constData(), &st) == 0);
    QCOMPARE(S_ISDIR(st.st_mode), entry == "directory");
    QCOMPARE(S_ISLNK(st.st_mode), entry != "directory");
}

// Runs of every ending: ended, undone, an undo, one killed before its end, one of the earlier
// single-object form, and ones whose entries are far longer than the end the history reads.
void TestJournalFile::summariesSayWhatWholeJournalsSay()
{
    fx::Dir d;
    for (int i = 0; i < 8; ++i)
        d.put(QStringLiteral("B%1.h5b").arg(i),
              fx::familyFile(FileKind::Bundle, DeviceVariant::Hd500, std::uint32_t(i)));
    d.put("Lead.h5e", fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 9));
    QVERIFY(execute(editPresets(6, true), d.path()).ok());      // 1, undone by 2
    QVERIFY(undoRun(d.path(), {}).report.ok());                 // 2
    QVERIFY(execute(editPresets(2, true), d.path()).ok());      // 3
    const RunReport killed = execute(editPresets(3), d.path()); // 4, made to look killed
    QVERIFY(killed.ok());
    const QString runs = journal::runsDirectory(d.path());
    const QString killedPath = runs + QLatin1Char('/') + journal::fileNameOf(killed.journalNumber);
    QByteArray lines = fx::readFile(killedPath);
    lines.truncate(lines.lastIndexOf("{\"end\""));
    fx::writeFile(killedPath, lines);
    journal::RunRecord old = *journal::storedRuns(d.path()).at(2).run; // in the earlier form
    old.number = 5;
    QJsonObject single = QJsonDocument::fromJson(journal::headerLine(old)).object();
    single[QStringLiteral("version")] = 1;
    single[QStringLiteral("summary")] = old.summary;
    single[QStringLiteral("counts")] = old.counts;
    single[QStringLiteral("undone")] = false;
    single[QStringLiteral("files")] = QJsonArray();
    fx::writeFile(runs + QStringLiteral("/000005.json"), QJsonDocument(single).toJson());
    const qint64 longest = QFileInfo(runs + QStringLiteral("/000003.json")).size();
    QVERIFY2(longest > 128 * 1024, qPrintable(QString::number(longest))); // longer than the end read

    const QList<journal::StoredRun> whole = journal::storedRuns(d.path());
    const QList<journal::StoredRun> summaries = journal::storedSummaries(d.path());
    QCOMPARE(numbersOf(summaries), (QList<journal::RunNumber>{1, 2, 3, 4, 5}));
    QCOMPARE(numbersOf(whole), numbersOf(summaries));
    for (qsizetype i = 0; i < whole.size(); ++i) {
        QVERIFY2(whole.at(i).run && summaries.at(i).run, qPrintable(summaries.at(i).error));
        journal::RunRecord expected = *whole.at(i).run;
        journal::RunRecord got = *summaries.at(i).run;
        if (expected.ended) {
            expected.files.clear(); // the entries are what a summary leaves out
            QVERIFY(got.files.isEmpty());
        }
        QCOMPARE(got, expected);
    }
    QVERIFY(summaries.at(0).run->undone && summaries.at(1).run->undoes == 1);
    QVERIFY(!summaries.at(3).run->ended);
    QCOMPARE(summaries.at(3).run->files.size(), 1); // a killed Run's summary counts its entries
}

QTEST_GUILESS_MAIN(TestJournalFile)
#include "tst_journalFile.moc"
