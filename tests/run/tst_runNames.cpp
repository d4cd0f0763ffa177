// SPDX-License-Identifier: GPL-3.0-or-later
// The names a Run keeps. Given: new names with their sources, backups, and what the last commit
// gave, kept exactly (case, names that are not valid UTF-8) however many there are. The listing:
// the directory read once, only the files a step can ask for kept, and what each batch gave and
// gave up merged in, as findFiles would find them on a directory the batches had really changed.

#include "run/runNames.h"

#include "fixtures.h"
#include "fs/fileNames.h"
#include "rawDir.h"

#include <QtTest>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace pm;

namespace {

// What a name was given as, kept by the tests as plainly as can be.
struct Given {
    std::optional<RunNames::Written> written;
    bool backup = false;
    int commit = 0; // the last that gave it
};
using Reference = QHash<QString, Given>;

// How `names` answers for `name` otherwise than `reference` does, or nothing; `commit` is the one
// last started.
QString disagreement(const RunNames &names, const Reference &reference, int commit, const QString &name)
{
    const Given expected = reference.value(name);
    const auto written = names.written(name);
    if (written.has_value() != expected.written.has_value())
        return QStringLiteral("%1: written %2").arg(name).arg(written.has_value());
    if (written && (written->from != expected.written->from || written->conversion != expected.written->conversion))
        return QStringLiteral("%1: from %2 (%3), not %4")
            .arg(name, written->from)
            .arg(written->conversion)
            .arg(expected.written->from);
    if (names.backedUp(name) != expected.backup)
        return QStringLiteral("%1: backed up %2").arg(name).arg(!expected.backup);
    if (names.givenByLastCommit(name) != (expected.commit == commit))
        return QStringLiteral("%1: given by commit %2 %3").arg(name).arg(commit).arg(expected.commit != commit);
    return {};
}

// Names never given that are near one given: other case, another last character, one longer, one shorter.
QStringList neighbours(const QString &name)
{
    QString otherLast = name;
    otherLast.back() = QChar(char16_t(otherLast.back().unicode() ^ 1));
    return {name.toUpper(), name.toLower(), otherLast, name + QLatin1Char('x'), name.chopped(1)};
}

// Commits of names that have nothing to do with the ones a test looks at.
void giveOthers(RunNames &names, int commits, int each)
{
    for (int given = 0; given < commits * each; ++given) {
        if (given % each == 0)
            names.startCommit();
        names.addWritten(QStringLiteral("Other %1.h5e").arg(given), QStringLiteral("Other %1.hre").arg(given), true);
    }
}

QList<QStringList> lists(const FoundFiles &found)
{
    QList<QStringList> names;
    for (const FileList &kind : found)
        names << kind.toStringList();
    return names;
}

// What findFiles finds in a directory of these regular files.
QList<QStringList> foundIn(const QSet<QString> &files, const QList<QStringList> &filterLists)
{
    DirectoryListing listing;
    for (const QString &name : files) {
        listing.names << name;
        listing.types.push_back(DT_REG);
    }
    sortListing(listing);
    return lists(findFiles(listing, filterLists));
}

} // namespace

class TestRunNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newNamesAndBackupsAreApart();
    void lastCommitOnly();
    void manyAndLongNames();
    void namesBeginningAsTheirSource_data();
    void namesBeginningAsTheirSource();
    void commitBoundaries();
    void manyCommitsAnswerAsKept();
    void namesNearOthers_data();
    void namesNearOthers();
    void lookupsFromSeveralThreads();
    void listingKeepsWhatStepsAskFor();
    void listingReadOnce_data();
    void listingReadOnce();
    void listingThatCannotBeRead();
    void whatMayBeThere();
    void batchesMergedAsTheReferenceSays();
};

