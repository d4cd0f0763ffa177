// SPDX-License-Identifier: GPL-3.0-or-later
// A list of names in one block of text: names kept exactly, in order, whichever are taken out.

#include "run/nameList.h"

#include <QtTest>

using namespace pm;

class TestNameList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepIf_data();
    void keepIf();
};

void TestNameList::keepIf_data()
{
    QTest::addColumn<QString>("kept"); // a letter for each name, 'y' where it stays
    QTest::newRow("all") << "yyyy";
    QTest::newRow("none") << "nnnn";
    QTest::newRow("first") << "nyyy";
    QTest::newRow("last") << "yyyn";
    QTest::newRow("every other") << "nyny";
    QTest::newRow("middle run") << "ynny";
}

void TestNameList::keepIf()
{
    QFETCH(QString, kept);
    // Of different lengths (an empty one too), one not valid UTF-8 (a lone surrogate).
    const QStringList names{QStringLiteral("A.h5e"), QString(), QStringLiteral("Caf") + QChar(0xDCE9) + ".5xe",
                            QStringLiteral("a much longer name.h5b")};
    NameList list = NameList::fromStringList(names);
    QCOMPARE(list.toStringList(), names);
    list.keepIf([&kept](qsizetype i) { return kept.at(i) == QLatin1Char('y'); });
    QStringList expected;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (kept.at(i) == QLatin1Char('y'))
            expected << names.at(i);
    }
    QCOMPARE(list.toStringList(), expected);
    // What follows goes after what stayed.
    list.reserve(1, 5);
    list << u"Z.h5s";
    QCOMPARE(list.toStringList(), expected << QStringLiteral("Z.h5s"));
    QCOMPARE(list.textSize(), qsizetype(expected.join(QString()).size()));
}

QTEST_GUILESS_MAIN(TestNameList)
#include "tst_nameList.moc"
