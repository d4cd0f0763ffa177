// SPDX-License-Identifier: GPL-3.0-or-later
// A Run that is cancelled, and a Run whose directory cannot be worked in: what is left in the
// directory and what the report says. A cancelled step puts nothing in place, so every file is
// either as the last finished step left it or wholly changed, and no temporary file remains.

#include "fixtures.h"
#include "run/execute.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <unistd.h>

using namespace pm;
using fx::Dir;

namespace {

constexpr int kConverted = 40; // HD 500X presets converted to HD 500
constexpr int kOwn = 10;       // HD 500 presets the edit pass also handles

void fill(const Dir &dir)
{
    for (int i = 0; i < kConverted; ++i)
        dir.put(QStringLiteral("Tone%1.5xe").arg(i, 2, 10, QLatin1Char('0')),
                fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, std::uint32_t(i)));
    for (int i = 0; i < kOwn; ++i)
        dir.put(QStringLiteral("Own%1.h5e").arg(i, 2, 10, QLatin1Char('0')),
                fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, std::uint32_t(100 + i)));
}

// Converts the HD 500X presets, then edits every HD 500 preset; copies what it changes.
RunPlan plan(bool edit = true)
{
    RunPlan p;
    p.target = DeviceVariant::Hd500;
    p.conversions = {Conversion{DeviceVariant::Hd500X, KindSet{true, false, false}}};
    if (edit) {
        p.editKinds = KindSet{true, false, false};
        p.edit.impedance = 3;
        p.edit.amp1 = 5;
    }
    p.backup.converted = KindSet{true, false, false};
    p.backup.edited = KindSet{true, false, false};
    return p;
}

// The directory after a whole Run of `p`.
QMap<QString, QByteArray> after(const RunPlan &p)
{
    Dir dir;
    fill(dir);
    const RunReport report = execute(p, dir.path());
    if (!report.ok() || report.cancelled)
        qFatal("reference Run failed");
    return dir.snapshot();
}

} // namespace

class TestRunCancel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancelLeavesOldOrWholeFiles_data();
    void cancelLeavesOldOrWholeFiles();
    void directoryThatCannotBeWorkedIn_data();
    void directoryThatCannotBeWorkedIn();
    void unreadableDirectory();
};

void TestRunCancel::cancelLeavesOldOrWholeFiles_data()
{
    QTest::addColumn<int>("cancelAfter"); // files done when the cancel comes; -1: never
    QTest::addColumn<int>("filesDone");
    QTest::addColumn<QString>("state");   // what the directory must equal: before, converted, whole
    QTest::newRow("before the first file") << 0 << 0 << "before";
    QTest::newRow("during the conversion") << 5 << 0 << "before";
    QTest::newRow("at the conversion's last file") << kConverted << 0 << "before";
    QTest::newRow("during the edit pass") << kConverted + 3 << kConverted << "converted";
    QTest::newRow("never") << -1 << kConverted + kConverted + kOwn << "whole";
}

void TestRunCancel::cancelLeavesOldOrWholeFiles()
{
    QFETCH(int, cancelAfter);
    QFETCH(int, filesDone);
    QFETCH(QString, state);
    Dir dir;
    fill(dir);
    const QMap<QString, QByteArray> before = dir.snapshot();

    std::atomic_bool cancel = cancelAfter == 0;
    RunOptions options;
    options.progress = [&](int done, int) {
        if (done == cancelAfter)
            cancel = true;
    };
    options.cancelRequested = [&] { return cancel.load(); };
    const RunReport report = execute(plan(), dir.path(), options);

    const QMap<QString, QByteArray> expected =
        state == QLatin1String("before") ? before : state == QLatin1String("converted") ? after(plan(false))
                                                                                       : after(plan());
    // Byte for byte, names included: no file half-changed, no temporary file left behind.
    QCOMPARE(dir.snapshot().keys(), expected.keys());
    QVERIFY(dir.snapshot() == expected);
    QStringList hidden = dir.names().filter(QRegularExpression(QStringLiteral("^\\.")));
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u' ')));

    const bool cancelled = cancelAfter >= 0;
    QCOMPARE(report.cancelled, cancelled);
    QCOMPARE(report.ok(), !cancelled);
    QCOMPARE(report.filesDone, filesDone);
    if (cancelled) {
        QCOMPARE(report.statusText,
                 QStringLiteral("Cancelled: %1 files done; the others are unchanged.").arg(filesDone));
        // Counts and lists are those of the steps put in place.
        QCOMPARE(report.tally.converted.value_or(0), state == QLatin1String("converted") ? kConverted : 0);
        QCOMPARE(report.tally.edited.value_or(0), 0);
        QCOMPARE(report.renamed.size(), state == QLatin1String("converted") ? kConverted : 0);
    } else {
        QCOMPARE(report.tally.edited.value_or(0), kConverted + kOwn);
    }
}

void TestRunCancel::directoryThatCannotBeWorkedIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("gone");
    QTest::newRow("a file") << QStringLiteral("Tone00.5xe");
}

void TestRunCancel::directoryThatCannotBeWorkedIn()
{
    QFETCH(QString, name);
    Dir dir;
    fill(dir);
    const QMap<QString, QByteArray> before = dir.snapshot();
    const QString path = dir.file(name);
    const RunReport report = execute(plan(), path);
    QCOMPARE(report.error, QStringLiteral("No such directory: ") + path);
    QCOMPARE(report.statusText, report.error);
    QVERIFY(!report.ok());
    QCOMPARE(report.tally.converted.value_or(0) + report.tally.edited.value_or(0), 0);
    QVERIFY(report.written.isEmpty() && report.backedUp.isEmpty());
    QVERIFY(dir.snapshot() == before);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("/backup")));
}

void TestRunCancel::unreadableDirectory()
{
    if (::geteuid() == 0)
        QSKIP("root reads every directory");
    Dir dir;
    const QString path = dir.file(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(path));
    fx::writeFile(path + QStringLiteral("/Tone.5xe"), fx::familyFile(FileKind::Preset, DeviceVariant::Hd500X, 1));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const RunReport report = execute(plan(), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(report.error, QStringLiteral("Cannot read directory: ") + path);
    QCOMPARE(report.statusText, report.error);
    QVERIFY(QFileInfo::exists(path + QStringLiteral("/Tone.5xe")));
}

QTEST_GUILESS_MAIN(TestRunCancel)
#include "tst_runCancel.moc"