void TestRunNames::newNamesAndBackupsAreApart()
{
    RunNames names(QDir::currentPath());
    QVERIFY(!names.written(u"Lead.h5e"));
    names.startCommit();
    names.addWritten(u"Lead.h5e", u"Lead.5xe", true);
    names.addBackup(u"Lead.5xe");

    const auto lead = names.written(u"Lead.h5e");
    QVERIFY(lead);
    QCOMPARE(lead->from, QStringLiteral("Lead.5xe"));
    QVERIFY(lead->conversion);
    QVERIFY(names.backedUp(u"Lead.5xe"));
    // A backup/NAME is not a name given in the directory, nor the other way round.
    QVERIFY(!names.written(u"Lead.5xe"));
    QVERIFY(!names.backedUp(u"Lead.h5e"));
    // Names differ by case and by every unit, a lone surrogate (a byte that is not UTF-8) included.
    QVERIFY(!names.written(u"lead.h5e"));
    const QString latin1 = QStringLiteral("Caf") + QChar(0xDCE9) + QStringLiteral(".h5e");
    const QString other = QStringLiteral("Caf") + QChar(0xDCEA) + QStringLiteral(".h5e");
    names.addWritten(latin1, u"X.h3e", false);
    QVERIFY(names.written(latin1));
    QVERIFY(!names.written(other));

    // Given again, a name takes its new source.
    names.startCommit();
    names.addWritten(u"Lead.h5e", u"Lead.h3e", false);
    QCOMPARE(names.written(u"Lead.h5e")->from, QStringLiteral("Lead.h3e"));
    QVERIFY(!names.written(u"Lead.h5e")->conversion);
}

void TestRunNames::lastCommitOnly()
{
    RunNames names(QDir::currentPath());
    QVERIFY(!names.lastCommitGaveAny());
    names.startCommit();
    names.addWritten(u"A.h5e", u"A.5xe", true);
    names.addBackup(u"A.5xe");
    QVERIFY(names.lastCommitGaveAny());
    QVERIFY(names.givenByLastCommit(u"A.h5e"));
    QVERIFY(names.givenByLastCommit(u"A.5xe"));

    names.startCommit();
    QVERIFY(!names.lastCommitGaveAny());
    QVERIFY(!names.givenByLastCommit(u"A.h5e"));
    names.addBackup(u"B.5xe");
    // The source of a new name is not a name given.
    names.addWritten(u"B.h5e", u"C.5xe", true);
    QVERIFY(names.givenByLastCommit(u"B.5xe"));
    QVERIFY(names.givenByLastCommit(u"B.h5e"));
    QVERIFY(!names.givenByLastCommit(u"C.5xe"));
    QVERIFY(!names.givenByLastCommit(u"A.5xe"));
    // A name given before and again by this commit counts as this commit's.
    names.addBackup(u"A.5xe");
    QVERIFY(names.givenByLastCommit(u"A.5xe"));
    QVERIFY(names.written(u"A.h5e")); // still given
}

void TestRunNames::manyAndLongNames()
{
    // More names than the first table holds, and a very long name.
    RunNames names(QDir::currentPath());
    names.startCommit();
    constexpr int kCount = 50000;
    for (int i = 0; i < kCount; ++i)
        names.addWritten(QStringLiteral("Preset%1.h5e").arg(i), QStringLiteral("Preset%1.hre").arg(i), true);
    const QString longName = QString(40000, QLatin1Char('x')) + QStringLiteral(".h5e");
    const QString longWide = QString(40000, QChar(0x0142)) + QStringLiteral(".h5e"); // more than a block of text
    names.addBackup(longName);
    names.addWritten(longWide, longName, false);
    names.addWritten(u"After.h5e", u"After.hre", false);
    for (int i = 0; i < kCount; i += 997) {
        const auto w = names.written(QStringLiteral("Preset%1.h5e").arg(i));
        QVERIFY2(w, qPrintable(QString::number(i)));
        QCOMPARE(w->from, QStringLiteral("Preset%1.hre").arg(i));
    }
    QVERIFY(names.written(QStringLiteral("Preset%1.h5e").arg(kCount - 1)));
    QVERIFY(!names.written(QStringLiteral("Preset%1.h5e").arg(kCount)));
    QVERIFY(names.backedUp(longName));
    QVERIFY(!names.backedUp(longName.chopped(1)));
    QCOMPARE(names.written(longWide)->from, longName);
    QVERIFY(!names.written(longWide.chopped(1)));
    QCOMPARE(names.written(u"After.h5e")->from, QStringLiteral("After.hre"));
}

