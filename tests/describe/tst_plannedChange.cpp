// SPDX-License-Identifier: GPL-3.0-or-later
// What the preview says a plan does to a file is what the Run then writes: the planned bytes of
// each file against the file a real Run leaves, for conversions, edits and both at once, and the
// one-line tone the preview shows.

#include "fixtures.h"

#include "describe/plannedChange.h"
#include "formats/familyLayout.h"
#include "plan/inputDefaults.h"
#include "run/execute.h"

#include <QtTest>

using namespace pm;
using namespace pm::describe;
namespace rec = layout::rec;

namespace {

} // namespace

class TstPlannedChange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plannedBytesAreWhatTheRunWrites_data();
    void plannedBytesAreWhatTheRunWrites();
    void filesThePlanLeavesAlone();
    void toneOfAConversionWithEdit();
};

void TstPlannedChange::plannedBytesAreWhatTheRunWrites_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("direction");
    // Into the HD Desktop: another input family, so inputs are remapped (and fall back).
    QTest::newRow("convert a setlist") << "Live.5xs"
                                       << "Live.hbs" << true << false << 0;
    QTest::newRow("convert a bundle") << "Big.hrb"
                                      << "Big.hbb" << true << false << 0;
    QTest::newRow("edit own preset") << "Lead.hbe"
                                     << "Lead.hbe" << false << true << 0;
    QTest::newRow("convert then edit") << "Live.5xs"
                                       << "Live.hbs" << true << true << 0;
    QTest::newRow("amps to pre-amps") << "Lead.hbe"
                                      << "Lead.hbe" << false << false << int(AmpDirection::AmpToPreAmp);
}

void TstPlannedChange::plannedBytesAreWhatTheRunWrites()
{
    QFETCH(QString, source);
    QFETCH(QString, written);
    QFETCH(bool, convert);
    QFETCH(bool, edit);
    QFETCH(int, direction);
    const std::optional<ExtensionMatch> m = matchExtension(source);
    QVERIFY(m);
    // Amp 1 a full amp (Treadplate) in every record, so that switching to pre-amps has work.
    QByteArray bytes = fx::familyFile(m->kind, m->variant, 17, fx::Inputs::MostlyKnown);
    fx::setInRecords(bytes, m->kind, rec::amp1Model, 11);

    RunPlan plan;
    plan.target = DeviceVariant::Desktop;
    plan.inputs = defaultInputs(DeviceVariant::Desktop);
    if (convert) {
        Conversion c;
        c.source = m->variant;
        c.kinds = {true, true, true};
        plan.conversions.push_back(c);
    }
    if (edit) {
        plan.editKinds = {true, true, true};
        plan.edit.amp1 = 11;
        plan.edit.mic2 = 7;
        plan.edit.impedance = 3;
    }
    plan.ampDirection = AmpDirection(direction);
    if (direction != 0)
        plan.editKinds = {true, true, true};

    const std::optional<PlannedFile> planned = plannedFile(plan, source, bytes);
    QVERIFY(planned);
    QCOMPARE(planned->name, written);

    fx::Dir d;
    d.put(source, bytes);
    const RunReport report = execute(plan, d.path());
    QVERIFY2(report.ok(), qPrintable(report.statusText));
    QVERIFY(d.has(written));
    QVERIFY(planned->bytes != bytes);
    QCOMPARE(planned->bytes, d.get(written));
}

void TstPlannedChange::filesThePlanLeavesAlone()
{
    RunPlan plan;
    plan.target = DeviceVariant::Hd500;
    Conversion c;
    c.source = DeviceVariant::Pro;
    c.kinds = {true, false, false}; // presets only
    plan.conversions.push_back(c);
    const QByteArray setlist = fx::familyFile(FileKind::Setlist, fx::Hr, 2);
    QVERIFY(!plannedFile(plan, QStringLiteral("Live.hrs"), setlist));
    QVERIFY(!plannedFile(plan, QStringLiteral("Live.5xs"), setlist));
    // Too short for its kind: the Run leaves it as it is.
    QVERIFY(!plannedFile(plan, QStringLiteral("Lead.hre"), fx::familyFile(FileKind::Preset, fx::Hr, 3).left(4000)));
    QVERIFY(plannedFile(plan, QStringLiteral("Lead.hre"), fx::familyFile(FileKind::Preset, fx::Hr, 3)));

    fx::Dir d;
    d.put("Live.hrs", setlist);
    QCOMPARE(plannedTone(plan, d.file("Live.hrs")).summary, QStringLiteral("no change"));
    QVERIFY(plannedTone(plan, d.file("Missing.hre")).summary.isEmpty());
}

void TstPlannedChange::toneOfAConversionWithEdit()
{
    // Every preset on amp 1 Treadplate (byte 11), inputs the HD 500 maps onto the HD Pro's codes.
    QByteArray setlist = fx::familyFile(FileKind::Setlist, fx::H5, 5);
    fx::setInRecords(setlist, FileKind::Setlist, rec::amp1Model, 11);
    fx::setInRecords(setlist, FileKind::Setlist, rec::input1Source, 1);
    fx::setInRecords(setlist, FileKind::Setlist, rec::input2Source, 0);
    fx::Dir d;
    d.put("Live.h5s", setlist);
    RunPlan plan;
    plan.target = DeviceVariant::Pro;
    plan.inputs = defaultInputs(DeviceVariant::Pro);
    plan.conversions.push_back(Conversion{DeviceVariant::Hd500, {false, false, true}});
    plan.editKinds = {false, false, true};
    plan.edit.amp1 = 12;
    const FileTone tone = plannedTone(plan, d.file("Live.h5s"));
    QCOMPARE(tone.summary,
             QStringLiteral("model: HD 500 \u2192 HD Pro; amp 1: Treadplate \u2192 Brit P-75 Nrm in 64 presets"));
    QCOMPARE(tone.details.count(QStringLiteral("  amp 1: Treadplate \u2192 Brit P-75 Nrm")), 64);
}

QTEST_GUILESS_MAIN(TstPlannedChange)
#include "tst_plannedChange.moc"
