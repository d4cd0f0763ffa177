// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli convert (with backups) on directories of 5,000, 10,000 and 20,000 presets: every
// file handled, and the time and peak memory printed for each size. Time should grow about
// linearly and memory stay nearly flat; only generous bounds are asserted (the machine may be
// busy). The child runs with a small sanitizer quarantine, so that its peak memory is its own.
// In the long mode (PATCHMORPH_LONG=1, set by make reliability) 100,000 presets are converted
// and then edited, against 10,000 as the baseline of the same run.

#include "reliability_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace rel;

namespace {

struct Measure {
    int files = 0;
    double seconds = 0;
    long peakKb = 0;
};

} // namespace

class TstScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manyPresets();
    void hundredThousandPresets();
    void undoOfBundles();
};

namespace {

// `files` HD 500X presets "Tone NNNNNN.5xe" in `dir`, with varied names and inputs.
void fillPresets(const QString &dir, int files)
{
    const QByteArray base = familyFile(FileKind::Preset, X5, 3);
    for (int i = 0; i < files; ++i) {
        QByteArray bytes = base;
        bytes[40] = char('A' + i % 26);
        bytes[4134] = char(i % 10);
        writeFile(dir + QStringLiteral("/Tone %1.5xe").arg(i, 6, 10, QLatin1Char('0')), bytes);
    }
}

} // namespace

void TstScale::hundredThousandPresets()
{
    if (qEnvironmentVariableIntValue("PATCHMORPH_LONG") == 0)
        QSKIP("the long mode only (PATCHMORPH_LONG=1, as make reliability sets it)");
    struct Pass {
        int files;
        Measure convert;
        Measure edit;
        Measure undoEdit;
        Measure undoConvert;
    };
    QList<Pass> passes;
    for (int files : {10000, 100000}) {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        fillPresets(tmp.path(), files);
        ChildOptions o;
        o.smallSanitizerQuarantine = true;
        const ChildResult c =
            runCli({QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500")}, o, 3600000);
        QVERIFY2(c.exited && c.exitCode == 0, qPrintable(c.err.left(2000)));
        const QStringList edit{QStringLiteral("edit"), tmp.path(), QStringLiteral("--model"), QStringLiteral("500"),
                               QStringLiteral("--inz"), QStringLiteral("3.5M")};
        const ChildResult e = runCli(edit, o, 3600000);
        QVERIFY2(e.exited && e.exitCode == 0, qPrintable(e.err.left(2000)));
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("*.h5e")}, QDir::Files).size(), files);
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("*.5xe")}, QDir::Files).size(), 0);
        // The originals as they were, then the converted files before the edit.
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("backup"))).entryList(QDir::Files).size(), 2 * files);
        const QByteArray last = readFile(tmp.filePath(QStringLiteral("Tone %1.h5e").arg(files - 1, 6, 10, QLatin1Char('0'))));
        QCOMPARE(std::uint8_t(last[11]), std::uint8_t(39));
        QCOMPARE(std::uint8_t(last[3578]), std::uint8_t(8)); // "3.5M"
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.pm-")).size(), 0);
        // Undo takes the edit back, then the conversion: every file as it was, within bounded memory.
        const ChildResult ue = runCli({QStringLiteral("undo"), tmp.path()}, o, 3600000);
        QVERIFY2(ue.exited && ue.exitCode == 0, qPrintable(ue.err.left(2000)));
        QCOMPARE(ue.lastLine(), QStringLiteral("Undone: %1 files put back, 0 files removed.").arg(files));
        const ChildResult uc = runCli({QStringLiteral("undo"), tmp.path()}, o, 3600000);
        QVERIFY2(uc.exited && uc.exitCode == 0, qPrintable(uc.err.left(2000)));
        QCOMPARE(uc.lastLine(), QStringLiteral("Undone: %1 files put back, 0 files removed.").arg(files));
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("*.5xe")}, QDir::Files).size(), files);
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("*.h5e")}, QDir::Files).size(), 0);
        QByteArray original = familyFile(FileKind::Preset, X5, 3);
        original[40] = char('A' + (files - 1) % 26);
        original[4134] = char((files - 1) % 10);
        QCOMPARE(readFile(tmp.filePath(QStringLiteral("Tone %1.5xe").arg(files - 1, 6, 10, QLatin1Char('0')))),
                 original);
        passes << Pass{files,
                       {files, c.seconds, c.maxRssKb},
                       {files, e.seconds, e.maxRssKb},
                       {files, ue.seconds, ue.maxRssKb},
                       {files, uc.seconds, uc.maxRssKb}};
    }
    std::printf("%8s %10s %14s %10s %14s %10s %14s %10s %14s\n", "presets", "convert s", "convert peak MB", "edit s",
                "edit peak MB", "undo e s", "undo e MB", "undo c s", "undo c MB");
    const auto mb = [](const Measure &m) { return double(m.peakKb) / 1024.0; };
    for (const Pass &p : std::as_const(passes))
        std::printf("%8d %10.1f %14.1f %10.1f %14.1f %10.1f %14.1f %10.1f %14.1f\n", p.files, p.convert.seconds,
                    mb(p.convert), p.edit.seconds, mb(p.edit), p.undoEdit.seconds, mb(p.undoEdit),
                    p.undoConvert.seconds, mb(p.undoConvert));
    std::fflush(stdout);
    // Undo's memory follows the Run's, not the number of files (generous: the sanitizers' own
    // memory varies).
    for (const Pass &p : std::as_const(passes)) {
        QVERIFY2(p.undoEdit.peakKb < 2 * p.edit.peakKb + 16 * 1024, "undo of the edit holds what the Run did not");
        QVERIFY2(p.undoConvert.peakKb < 2 * p.convert.peakKb + 16 * 1024,
                 "undo of the conversion holds what the Run did not");
    }
}