void TestRunNames::namesBeginningAsTheirSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");
    const QString wide = QStringLiteral("Gr") + QChar(0x00FC) + QChar(0x0142) + QStringLiteral("Lead Tone");
    const QString lone = QStringLiteral("Lead Tone ") + QChar(0xDCE9); // a byte that is not UTF-8
    QTest::newRow("extension") << QStringLiteral("Lead Tone 1.h5e") << QStringLiteral("Lead Tone 1.hre");
    QTest::newRow("translation output") << QStringLiteral("Lead Tone 1 - Amp 2.h3e")
                                        << QStringLiteral("Lead Tone 1.h5e");
    QTest::newRow("shorter than its source") << QStringLiteral("Lead Tone.h5e") << QStringLiteral("Lead Tone.h5e.old");
    QTest::newRow("its source whole") << QStringLiteral("Lead Tone 1.hre.h5e") << QStringLiteral("Lead Tone 1.hre");
    QTest::newRow("wide source, bytes after") << wide + QStringLiteral(".h5e") << wide + QStringLiteral(".hre");
    QTest::newRow("bytes source, wide after")
        << QStringLiteral("Lead Tone ") + QChar(0x0142) + QStringLiteral(".h5e") << QStringLiteral("Lead Tone 1.hre");
    QTest::newRow("not UTF-8") << lone + QStringLiteral(".h5e") << lone + QStringLiteral(".hre");
    QTest::newRow("little in common") << QStringLiteral("Lead.h5e") << QStringLiteral("Lead.hre");
    QTest::newRow("case") << QStringLiteral("LEAD TONE 1.h5e") << QStringLiteral("Lead Tone 1.hre");
}

void TestRunNames::namesBeginningAsTheirSource()
{
    QFETCH(QString, name);
    QFETCH(QString, from);
    RunNames names(QDir::currentPath());
    names.startCommit();
    // Enough names before and after that the table is rebuilt.
    for (int i = 0; i < 2000; ++i)
        names.addWritten(QStringLiteral("%1 %2.h5e").arg(from).arg(i), from, true);
    names.addWritten(name, from, true);
    names.addBackup(from);
    for (int i = 0; i < 2000; ++i)
        names.addWritten(QStringLiteral("%1 %2.h5e").arg(name).arg(i), name, false);

    const auto written = names.written(name);
    QVERIFY(written);
    QCOMPARE(written->from, from);
    QVERIFY(written->conversion);
    QVERIFY(names.backedUp(from));
    QVERIFY(!names.written(from));
    QCOMPARE(names.written(name + QStringLiteral(" 1999.h5e"))->from, name);
    // Names that differ in the characters shared with the source, in those after, or in length.
    QString otherFirst = name;
    otherFirst[1] = QChar(otherFirst[1].unicode() ^ 1);
    QString otherLast = name;
    otherLast[name.size() - 1] = QChar(otherLast[name.size() - 1].unicode() ^ 1);
    for (const QString &other : {otherFirst, otherLast, name.chopped(1), name + QLatin1Char('e'), name.toLower()}) {
        if (other != name)
            QVERIFY2(!names.written(other), qPrintable(other));
    }
}

