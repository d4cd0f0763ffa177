// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of a setlist Run as both front ends build it, and the run of slots the window fills
// from a first slot.

#include "forms/setlistPlan.h"
#include "plan/inputDefaults.h"

#include <QtTest>

using namespace pm;
using Action = SetlistWork::Action;

Q_DECLARE_METATYPE(pm::FileKind)
Q_DECLARE_METATYPE(pm::SetlistWork::Action)

class TstSetlistPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plan_data();
    void plan();
    void slotsFrom_data();
    void slotsFrom();
};

void TstSetlistPlan::plan_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("backupAsked");
    QTest::addColumn<bool>("backup");
    // Only put replaces a file, so only put keeps a copy.
    QTest::newRow("put") << Action::Put << true << true;
    QTest::newRow("put, no backup") << Action::Put << false << false;
    QTest::newRow("extract") << Action::Extract << true << false;
    QTest::newRow("assemble") << Action::Assemble << true << false;
}

void TstSetlistPlan::plan()
{
    QFETCH(Action, action);
    QFETCH(bool, backupAsked);
    QFETCH(bool, backup);
    SetlistWork work;
    work.action = action;
    work.container = QStringLiteral("/d/Live.h5s");
    work.parts = QStringList{QStringLiteral("/d/A.hre")};
    for (const bool dryRun : {false, true}) {
        const RunPlan p = setlistPlan(work, DeviceVariant::Pro, dryRun, backupAsked);
        QCOMPARE(p.dryRun, dryRun);
        QVERIFY(p.setlistWork);
        QCOMPARE(p.setlistWork->backup, backup);
        QCOMPARE(p.setlistWork->container, work.container);
        QCOMPARE(p.setlistWork->parts, work.parts);
        // A converted record's inputs are the written model's defaults, not the HD 500's.
        QCOMPARE(p.inputs, defaultInputs(DeviceVariant::Pro));
        QVERIFY(p.inputs != defaultInputs(DeviceVariant::Hd500));
        QVERIFY(!p.target && p.conversions.empty() && !anyKind(p.editKinds));
    }
}

void TstSetlistPlan::slotsFrom_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("want"); // "set:slot,..." 0-based; "none" when they do not fit

    QTest::newRow("setlist start") << FileKind::Setlist << 0 << 0 << 3 << "0:0,0:1,0:2";
    QTest::newRow("setlist, to the last slot") << FileKind::Setlist << 0 << 62 << 2 << "0:62,0:63";
    QTest::newRow("setlist, past the last slot") << FileKind::Setlist << 0 << 63 << 2 << "none";
    QTest::newRow("setlist has one set") << FileKind::Setlist << 1 << 0 << 1 << "none";
    QTest::newRow("bundle, into the next set") << FileKind::Bundle << 6 << 63 << 2 << "6:63,7:0";
    QTest::newRow("bundle, its last slot") << FileKind::Bundle << 7 << 63 << 1 << "7:63";
    QTest::newRow("bundle, past its end") << FileKind::Bundle << 7 << 63 << 2 << "none";
    QTest::newRow("nothing to put") << FileKind::Bundle << 0 << 0 << 0 << "none";
}

void TstSetlistPlan::slotsFrom()
{
    QFETCH(FileKind, kind);
    QFETCH(int, set);
    QFETCH(int, slot);
    QFETCH(int, count);
    QFETCH(QString, want);
    const std::optional<std::vector<ops::Slot>> got = pm::slotsFrom(kind, ops::Slot{set, slot}, count);
    if (want == QLatin1String("none")) {
        QVERIFY(!got);
        return;
    }
    QVERIFY(got);
    QStringList shown;
    for (const ops::Slot &s : *got)
        shown << QStringLiteral("%1:%2").arg(s.setlist).arg(s.index);
    QCOMPARE(shown.join(QLatin1Char(',')), want);
}

QTEST_MAIN(TstSetlistPlan)
#include "tst_setlistPlan.moc"