// 300 bundles converted and undone: the bytes of every bundle go back, and undo's memory stays near
// the Run's.
void TstScale::undoOfBundles()
{
    if (qEnvironmentVariableIntValue("PATCHMORPH_LONG") == 0)
        QSKIP("the long mode only (PATCHMORPH_LONG=1, as make reliability sets it)");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QMap<QString, QByteArray> before;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("Bundle %1.5xb").arg(i, 3, 10, QLatin1Char('0'));
        before.insert(name, familyFile(FileKind::Bundle, X5, std::uint32_t(i)));
        writeFile(tmp.filePath(name), before.value(name));
    }
    ChildOptions o;
    o.smallSanitizerQuarantine = true;
    const ChildResult c =
        runCli({QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500")}, o, 3600000);
    QVERIFY2(c.exited && c.exitCode == 0, qPrintable(c.err.left(2000)));
    const ChildResult u = runCli({QStringLiteral("undo"), tmp.path()}, o, 3600000);
    QVERIFY2(u.exited && u.exitCode == 0, qPrintable(u.err.left(2000)));
    QCOMPARE(u.lastLine(), QStringLiteral("Undone: 300 files put back, 0 files removed."));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(tmp.filePath(it.key())), it.value());
    std::printf("300 bundles: convert %.1f s, %.1f MB; undo %.1f s, %.1f MB\n", c.seconds, double(c.maxRssKb) / 1024.0,
                u.seconds, double(u.maxRssKb) / 1024.0);
    std::fflush(stdout);
    QVERIFY2(u.maxRssKb < 2 * c.maxRssKb + 16 * 1024, "undo of the bundles holds what the Run did not");
}

void TstScale::manyPresets()
{
    QList<Measure> results;
    for (int files : {5000, 10000, 20000}) {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray base = familyFile(FileKind::Preset, X5, 3);
        for (int i = 0; i < files; ++i) {
            QByteArray bytes = base;
            bytes[40] = char('A' + i % 26); // varied names and inputs
            bytes[4134] = char(i % 10);
            writeFile(tmp.filePath(QStringLiteral("Tone %1.5xe").arg(i, 5, 10, QLatin1Char('0'))), bytes);
        }
        Measure m;
        m.files = files;
        ChildOptions o;
        o.smallSanitizerQuarantine = true;
        const ChildResult c =
            runCli({QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500")}, o, 600000);
        QVERIFY2(c.exited && c.exitCode == 0, qPrintable(c.err.left(2000)));
        QVERIFY(c.out.endsWith(QStringLiteral("Done: %1 files patched and renamed. Backup created.\n").arg(files)));
        m.seconds = c.seconds;
        m.peakKb = c.maxRssKb;
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("*.h5e")}, QDir::Files).size(), files);
        QCOMPARE(QDir(tmp.path()).entryList({QStringLiteral("*.5xe")}, QDir::Files).size(), 0);
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("backup"))).entryList(QDir::Files).size(), files);
        const QByteArray last = readFile(tmp.filePath(QStringLiteral("Tone %1.h5e").arg(files - 1, 5, 10, QLatin1Char('0'))));
        QCOMPARE(last.size(), 4136);
        QCOMPARE(std::uint8_t(last[11]), std::uint8_t(39)); // HD 500
        results << m;
    }

    std::printf("%8s %12s %12s %14s\n", "presets", "seconds", "ms/file", "peak MB");
    for (const Measure &m : std::as_const(results))
        std::printf("%8d %12.2f %12.3f %14.1f\n", m.files, m.seconds, 1000 * m.seconds / m.files, double(m.peakKb) / 1024.0);
    std::fflush(stdout);

    // Four times the files: well under sixteen times the time (quadratic growth would show), and
    // memory far from four times (bytes held per file would show).
    const Measure &small = results.first();
    const Measure &large = results.last();
    QVERIFY2(large.seconds < 10 * small.seconds + 5, "time grows faster than the number of files");
    QVERIFY2(large.peakKb < 2 * small.peakKb + 64 * 1024, "memory grows with the number of files");
}

QTEST_GUILESS_MAIN(TstScale)
#include "tst_scale.moc"
