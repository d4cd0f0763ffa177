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
        passes << Pass{files, {files, c.seconds, c.maxRssKb}, {files, e.seconds, e.maxRssKb}};
    }
    std::printf("%8s %10s %14s %10s %14s\n", "presets", "convert s", "convert peak MB", "edit s", "edit peak MB");
    for (const Pass &p : std::as_const(passes))
        std::printf("%8d %10.1f %14.1f %10.1f %14.1f\n", p.files, p.convert.seconds,
                    double(p.convert.peakKb) / 1024.0, p.edit.seconds, double(p.edit.peakKb) / 1024.0);
    std::fflush(stdout);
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
