// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli undo and history: a Run taken back from the command line, what a dry run shows,
// an undo of the undo, and the history that lists them.

#include "cliProcess.h"
#include "fixtures.h"
#include "journal/journal.h"
#include "journal/journalFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The user's files, without backup/ (undo never touches it).
QMap<QString, QByteArray> userFiles(const fx::Dir &d)
{
    QMap<QString, QByteArray> files = d.snapshot();
    files.removeIf([](const auto &it) { return it.key() == "backup" || it.key().startsWith("backup/"); });
    return files;
}

} // namespace

class TestUndoCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undoAndHistory();
    void interruptedRunInHistory();
    void interruptedRunCountsEachFileOnce();
    void undoBeyondTheOpenFilesLimit_data();
    void undoBeyondTheOpenFilesLimit();
    void translationBeyondTheOpenFilesLimit();
    void journalCannotBeWritten_data();
    void journalCannotBeWritten();
    void journalsThroughALinkAreRefused_data();
    void journalsThroughALinkAreRefused();
    void usageErrors_data();
    void usageErrors();
};

void TestUndoCommand::undoAndHistory()
{
    fx::Dir d;
    d.put("Lead v1.2.5xe", fx::familyFile(pm::FileKind::Preset, fx::X5, 1));
    d.put("Own.h5e", fx::familyFile(pm::FileKind::Preset, fx::H5, 2));
    const auto before = userFiles(d);
    QCOMPARE(fx::runCli({"convert", d.path(), "--to", "500", "--from", "500X", "--no-backup"}).exitCode, 0);
    QCOMPARE(fx::runCli({"edit", d.path(), "--model", "500", "--mic1", "409 Dynamic"}).exitCode, 0);
    const auto edited = userFiles(d);

    const auto history = fx::runCli({"history", d.path()});
    QCOMPARE(history.exitCode, 0);
    const QStringList lines = history.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains("edit 500: 2 files") && lines[0].startsWith("   2  "), qPrintable(history.out));
    QVERIFY2(lines[1].contains("convert to 500 from 500X: 1 file"), qPrintable(history.out));

    // A dry run names each file and changes nothing.
    const auto dry = fx::runCli({"undo", d.path(), "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.contains("Own.h5e: put back\n"), qPrintable(dry.out));
    QVERIFY(dry.out.endsWith("Dry run: 2 files put back, 0 files removed.\n"));
    QCOMPARE(userFiles(d), edited);

    // An undo takes the newest Run back; undoing that undo puts the Run back in place again.
    const auto first = fx::runCli({"undo", d.path(), "--json"});
    QCOMPARE(first.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(first.out.toUtf8()).object();
    QCOMPARE(o.value("run").toInt(), 2);
    QCOMPARE(o.value("status").toString(), QStringLiteral("Undone: 2 files put back, 0 files removed."));
    const int undoNumber = o.value("journal").toInt();
    QCOMPARE(undoNumber, 3);
    QVERIFY(userFiles(d) != edited);
    QCOMPARE(fx::runCli({"undo", d.path(), "--run", QString::number(undoNumber)}).exitCode, 0);
    QCOMPARE(userFiles(d), edited);

    // Then the edit and the conversion are undone in turn, and nothing is left to undo.
    QCOMPARE(fx::runCli({"undo", d.path()}).exitCode, 0);
    // A converted file is named with the name it gets back.
    const auto dryConvert = fx::runCli({"undo", d.path(), "--dry-run"});
    QVERIFY2(dryConvert.out.contains("Lead v1.2.h5e: put back as Lead v1.2.5xe\n"), qPrintable(dryConvert.out));
    QCOMPARE(fx::runCli({"undo", d.path()}).out.split('\n', Qt::SkipEmptyParts).last(),
             QStringLiteral("Undone: 1 file put back, 0 files removed."));
    QCOMPARE(userFiles(d), before);
    QVERIFY(d.has("Lead v1.2.5xe"));
    const auto none = fx::runCli({"undo", d.path()});
    QCOMPARE(none.exitCode, 1);
    QVERIFY(none.out.contains("no Run to undo"));

    const QJsonObject h = QJsonDocument::fromJson(fx::runCli({"history", d.path(), "--json"}).out.toUtf8()).object();
    const QJsonArray runs = h.value("runs").toArray();
    QCOMPARE(runs.size(), 6);
    QCOMPARE(runs[0].toObject().value("undoes").toInt(), 1);
    QCOMPARE(runs[2].toObject().value("undoes").toInt(), undoNumber);
    QVERIFY(runs[3].toObject().value("undone").toBool()); // the first undo, itself undone
    QVERIFY(runs[4].toObject().value("undone").toBool()); // the edit, undone a second time
    QVERIFY(runs[5].toObject().value("undone").toBool()); // the conversion
}

// A Run killed before its end left a journal without a summary: the history says it was
// interrupted and how many files it may have changed, instead of a blank line.
void TestUndoCommand::interruptedRunInHistory()
{
    fx::Dir d;
    const QByteArray before = fx::familyFile(pm::FileKind::Preset, fx::H5, 3);
    QByteArray after = before;
    after[100] = char(after[100] ^ 1);
    d.put("Lead.h5e", after);
    pm::journal::RunRecord run;
    run.number = 1;
    run.time = QDateTime::currentDateTimeUtc();
    run.command = QStringLiteral("edit");
    QVERIFY(QDir().mkpath(pm::journal::runsDirectory(d.path())));
    QFile journal(pm::journal::runsDirectory(d.path()) + "/" + pm::journal::fileNameOf(1));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(pm::journal::headerLine(run) +
                  pm::journal::entryLine(pm::journal::changedEntry(pm::journal::Action::ChangedInPlace, "Lead.h5e",
                                                                   "Lead.h5e", before, after)));
    journal.close();

    const auto text = fx::runCli({"history", d.path()});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.contains("edit, interrupted: 1 file may have been changed"), qPrintable(text.out));
    const QJsonArray runs =
        QJsonDocument::fromJson(fx::runCli({"history", d.path(), "--json"}).out.toUtf8()).object().value("runs").toArray();
    QCOMPARE(runs.size(), 1);
    QVERIFY(runs[0].toObject().value("interrupted").toBool());
    // It can still be undone: the file it changed goes back.
    QCOMPARE(fx::runCli({"undo", d.path()}).exitCode, 0);
    QCOMPARE(d.get("Lead.h5e"), before);
}

// A killed Run that converted a file and then edited it under its new name wrote two entries for
// it: the history and undo count it once, and undo takes both steps back.
void TestUndoCommand::interruptedRunCountsEachFileOnce()
{
    using namespace pm::journal;
    fx::Dir d;
    const QByteArray original = fx::familyFile(pm::FileKind::Preset, fx::X5, 4);
    QByteArray converted = original;
    converted[20] = char(converted[20] ^ 1);
    QByteArray edited = converted;
    edited[300] = char(edited[300] ^ 1);
    const QByteArray cleanBefore = fx::familyFile(pm::FileKind::Preset, fx::H5, 5);
    QByteArray cleanAfter = cleanBefore;
    cleanAfter[300] = char(cleanAfter[300] ^ 1);
    d.put("Lead.h5e", edited);
    d.put("Clean.h5e", cleanAfter);
    RunRecord run;
    run.number = 1;
    run.time = QDateTime::currentDateTimeUtc();
    run.command = QStringLiteral("HD 500");
    QVERIFY(QDir().mkpath(runsDirectory(d.path())));
    QFile journal(runsDirectory(d.path()) + "/" + fileNameOf(1));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(headerLine(run) +
                  entryLine(changedEntry(Action::ConvertedAndRenamed, "Lead.5xe", "Lead.h5e", original, converted)) +
                  entryLine(changedEntry(Action::ChangedInPlace, "Lead.h5e", "Lead.h5e", converted, edited)) +
                  entryLine(changedEntry(Action::ChangedInPlace, "Clean.h5e", "Clean.h5e", cleanBefore, cleanAfter)));
    journal.close();

    const auto text = fx::runCli({"history", d.path()});
    QVERIFY2(text.out.contains("HD 500, interrupted: 2 files may have been changed"), qPrintable(text.out));
    const auto dry = fx::runCli({"undo", d.path(), "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY2(dry.out.contains("2 files put back"), qPrintable(dry.out));
    QCOMPARE(fx::runCli({"undo", d.path()}).exitCode, 0);
    QCOMPARE(d.get("Lead.5xe"), original);
    QVERIFY(!d.has("Lead.h5e"));
    QCOMPARE(d.get("Clean.h5e"), cleanBefore);
    const auto after = fx::runCli({"history", d.path()});
    QVERIFY2(after.out.contains("undo of Run 1 (HD 500, interrupted: 2 files may have been changed): 2 files"),
             qPrintable(after.out));
}

void TestUndoCommand::undoBeyondTheOpenFilesLimit_data()
{
    QTest::addColumn<QStringList>("run");
    QTest::newRow("convert") << QStringList{"convert", "--to", "500", "--from", "500X"};
    QTest::newRow("edit, no backup") << QStringList{"edit", "--model", "500X", "--mic1", "409 Dynamic", "--no-backup"};
}

// More files than the process may hold open at once, under a limit it cannot raise: every file
// goes back, the status counts what went back, and the Run is undone in full.
void TestUndoCommand::undoBeyondTheOpenFilesLimit()
{
    QFETCH(QStringList, run);
    constexpr int kFiles = 1200;
    fx::Dir d;
    for (int i = 0; i < kFiles; ++i)
        d.put(QStringLiteral("P%1.5xe").arg(i, 4, 10, QLatin1Char('0')),
              fx::familyFile(pm::FileKind::Preset, fx::X5, std::uint32_t(i)));
    const auto before = userFiles(d);
    fx::ChildOptions limited;
    limited.openFilesLimit = 256;
    QStringList args = run;
    args.insert(1, d.path());
    const auto changed = fx::runCli(args, limited);
    QCOMPARE(changed.exitCode, 0);
    // The files the Run changed (a preset that holds the mic already is not edited).
    const auto after = userFiles(d);
    int putBack = 0;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        putBack += after.value(it.key()) != it.value() ? 1 : 0;
    QVERIFY(putBack > kFiles * 9 / 10);

    const auto undo = fx::runCli({"undo", d.path()}, limited);
    QVERIFY2(undo.exitCode == 0, qPrintable(undo.err.left(2000)));
    QCOMPARE(undo.lastLine(), QStringLiteral("Undone: %1 files put back, 0 files removed.").arg(putBack));
    QVERIFY2(undo.err.isEmpty(), qPrintable(undo.err.left(2000)));
    QCOMPARE(userFiles(d), before);
    const QJsonArray runs = QJsonDocument::fromJson(fx::runCli({"history", d.path(), "--json"}).out.toUtf8())
                                .object()
                                .value("runs")
                                .toArray();
    QCOMPARE(runs.size(), 2);
    QVERIFY(runs[1].toObject().value("undone").toBool());
    QCOMPARE(fx::runCli({"undo", d.path()}).exitCode, 1); // nothing left to undo
}

// A translation's outputs are light changes, which a batch holds twice as many of: under a limit
// of 256 descriptors it cannot raise, every output is written whole and journalled, and undo
// removes each one.
void TestUndoCommand::translationBeyondTheOpenFilesLimit()
{
    constexpr int kFiles = 600;
    fx::Dir d;
    for (int i = 0; i < kFiles; ++i)
        d.put(QStringLiteral("P%1.h5e").arg(i, 4, 10, QLatin1Char('0')),
              fx::presetWithoutEffects(fx::H5, std::uint32_t(i), i % 2 == 1));
    const auto before = userFiles(d);
    fx::ChildOptions limited;
    limited.openFilesLimit = 256;
    const auto run = fx::runCli({"translate", d.path(), "--to", "300", "--json"}, limited);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err.left(2000)));
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const int outputs = o.value("translatedInto").toInt();
    QVERIFY2(outputs >= kFiles, qPrintable(run.out.left(500)));
    const QStringList written = QDir(d.path()).entryList({QStringLiteral("*.h3e")}, QDir::Files);
    QCOMPARE(written.size(), outputs);
    for (const QString &name : written) {
        const QByteArray out = d.get(name);
        QVERIFY2(out.size() == 200 && out.startsWith("H3EP"), qPrintable(name));
    }
    QCOMPARE(d.names().filter(QStringLiteral(".pm-")), QStringList());

    const auto undo = fx::runCli({"undo", d.path()}, limited);
    QVERIFY2(undo.exitCode == 0, qPrintable(undo.err.left(2000)));
    QCOMPARE(undo.lastLine(), QStringLiteral("Undone: 0 files put back, %1 files removed.").arg(outputs));
    QCOMPARE(userFiles(d), before);
}

void TestUndoCommand::journalCannotBeWritten_data()
{
    QTest::addColumn<bool>("journalIsAFile");
    QTest::addColumn<qint64>("fileSizeLimit");
    QTest::addColumn<bool>("somePlaced");
    // No journal at all: nothing is changed.
    QTest::newRow(".patchmorph is a file") << true << qint64(0) << false;
    // The journal outgrows what may be written part way: the batches before stay, none after.
    QTest::newRow("journal past the file-size limit") << false << qint64(40000) << true;
}

// A batch is put in place only once its journal lines are written: when they cannot be, the Run
// stops before that batch, reports its files, and exits 1; undo then puts back exactly what was
// placed.
void TestUndoCommand::journalCannotBeWritten()
{
    QFETCH(bool, journalIsAFile);
    QFETCH(qint64, fileSizeLimit);
    QFETCH(bool, somePlaced);
    constexpr int kFiles = 600;
    fx::Dir d;
    for (int i = 0; i < kFiles; ++i)
        d.put(QStringLiteral("P%1.5xe").arg(i, 4, 10, QLatin1Char('0')),
              fx::familyFile(pm::FileKind::Preset, fx::X5, std::uint32_t(i)));
    if (journalIsAFile)
        d.put(".patchmorph", "not a directory");
    const auto before = userFiles(d);
    fx::ChildOptions options;
    options.openFilesLimit = 256; // small batches
    if (fileSizeLimit)
        options.fileSizeLimit = fileSizeLimit;
    const auto run = fx::runCli({"convert", d.path(), "--to", "500", "--from", "500X", "--no-backup"}, options);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("not changed: the Run's journal cannot be written: "), qPrintable(run.err.left(500)));
    int converted = 0;
    for (int i = 0; i < kFiles; ++i)
        converted += d.has(QStringLiteral("P%1.h5e").arg(i, 4, 10, QLatin1Char('0'))) ? 1 : 0;
    QCOMPARE(converted > 0, somePlaced);
    QVERIFY(converted < kFiles);
    if (!somePlaced) {
        QCOMPARE(userFiles(d), before);
        return;
    }
    // Every file placed is in the journal: undo puts each one back, and says so.
    const auto undo = fx::runCli({"undo", d.path()});
    QVERIFY2(undo.exitCode == 0, qPrintable(undo.err.left(500)));
    QCOMPARE(undo.lastLine(), QStringLiteral("Undone: %1 files put back, 0 files removed.").arg(converted));
    QCOMPARE(userFiles(d), before);
}

