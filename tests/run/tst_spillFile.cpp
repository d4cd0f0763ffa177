// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes set aside and read back: from the file, from what is not written yet, and from memory
// where no file can be made or a write fails part of the way.

#include "run/spillFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace pm;

namespace {

// Appends pieces of many sizes (across the write buffer's bounds) and reads each back, then
// ranges across pieces.
void roundTrip(SpillFile &file)
{
    QByteArray all;
    std::vector<std::pair<std::uint64_t, QByteArray>> pieces;
    for (int i = 0; i < 300; ++i) {
        QByteArray piece(i * 97 % 5000 + (i % 7 == 0 ? 70000 : 1), char('a' + i % 26));
        piece[0] = char(i);
        const std::uint64_t at = file.append(piece.constData(), std::size_t(piece.size()));
        QCOMPARE(at, std::uint64_t(all.size()));
        all += piece;
        pieces.emplace_back(at, piece);
    }
    QCOMPARE(file.size(), std::uint64_t(all.size()));
    for (const auto &[at, piece] : pieces) {
        QByteArray back(piece.size(), '\0');
        file.read(at, back.data(), std::size_t(back.size()));
        QCOMPARE(back, piece);
    }
    for (qsizetype start = 0; start < all.size(); start += all.size() / 13) {
        const qsizetype n = std::min<qsizetype>(200000, all.size() - start);
        QByteArray back(n, '\0');
        file.read(std::uint64_t(start), back.data(), std::size_t(n));
        QVERIFY(back == all.mid(start, n));
    }
}

} // namespace

class TestSpillFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsBackWhatWasAppended_data();
    void readsBackWhatWasAppended();
    void keepsInMemoryWhenAWriteFails();
};

void TestSpillFile::readsBackWhatWasAppended_data()
{
    QTest::addColumn<bool>("temporaryDirectory");
    QTest::newRow("in a file") << true;
    QTest::newRow("no temporary directory: in memory") << false;
}

void TestSpillFile::readsBackWhatWasAppended()
{
    QFETCH(bool, temporaryDirectory);
    QTemporaryDir tmp;
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporaryDirectory ? tmp.path().toLocal8Bit() : tmp.filePath("missing").toLocal8Bit());
    {
        SpillFile file;
        roundTrip(file);
        QCOMPARE(file.onDisk(), temporaryDirectory);
    }
    qputenv("TMPDIR", before);
    // The file has no name: nothing is left in the directory, during the Run or after.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestSpillFile::keepsInMemoryWhenAWriteFails()
{
    // A process may write no file past 200 KB: the file is set aside part of the way, and
    // everything in it is then kept in memory, the bytes written before as well.
    QTemporaryDir tmp;
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 200 << 10;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    SpillFile file;
    roundTrip(file);
    const bool onDisk = file.onDisk();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    qputenv("TMPDIR", before);
    QVERIFY(!onDisk);
}

QTEST_GUILESS_MAIN(TestSpillFile)
#include "tst_spillFile.moc"