void TestRunNames::commitBoundaries()
{
    // Names given before any commit are no commit's, yet given.
    RunNames names(QDir::currentPath());
    names.addBackup(u"Early.5xe");
    QVERIFY(!names.lastCommitGaveAny());
    QVERIFY(!names.givenByLastCommit(u"Early.5xe"));
    QVERIFY(names.backedUp(u"Early.5xe"));
    names.startCommit();
    QVERIFY(!names.lastCommitGaveAny());
    QVERIFY(names.backedUp(u"Early.5xe"));

    // A translation's outputs from one source, split over two commits.
    names.addWritten(u"Clean Tone.h5e", u"Clean Tone.hre", true);
    names.addWritten(u"Lead Tone - Amp 1.h3e", u"Lead Tone.h5e", false);
    names.addWritten(u"Lead Tone - Amp 2.h3e", u"Lead Tone.h5e", false);
    names.startCommit();
    names.addWritten(u"Lead Tone - Amp 3.h3e", u"Lead Tone.h5e", false);
    names.addBackup(u"Lead Tone.h5e");
    for (const char16_t *output : {u"Lead Tone - Amp 1.h3e", u"Lead Tone - Amp 2.h3e", u"Lead Tone - Amp 3.h3e"}) {
        const auto written = names.written(output);
        QVERIFY(written);
        QCOMPARE(written->from, QStringLiteral("Lead Tone.h5e"));
    }
    QVERIFY(names.givenByLastCommit(u"Lead Tone.h5e"));
    QVERIFY(!names.givenByLastCommit(u"Lead Tone - Amp 2.h3e"));
}

void TestRunNames::manyCommitsAnswerAsKept()
{
    // Many commits, names given again as written or as backups, across commits and rehashes of
    // the table: every answer as the reference gives it.
    constexpr int kCommits = 40;
    constexpr int kEach = 3000;
    RunNames names(QDir::currentPath());
    Reference reference;
    QStringList all;            // every name given, in order
    QStringList writtenBefore;  // names given as written by earlier commits
    QStringList backedUpBefore; // and as backups
    const auto fresh = [](int commit, int i, const char *extension) {
        // Bytes mostly; some with characters above 0xff, some with a byte that is not UTF-8.
        const QString middle = i % 8 == 3   ? QStringLiteral("Gr") + QChar(0x0142 + i % 5)
                               : i % 8 == 5 ? QStringLiteral("Caf") + QChar(0xDC80 + i % 128)
                               : i % 8 == 6 ? QStringLiteral("Caf") + QChar(0x00E9)
                                            : QStringLiteral("Tone");
        return QStringLiteral("%1 %2-%3.%4").arg(middle).arg(commit).arg(i).arg(QLatin1StringView(extension));
    };
    const auto giveWritten = [&](int commit, const QString &name, const QString &from, bool conversion) {
        names.addWritten(name, from, conversion);
        Given &given = reference[name];
        if (given.commit == 0)
            all << name;
        given.written = RunNames::Written{from, conversion};
        given.commit = commit;
    };
    const auto giveBackup = [&](int commit, const QString &name) {
        names.addBackup(name);
        Given &given = reference[name];
        if (given.commit == 0)
            all << name;
        given.backup = true;
        given.commit = commit;
    };
    for (int commit = 1; commit <= kCommits; ++commit) {
        names.startCommit();
        const qsizetype writtenBeforeCount = writtenBefore.size();
        const qsizetype backedUpBeforeCount = backedUpBefore.size();
        const auto earlier = [&](const QStringList &list, qsizetype count, int i) {
            return list.at(
                qsizetype((std::uint64_t(commit) * 7919u + std::uint64_t(i) * 104729u) % std::uint64_t(count)));
        };
        for (int i = 0; i < kEach; ++i) {
            const int kind = commit == 1 ? i % 6 : i % 10;
            if (kind <= 4) { // a conversion: the new name, then the backup of its source
                const QString from = fresh(commit, i, "hre");
                giveWritten(commit, fresh(commit, i, "h5e"), from, true);
                giveBackup(commit, from);
                writtenBefore << fresh(commit, i, "h5e");
                backedUpBefore << from;
            } else if (kind == 5) { // a translation output
                giveWritten(commit, fresh(commit, i, "h3e"), fresh(commit, i - i % 10, "h5e"), false);
            } else if (kind == 6) { // given again, from another source
                giveWritten(commit, earlier(writtenBefore, writtenBeforeCount, i), fresh(commit, i, "again"),
                            i % 4 == 0);
            } else if (kind == 7) { // written before, now a backup too
                giveBackup(commit, earlier(writtenBefore, writtenBeforeCount, i));
            } else if (kind == 8) { // a backup before, now written too
                giveWritten(commit, earlier(backedUpBefore, backedUpBeforeCount, i), fresh(commit, i, "src"), true);
            } else { // a backup again
                giveBackup(commit, earlier(backedUpBefore, backedUpBeforeCount, i));
            }
        }
        QVERIFY(names.lastCommitGaveAny());
        const bool last = commit == kCommits;
        for (qsizetype n = commit % 29; n < all.size(); n += last ? 1 : 29) {
            const QString &name = all.at(n);
            const QString wrong = disagreement(names, reference, commit, name);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("commit %1, %2").arg(commit).arg(wrong)));
            if (n % 4 == 0) {
                for (const QString &near : neighbours(name)) {
                    const QString wrongNear = disagreement(names, reference, commit, near);
                    QVERIFY2(wrongNear.isEmpty(),
                             qPrintable(QStringLiteral("commit %1, %2").arg(commit).arg(wrongNear)));
                }
            }
        }
    }
    // A commit that gives nothing: none is the last commit's, and the rest stays as it was.
    names.startCommit();
    QVERIFY(!names.lastCommitGaveAny());
    for (qsizetype n = 0; n < all.size(); n += 7)
        QVERIFY2(disagreement(names, reference, kCommits + 1, all.at(n)).isEmpty(), qPrintable(all.at(n)));
}

