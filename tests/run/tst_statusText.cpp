// SPDX-License-Identifier: GPL-3.0-or-later
// The one status line of a Run: every step it had, in Run order, with the files each handled.

#include "run/statusText.h"

#include <QtTest>

using namespace pm;

// Checks the exact wording of the status line against a table of tallies. Each row pairs a
// RunTally with the full sentence expected, and text() runs once per row, comparing the whole
// string, so a change in punctuation, plural or clause order fails here.
class TestStatusText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
};

void TestStatusText::text_data()
{
    QTest::addColumn<RunTally>("tally");
    QTest::addColumn<QString>("text");
    // Values go by position: patched, translated and edited counts, backup, dry run, files the
    // translation wrote, files already up to date. Three written for three translated adds no
    // "into".
    QTest::newRow("every step")
        << RunTally{4, 3, 6, true, false, 3}
        << "Done: 4 files patched and renamed, 3 files translated, 6 files edited. Backup created.";
    QTest::newRow("one file, no backup") << RunTally{1, std::nullopt, std::nullopt, false, false}
                                         << "Done: 1 file patched and renamed.";
    // A zero count still gets its clause, while std::nullopt leaves the step out.
    QTest::newRow("all failed") << RunTally{0, std::nullopt, 0, false, false}
                                << "Done: 0 files patched and renamed, 0 files edited.";
    // The backup flag is true here, yet a dry run must not mention it.
    QTest::newRow("dry run names no backup") << RunTally{4, std::nullopt, 6, true, true}
                                             << "Dry run: 4 files patched and renamed, 6 files edited.";
    QTest::newRow("nothing ticked") << RunTally{} << "Nothing to do: no box is ticked.";
    QTest::newRow("translation only") << RunTally{std::nullopt, 2, std::nullopt, true, false, 2}
                                      << "Done: 2 files translated. Backup created.";
    QTest::newRow("translation into more files")
        << RunTally{std::nullopt, 15, std::nullopt, false, false, 365} << "Done: 15 files translated into 365 files.";
    QTest::newRow("dry run into more files")
        << RunTally{std::nullopt, 1, std::nullopt, false, true, 12} << "Dry run: 1 file translated into 12 files.";
    QTest::newRow("some outputs up to date") << RunTally{std::nullopt, 15, std::nullopt, true, false, 5, 360}
                                             << "Done: 15 files translated into 5 files, 360 files already up to "
                                                "date. Backup created.";
    // With 0 files written, "into 0 files" is left out.
    QTest::newRow("every output up to date") << RunTally{std::nullopt, 15, std::nullopt, false, false, 0, 365}
                                             << "Done: 15 files translated, 365 files already up to date.";
    // Zero edits lose their clause once the up-to-date count is above zero; compare "all failed",
    // where both are zero.
    QTest::newRow("every edit up to date") << RunTally{1, std::nullopt, 0, true, false, 0, 2}
                                           << "Done: 1 file patched and renamed, 2 files already up to date. "
                                              "Backup created.";
    // The up-to-date clause can stand alone, without a leading comma.
    QTest::newRow("nothing to change") << RunTally{std::nullopt, std::nullopt, 0, false, false, 0, 1}
                                       << "Done: 1 file already up to date.";
}

void TestStatusText::text()
{
    QFETCH(RunTally, tally);
    QFETCH(QString, text);
    QCOMPARE(statusText(tally), text);
}

QTEST_APPLESS_MAIN(TestStatusText)
#include "tst_statusText.moc"
