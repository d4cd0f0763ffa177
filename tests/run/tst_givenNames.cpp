// SPDX-License-Identifier: GPL-3.0-or-later
// The names a Run has given: new names with their sources, backups, and what the last commit gave,
// kept exactly (case, names that are not valid UTF-8) however many there are.

#include "run/givenNames.h"

#include <QtTest>

using namespace pm;

class TestGivenNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newNamesAndBackupsAreApart();
    void lastCommitOnly();
    void manyAndLongNames();
    void namesBeginningAsTheirSource_data();
    void namesBeginningAsTheirSource();
};

void TestGivenNames::newNamesAndBackupsAreApart()
{
    GivenNames names;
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

void TestGivenNames::lastCommitOnly()
{
    GivenNames names;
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

void TestGivenNames::manyAndLongNames()
{
    // More names than a block of text and the first table hold, and a name longer than a block.
    GivenNames names;
    names.startCommit();
    constexpr int kCount = 50000;
    for (int i = 0; i < kCount; ++i)
        names.addWritten(QStringLiteral("Preset%1.h5e").arg(i), QStringLiteral("Preset%1.hre").arg(i), true);
    const QString longName = QString(40000, QLatin1Char('x')) + QStringLiteral(".h5e");
    names.addBackup(longName);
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
    QCOMPARE(names.written(u"After.h5e")->from, QStringLiteral("After.hre"));
}

void TestGivenNames::namesBeginningAsTheirSource_data()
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

void TestGivenNames::namesBeginningAsTheirSource()
{
    QFETCH(QString, name);
    QFETCH(QString, from);
    GivenNames names;
    names.startCommit();
    // Enough names before and after that the table is rebuilt from the stored texts.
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

QTEST_GUILESS_MAIN(TestGivenNames)
#include "tst_givenNames.moc"