void TestRunNames::namesNearOthers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("others"); // names never given, each close to `name`
    const QChar e(0x00E9);
    const QChar l(0x0142);
    QTest::newRow("bytes") << QStringLiteral("Caf") + e + QStringLiteral(" Tone.h5e")
                           << QStringLiteral("Caf") + e + QStringLiteral(" Tone.hre")
                           << QStringList{QStringLiteral("Cafe Tone.h5e"),
                                          QStringLiteral("Caf") + QChar(0xDCE9) + QStringLiteral(" Tone.h5e"),
                                          QStringLiteral("Caf") + QChar(0x01E9) + QStringLiteral(" Tone.h5e")};
    // Wide characters whose low byte is another name's character.
    QTest::newRow("wide") << QStringLiteral("Tone ") + l + QStringLiteral(".h5e") << QStringLiteral("Tone 1.hre")
                          << QStringList{QStringLiteral("Tone B.h5e"),
                                         QStringLiteral("Tone ") + QChar(0x0143) + QStringLiteral(".h5e")};
    QTest::newRow("not UTF-8") << QStringLiteral("Caf") + QChar(0xDCE9) + QStringLiteral(".h5e")
                               << QStringLiteral("Caf") + QChar(0xDCE9) + QStringLiteral(".hre")
                               << QStringList{QStringLiteral("Caf") + e + QStringLiteral(".h5e"),
                                              QStringLiteral("Caf") + QChar(0xDCEA) + QStringLiteral(".h5e")};
    QTest::newRow("no byte at all") << QString::fromUtf16(u"\u97F3\u8272") << QString::fromUtf16(u"\u97F3\u8272\u00E9")
                                    << QStringList{QString::fromUtf16(u"\u97F3"), QString::fromUtf16(u"\u97F3\u8273"),
                                                   QString::fromUtf16(u"\u00F3\u0072")};
    QTest::newRow("wide source of bytes")
        << QStringLiteral("Lead.h5e") << QStringLiteral("Lead ") + l + QStringLiteral(".hre")
        << QStringList{QStringLiteral("Lead.h5f"), QStringLiteral("Lead ") + l + QStringLiteral(".h5e")};
}

