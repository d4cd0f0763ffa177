// SPDX-License-Identifier: GPL-3.0-or-later
// The names of a step's files in pieces: every name where it was put, across the pieces, and the
// names after those let go of untouched.

#include "run/fileList.h"

#include <QtTest>

using namespace pm;

// Builds a list of generated names, in one call or piece by piece, and compares it with the plain
// QStringList it came from, then releases a leading part and compares again. Each data row sets
// the name count, the release point and the way of building, so both ways must give the same
// results.
class TestFileList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAcrossPieces_data();
    void namesAcrossPieces();
};

void TestFileList::namesAcrossPieces_data()
{
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<qsizetype>("releasedBefore");
    QTest::addColumn<bool>("byPieces");
    constexpr qsizetype k = FileList::kPieceNames;
    for (const bool byPieces : {false, true}) {
        const auto row = [byPieces](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", name, byPieces ? ", added by pieces" : "");
        };
        row("none let go of") << 2 * k + k / 2 << qsizetype(0) << byPieces;
        // One short of a full piece rounds down to 0, so every name must still read back.
        row("within the first piece") << 2 * k + k / 2 << k - 1 << byPieces;
        row("at a piece's end") << 2 * k + k / 2 << k << byPieces;
        row("into the last piece") << 2 * k + k / 2 << 2 * k + 1 << byPieces;
        row("all, the last piece full") << 2 * k << 2 * k << byPieces;
        // Rounds down to 2 * k, so the three names in the unfilled last piece stay.
        row("all, the last piece not") << 2 * k + 3 << 2 * k + 3 << byPieces;
    }
}

void TestFileList::namesAcrossPieces()
{
    QFETCH(qsizetype, count);
    QFETCH(qsizetype, releasedBefore);
    QFETCH(bool, byPieces);
    QStringList names;
    for (qsizetype i = 0; i < count; ++i) {
        // Names of both kinds the list holds: ASCII, and others kept as UTF-16.
        names << (i % 3 == 0 ? QStringLiteral("Gr%1%2.h5e").arg(QChar(0x0142)).arg(i)
                             : QStringLiteral("Preset %1.h5e").arg(i));
    }
    FileList list;
    if (byPieces) {
        // mid() stops at the end of the names, so the last piece may be short.
        for (qsizetype first = 0; first < count; first += FileList::kPieceNames)
            list.appendPiece(NameList::fromStringList(names.mid(first, FileList::kPieceNames)));
    } else {
        list = FileList::fromStringList(names);
    }
    QCOMPARE(list.size(), count);
    QCOMPARE(list.toStringList(), names);

    list.releaseBefore(releasedBefore);
    // Names go by whole pieces: for a release point of 2 * k + 1 the division drops the 1, and
    // names from 2 * k on remain.
    const qsizetype firstKept = releasedBefore / FileList::kPieceNames * FileList::kPieceNames;
    // The size still counts released names, and at() below keeps taking the original indexes.
    QCOMPARE(list.size(), count);
    QCOMPARE(list.toStringList(), names.mid(firstKept));
    for (qsizetype i = firstKept; i < count; ++i)
        QCOMPARE(list.at(i).toString(), names.at(i));
}

QTEST_GUILESS_MAIN(TestFileList)
#include "tst_fileList.moc"