void TestUndoCommand::journalsThroughALinkAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("history") << QStringList{"history"};
    QTest::newRow("history --json") << QStringList{"history", "--json"};
    QTest::newRow("undo") << QStringList{"undo"};
}

// .patchmorph a link to a directory that holds a journal: neither history nor undo reads it, and
// each says why and fails.
void TestUndoCommand::journalsThroughALinkAreRefused()
{
    QFETCH(QStringList, args);
    fx::Dir d;
    fx::Dir other;
    pm::journal::RunRecord run;
    run.number = 1;
    run.time = QDateTime::currentDateTimeUtc();
    run.command = QStringLiteral("edit");
    run.summary = QStringLiteral("a Run of another directory");
    QVERIFY(pm::journal::writeRun(other.path(), run, false));
    QVERIFY(QFile::link(other.file(".patchmorph"), d.file(".patchmorph")));
    const auto r = fx::runCli(args + QStringList{d.path()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(d.file(".patchmorph") + " is a symbolic link, not used"), qPrintable(r.err));
    QVERIFY2(!r.out.contains("another directory"), qPrintable(r.out));
}

void TestUndoCommand::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no directory") << QStringList{"undo"};
    QTest::newRow("two directories") << QStringList{"history", "/tmp", "/tmp"};
    QTest::newRow("run is no number") << QStringList{"undo", "/tmp", "--run", "last"};
}

void TestUndoCommand::usageErrors()
{
    QFETCH(QStringList, args);
    QCOMPARE(fx::runCli(args).exitCode, 2);
}

QTEST_GUILESS_MAIN(TestUndoCommand)
#include "tst_undoCommand.moc"
