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
    void largeListsGrowCopyAndShrink();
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
    QTest::newRow("UTF-16 name moved to an odd place") << "ynyy";
}

void TestNameList::keepIf()
{
    QFETCH(QString, kept);
    // Of different lengths, odd and even; one held as UTF-16 (a lone surrogate: not valid UTF-8),
    // one with a character past ASCII that fits in a byte all the same.
    const QStringList names{QStringLiteral("A.h5e"), QStringLiteral("bb"), QStringLiteral("Caf") + QChar(0xDCE9) + ".5xe",
                            QStringLiteral("a much longer name, Caf") + QChar(0xE9) + ".h5b"};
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
    QCOMPARE(list, NameList::fromStringList(expected));
}

void TestNameList::largeListsGrowCopyAndShrink()
{
    // Lists past the size from which their blocks are mapped on their own: grown one name at a
    // time and by reserve, copied, moved and taken out of, across that size both ways.
    QStringList names;
    NameList list;
    for (int i = 0; i < 20000; ++i) {
        names << (i % 5 == 0 ? QStringLiteral("Gr%1%2.h5e").arg(QChar(0x0142)).arg(i)
                             : QStringLiteral("Tone %1.h5e").arg(i));
        if (i % 2 == 0)
            list.reserve(1, NameList::bytesFor(names.back()));
        list << names.back();
    }
    QCOMPARE(list.toStringList(), names);
    NameList copy = list;
    const NameList moved = std::move(list);
    QCOMPARE(moved.toStringList(), names);
    copy.keepIf([](qsizetype i) { return i < 50 || i % 997 == 0; });
    QStringList kept;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i < 50 || i % 997 == 0)
            kept << names.at(i);
    }
    QCOMPARE(copy.toStringList(), kept);
    copy = moved;
    QCOMPARE(copy, moved);
}

QTEST_GUILESS_MAIN(TestNameList)
#include "tst_nameList.moc"
