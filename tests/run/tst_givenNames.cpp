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

QTEST_GUILESS_MAIN(TestGivenNames)
#include "tst_givenNames.moc"