void TestRunNames::namesNearOthers()
{
    QFETCH(QString, name);
    QFETCH(QString, from);
    QFETCH(QStringList, others);
    // As the commit's own, and after commits of other names.
    RunNames names(QDir::currentPath());
    names.startCommit();
    names.addWritten(name, from, true);
    names.addBackup(from);
    for (const int later : {0, 1, 20}) {
        giveOthers(names, later, 500);
        const QString where = QStringLiteral("%1 commits later").arg(later);
        const auto written = names.written(name);
        QVERIFY2(written, qPrintable(where));
        QCOMPARE(written->from, from);
        QVERIFY(written->conversion);
        QVERIFY(names.backedUp(from));
        QVERIFY(!names.written(from));
        QVERIFY(!names.backedUp(name));
        QCOMPARE(names.givenByLastCommit(name), later == 0);
        for (const QString &other : others)
            QVERIFY2(!names.written(other) && !names.backedUp(other), qPrintable(where + QStringLiteral(": ") + other));
    }
}

void TestRunNames::lookupsFromSeveralThreads()
{
    // Several threads reading at once answer as one does.
    RunNames names(QDir::currentPath());
    giveOthers(names, 20, 1000);
    names.startCommit();
    names.addWritten(u"Now.h5e", u"Now.hre", true);
    QStringList asked;
    for (int i = 0; i < 4000; ++i)
        asked << QStringLiteral("Other %1.h5e").arg(i * 7) << QStringLiteral("Other %1.hre").arg(i * 5)
              << QStringLiteral("Never %1.h5e").arg(i);
    asked << QStringLiteral("Now.h5e");
    std::vector<std::optional<RunNames::Written>> written;
    for (const QString &name : asked)
        written.push_back(names.written(name));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (qsizetype i = t; i < asked.size() + t; ++i) {
                    const qsizetype n = i % asked.size();
                    const auto w = names.written(asked.at(n));
                    if (w.has_value() != written[std::size_t(n)].has_value() ||
                        (w && w->from != written[std::size_t(n)]->from))
                        ++wrong;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
    QVERIFY(written.front() && written.back());
}

void TestRunNames::listingKeepsWhatStepsAskFor()
{
    // Regular files with a suffix of the patterns, in any case, under their own bytes; nothing
    // hidden, no directory, no link, nothing with another suffix. From the same reading, the
    // staged files a killed Run left, and nothing else.
    fx::RawDir d;
    const QByteArray notUtf8 = "Caf\xe9.h5e";
    for (const QByteArray &name :
         {QByteArray("Lead.h5e"), QByteArray("LOUD.H5E"), QByteArray("clean.h5e"), QByteArray("Lead.5xb"),
          QByteArray("notes.txt"), QByteArray(".hidden.h5e"), QByteArray("Lead.h5e.bak"), notUtf8,
          // staged files a killed Run left, of today's name and an earlier one, and names near them
          QByteArray(".pm-abcdefghijkl"), QByteArray(".Lead.h5e.pm-abcdefgh"), QByteArray(".pm-short"),
          QByteArray("pm-abcdefghijkl")})
        QVERIFY(d.put(name));
    QCOMPARE(::mkdir((d.bytes() + "/.pm-abcdefghijkm").constData(), 0755), 0);
    QCOMPARE(::mkdir((d.bytes() + "/Folder.h5e").constData(), 0755), 0);
    QCOMPARE(::symlink("Lead.h5e", (d.bytes() + "/Link.h5e").constData()), 0);
    RunNames names(d.path(), RunNames::Batches::Pretended, {"*.h5e", "*.5xb"});
    QCOMPARE(lists(names.find({{"*.h5e"}, {"*.5xb"}, {}})),
             (QList<QStringList>{{decodeFileName(notUtf8), "clean.h5e", "Lead.h5e", "LOUD.H5E"}, {"Lead.5xb"}, {}}));
    QStringList temporaries = names.temporaries();
    temporaries.sort();
    QCOMPARE(temporaries, (QStringList{".Lead.h5e.pm-abcdefgh", ".pm-abcdefghijkl"}));
    // Each list takes only its own patterns from the one listing.
    QCOMPARE(lists(names.find({{"*.5xb"}, {}, {}})), (QList<QStringList>{{"Lead.5xb"}, {}, {}}));
    QVERIFY(RunNames::allFilePatterns().contains(QStringLiteral("*.h5e")));
    QVERIFY(RunNames::allFilePatterns().contains(QStringLiteral("*.h3s")));
}

void TestRunNames::listingReadOnce_data()
{
    QTest::addColumn<RunNames::Batches>("batches");
    QTest::newRow("placed") << RunNames::Batches::Placed;
    QTest::newRow("pretended") << RunNames::Batches::Pretended;
}

void TestRunNames::listingReadOnce()
{
    // Once read, the directory is what it was then and what the batches noted did: a file another
    // program adds later is not seen, one the Run wrote is. A batch noted before the first find is
    // in what is read then: a placed one is on disk already, and the directory is read at the find;
    // a pretended one (a dry run's) changed nothing there, and is merged into a reading made as
    // it is noted.
    QFETCH(RunNames::Batches, batches);
    const bool placed = batches == RunNames::Batches::Placed;
    fx::Dir d;
    d.put("A.h5e", "x");
    d.put("B.h5e", "x");
    RunNames names(d.path(), batches);
    if (placed)
        QVERIFY(QFile::rename(d.file("A.h5e"), d.file("New.h5e")));
    names.noteBatch({"A.h5e"}, {"New.h5e"});
    d.put("Early.h5e", "x");
    const QList<QStringList> filters{{"*.h5e"}, {}, {}};
    QCOMPARE(lists(names.find(filters)).at(0),
             (placed ? QStringList{"B.h5e", "Early.h5e", "New.h5e"} : QStringList{"B.h5e", "New.h5e"}));
    QVERIFY(QFile::remove(d.file("Early.h5e")));
    d.put("Later.h5e", "x");
    // Written then given up in one batch: the written name holds.
    names.noteBatch({"B.h5e", "C.h5e"}, {"C.h5e", "D.h5e"});
    const QStringList early = placed ? QStringList{"Early.h5e"} : QStringList{};
    QCOMPARE(lists(names.find(filters)).at(0), (QStringList{"C.h5e", "D.h5e"} + early + QStringList{"New.h5e"}));
    // A name noted written that the listing holds already is listed once.
    names.noteBatch({}, {"D.h5e", "d.h5e"});
    QCOMPARE(lists(names.find(filters)).at(0),
             (QStringList{"C.h5e", "D.h5e", "d.h5e"} + early + QStringList{"New.h5e"}));
}

void TestRunNames::listingThatCannotBeRead()
{
    fx::Dir d;
    const QString missing = d.file("nowhere");
    RunNames names(missing);
    const QList<QStringList> filters{{"*.h5e"}, {}, {}};
    QCOMPARE(lists(names.find(filters)), (QList<QStringList>{{}, {}, {}}));
    // Nor later, whatever appears there or a batch notes.
    QVERIFY(QDir().mkdir(missing));
    fx::writeFile(missing + QStringLiteral("/A.h5e"), "x");
    names.noteBatch({}, {"B.h5e"});
    QCOMPARE(lists(names.find(filters)), (QList<QStringList>{{}, {}, {}}));
}

void TestRunNames::whatMayBeThere()
{
    // Free only where the listing had no entry of any kind, in any case of its letters, and no
    // batch wrote one since; whatever the listing cannot tell is taken to be there.
    fx::RawDir d;
    for (const QByteArray &name : {QByteArray("Lead.h3e"), QByteArray("LOUD.H3E"), QByteArray("notes.txt")})
        QVERIFY(d.put(name));
    QCOMPARE(::mkdir((d.bytes() + "/Folder.h3e").constData(), 0755), 0);
    QCOMPARE(::symlink("Lead.h3e", (d.bytes() + "/Link.h3e").constData()), 0);
    RunNames names(d.path(), RunNames::Batches::Placed, {"*.h3e"});
    QVERIFY(names.mayBeThere(u"New.h3e")); // nothing read yet: nothing is read for this
    names.find({{"*.h3e"}, {}, {}});
    QVERIFY(d.put("Later.h3e")); // another program's, after the reading
    for (const char16_t *there : {u"Lead.h3e", u"lead.H3E", u"loud.h3e", u"Folder.h3e", u"Link.h3e", u"notes.txt",
                                  u".hidden.h3e", u"Later.txt"})
        QVERIFY2(names.mayBeThere(there), qPrintable(QString::fromUtf16(there)));
    for (const char16_t *free : {u"New.h3e", u"Lead2.h3e", u"Later.h3e"})
        QVERIFY2(!names.mayBeThere(free), qPrintable(QString::fromUtf16(free)));
    // Written by a batch: there, before its names are merged into the others and after. Given up:
    // still taken to be there.
    names.noteBatch({"Lead.h3e"}, {"New.h3e"});
    QVERIFY(names.mayBeThere(u"new.h3e"));
    QVERIFY(names.mayBeThere(u"Lead.h3e"));
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QStringLiteral("Out%1.h3e").arg(i);
    names.noteBatch({}, many);
    for (const QString &name : {many.front(), many.back(), QStringLiteral("New.h3e")})
        QVERIFY2(names.mayBeThere(name), qPrintable(name));
    QVERIFY(!names.mayBeThere(u"Out5000.h3e"));

    RunNames unreadable(d.path() + QStringLiteral("/nowhere"), RunNames::Batches::Pretended, {"*.h3e"});
    unreadable.find({{"*.h3e"}, {}, {}});
    QVERIFY(unreadable.mayBeThere(u"New.h3e"));
}

void TestRunNames::batchesMergedAsTheReferenceSays()
{
    // Batches of names given up and written, more than are held before a merge, with finds only
    // now and then: each find answers as findFiles does on the files the batches leave.
    fx::Dir d;
    QSet<QString> files;
    const auto nameOf = [](std::uint32_t n) {
        static const QStringList forms{QStringLiteral("Tone %1.h5e"), QStringLiteral("TONE %1.h5e"),
                                       QStringLiteral("Gr\u0142 %1.5xb"), QStringLiteral("Tone %1.txt")};
        return forms.at(qsizetype(n % 4)).arg(n / 4);
    };
    // More files than a piece of the listing holds.
    for (std::uint32_t n = 0; n < 30000; n += 3) {
        d.put(nameOf(n), "x");
        if (!nameOf(n).endsWith(QStringLiteral(".txt")))
            files.insert(nameOf(n));
    }
    const QList<QStringList> filters{{"*.h5e"}, {"*.5xb"}, {}};
    RunNames names(d.path(), RunNames::Batches::Pretended, {"*.h5e", "*.5xb"});
    QCOMPARE(lists(names.find(filters)), foundIn(files, filters));
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int batch = 1; batch <= 60; ++batch) {
        QStringList gone;
        QStringList written;
        const int changes = batch % 10 == 0 ? 5000 : int(next() % 200);
        for (int i = 0; i < changes; ++i) {
            const QString name = nameOf(next() % 30000);
            (next() % 2 ? gone : written) << name;
        }
        names.noteBatch(gone, written);
        for (const QString &name : gone)
            files.remove(name);
        for (const QString &name : written) {
            if (!name.endsWith(QStringLiteral(".txt")))
                files.insert(name);
        }
        if (batch % 7 == 0 || batch == 60)
            QCOMPARE(lists(names.find(filters)), foundIn(files, filters));
    }
}

QTEST_GUILESS_MAIN(TestRunNames)
#include "tst_runNames.moc"
