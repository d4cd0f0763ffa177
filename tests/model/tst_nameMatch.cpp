// SPDX-License-Identifier: GPL-3.0-or-later
// Names as typed: what matches, and which known names answer one that matches none.

#include "model/catalogue.h"
#include "model/nameMatch.h"

#include <QTest>

using namespace pm;

// Checks how a typed name is compared with known ones: sameName for equality, closestNames for
// suggestions and didYouMean for the sentence built from them. The first two run from tables, one
// call per row, and the third compares fixed strings. Several suggestion rows use the real
// catalogue lists, so renaming or reordering devices there can change the expected results.
class TestNameMatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("case") << "Flip Top"
                              << "fLIP tOP" << true;
        // A curly quote equals the plain one, and letter case is ignored in the same comparison.
        QTest::newRow("typographic apostrophe")
            << QString::fromUtf8("Blackface \u2018Lux Normal") << "blackface 'lux normal" << true;
        QTest::newRow("closing apostrophe") << QString::fromUtf8("A\u2019B") << "a'b" << true;
        QTest::newRow("spacing counts") << "Flip Top"
                                        << "FlipTop" << false;
        QTest::newRow("trailing space counts") << "57 On Axis"
                                               << "57 On Axis " << false;
    }

    void sameName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Qualified because the slot of the same name hides the function here.
        QCOMPARE(pm::sameName(a, b), same);
    }

    void closest_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("known");
        // The upper limit on the number of suggestions; fewer may come back.
        QTest::addColumn<int>("most");
        QTest::addColumn<QStringList>("expected");
        const QStringList options{"--no-backup", "--dry-run", "--json", "--no-wait", "--help", "--version"};
        QTest::newRow("spacing left out") << "--dryrun" << options << 3 << QStringList{"--dry-run"};
        QTest::newRow("a swap of two letters") << "--jsno" << options << 3 << QStringList{"--json"};
        QTest::newRow("start of several, list order")
            << "--no" << options << 3 << QStringList{"--no-backup", "--no-wait"};
        QTest::newRow("nothing close") << "--frobnicate" << options << 3 << QStringList{};
        // Every option starts with two dashes, yet dashes alone must not suggest them all.
        QTest::newRow("nothing given") << "--" << options << 3 << QStringList{};
        QTest::newRow("inside a longer name") << "lead 100" << catalogue::ampDeviceNames() << 2
                                              << QStringList{"Plexi Lead 100 Normal", "Plexi Lead 100 Bright"};
        // An exact match after spacing is better than names that only hold it.
        QTest::newRow("best first") << "classa30tb" << catalogue::ampDeviceNames() << 5
                                    << QStringList{"Class A-30 TB", "Class A-30 TB Preamp"};
        // "Club" also contains "ub" but isn't offered: a name this short has to stand at the
        // start, as in "Uber".
        QTest::newRow("a short name only starts one")
            << "ub" << QStringList{"Club", "Uber"} << 5 << QStringList{"Uber"};
        // Four single-letter edits apart: t becomes d, g and h are added, and the final e is
        // dropped.
        QTest::newRow("slips allowed grow with the name")
            << "Tweet B-Man Brite" << catalogue::ampDeviceNames() << 1 << QStringList{"Tweed B-Man Bright"};
        // A name of 100,000 letters must still come back, with no suggestion.
        QTest::newRow("a very long name")
            << QString(100000, QLatin1Char('x')) << catalogue::cabDeviceNames() << 5 << QStringList{};
    }

    void closest()
    {
        QFETCH(QString, given);
        QFETCH(QStringList, known);
        QFETCH(int, most);
        QFETCH(QStringList, expected);
        QCOMPARE(closestNames(given, known, most), expected);
    }

    void didYouMean()
    {
        // No names give an empty string. Otherwise the text starts with a space, so it can
        // directly follow a message; the colon appears only with several names.
        QCOMPARE(pm::didYouMean({}), QString());
        QCOMPARE(pm::didYouMean({"--dry-run"}), QStringLiteral(" Did you mean --dry-run?"));
        QCOMPARE(pm::didYouMean({"A", "B"}), QStringLiteral(" Did you mean: A, B?"));
    }
};

QTEST_GUILESS_MAIN(TestNameMatch)
#include "tst_nameMatch.moc"
