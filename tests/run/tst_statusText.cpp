// SPDX-License-Identifier: GPL-3.0-or-later
// The one status line of a Run: every step it had, in Run order, with the files each handled.

#include "run/statusText.h"

#include <QtTest>

using namespace pm;

// Compares the sentence statusText() builds from a RunTally with literal text, the test function
// running once for each row its data function adds, the two joined by the column names "tally" and
// "text".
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
    QTest::newRow("every step") << RunTally{4, 3, 6, true, false}
                                << "Done: 4 files patched and renamed, 3 files translated, 6 files edited. Backup created.";
    // std::nullopt leaves a step out of the sentence, while the 0 in the next row still prints as
    // "0 files"; a count of 1 takes the singular.
    QTest::newRow("one file, no backup") << RunTally{1, std::nullopt, std::nullopt, false, false}
                                         << "Done: 1 file patched and renamed.";
    QTest::newRow("all failed") << RunTally{0, std::nullopt, 0, false, false}
                                << "Done: 0 files patched and renamed, 0 files edited.";
    // The backup flag is set here as in the first row, but the dry-run flag after it drops the
    // backup sentence.
    QTest::newRow("dry run names no backup") << RunTally{4, std::nullopt, 6, true, true}
                                             << "Dry run: 4 files patched and renamed, 6 files edited.";
    QTest::newRow("nothing ticked") << RunTally{} << "Nothing to do: no box is ticked.";
    QTest::newRow("translation only") << RunTally{std::nullopt, 2, std::nullopt, true, false}
                                      << "Done: 2 files translated. Backup created.";
}

void TestStatusText::text()
{
    QFETCH(RunTally, tally);
    QFETCH(QString, text);
    QCOMPARE(statusText(tally), text);
}

QTEST_APPLESS_MAIN(TestStatusText)
#include "tst_statusText.moc"
