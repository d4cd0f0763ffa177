// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli undo and history: a Run taken back from the command line, what a dry run shows,
// an undo of the undo, and the history that lists them.

#include "cliProcess.h"
#include "fixtures.h"
#include "run/journal.h"
#include "run/journalFile.h"

#include <QDir>
#include <QFile>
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
