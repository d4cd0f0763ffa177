// SPDX-License-Identifier: GPL-3.0-or-later
// Translation of HD 500 presets into HD 300 presets, as files written per second, against a
// baseline that writes the same number of 200-byte files with plain open/write/close.

#include "formats/bigEndian.h"
#include "formats/newRecordImage.h"
#include "translate/translate.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The number of sources, and so the least work in a round; names padded to four digits run from
// P0000 to P0999.
constexpr int kPresets = 1000;
// Odd, so that the median is one measured value: with 5 rounds it is the third smallest.
constexpr int kRounds = 5;

// A short write counts as a failure, because the returned length must equal the whole size. The
// close comes first in the last expression, so the descriptor is released even when the write
// failed.
bool writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

// An HD 500 preset with two slot-1, two slot-2, one slot-3, two reverb and one wah effect, the
// models varying from preset to preset; every second one uses a second amp.
QByteArray sourcePreset(int i)
{
    QByteArray rec = pm::layout::newRecordBytes();
    struct Fx {
        int category;
        int model;
    };
    // The divisors differ so that the models change out of step: preset 17 has model 10 + 2 = 12
    // in the first block and 32 + 5 = 37 in the second. The whole set of eight repeats after 360
    // presets, their least common multiple.
    const Fx fx[8] = {{5, 10 + i % 15}, {3, 32 + i % 6}, {2, 17 + i % 5}, {4, 30 + i % 9},
                      {6, 11 + i % 8},  {0, 11 + i % 6}, {10, 17 + i % 3}, {4, 31 + i % 8}};
    for (int k = 0; k < 8; ++k) {
        // Blocks are 256 bytes apart: block 0 starts at 1104 and block 7 at 2896.
        const qsizetype b = 1104 + 256 * k;
        pm::be::putU8(rec, b + 1, std::uint8_t(fx[k].category));
        pm::be::putU8(rec, b + 3, std::uint8_t(fx[k].model));
        pm::be::putU8(rec, b + 5, std::uint8_t(k % 6));
        pm::be::putU8(rec, b + 8, std::uint8_t(k % 2));
        // Five floats at b + 20 to b + 100, each from 0.00 to 0.99; for i = 99, k = 0, n = 1 the
        // sum wraps to 0.
        for (int n = 1; n <= 5; ++n)
            pm::be::putF32(rec, b + 20 * n, float((i + k + n) % 100) / 100.0f);
    }
    pm::be::putU8(rec, 347, std::uint8_t(i % 2));
    return rec;
}

// Reads every source, translates it and writes each output; returns the files written, or -1.
int translateAll(const QStringList &sources, const QString &outDir)
{
    int written = 0;
    for (const QString &path : sources) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray rec = f.readAll();
        f.close();
        const QString base = outDir + u'/' + QFileInfo(path).completeBaseName();
        // One source can give several presets, which only the suffix tells apart in the output
        // directory. The total is therefore counted here, not derived from the number of sources.
        for (const auto &out : pm::translate::translateToCompact(rec, pm::translate::CompactVariant::Hd300)) {
            if (!writeFile(QFile::encodeName(base + out.suffix + QLatin1String(".h3e")), out.bytes))
                return -1;
            ++written;
        }
    }
    return written;
}

// Writes through the same writeFile as the translation, and also builds and encodes a path per
// file, so that the two runs differ mainly in reading and translating.
int writeBaseline(int count, const QString &outDir)
{
    const QByteArray bytes(200, '\x5A');
    for (int i = 0; i < count; ++i)
        if (!writeFile(QFile::encodeName(outDir + QStringLiteral("/F%1.h3e").arg(i, 6, 10, QChar('0'))), bytes))
            return -1;
    return count;
}

// Takes a copy, so sorting leaves the caller's rates in round order. The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    // Removes the directory with its contents when main returns, on the error paths too.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "translateBench: no temporary directory\n");
        return 1;
    }
    const QDir dir(tmp.path());
    dir.mkdir(QStringLiteral("src"));
    QStringList sources;
    for (int i = 0; i < kPresets; ++i) {
        const QString path = dir.filePath(QStringLiteral("src/P%1.h5e").arg(i, 4, 10, QChar('0')));
        if (!writeFile(QFile::encodeName(path), sourcePreset(i))) {
            std::fprintf(stderr, "translateBench: cannot write %s\n", qPrintable(path));
            return 1;
        }
        sources << path;
    }

    std::vector<double> translateRates, baselineRates;
    // Set by each translation run and read by the baseline run, which must write just as many
    // files.
    int files = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString outT = dir.filePath(QStringLiteral("t%1").arg(round));
        const QString outB = dir.filePath(QStringLiteral("b%1").arg(round));
        dir.mkdir(outT);
        dir.mkdir(outB);

        // Alternate which of the two runs first, so neither always meets a warmer file system.
        double tSec = 0, bSec = 0;
        // The timers start inside the two lambdas, so making and removing the output directories
        // is not measured.
        auto runTranslation = [&] {
            QElapsedTimer timer;
            timer.start();
            files = translateAll(sources, outT);
            tSec = double(timer.nsecsElapsed()) / 1e9;
            // Both -1 and 0 files count as failure, so the baseline always has something to write.
            return files > 0;
        };
        auto runBaseline = [&] {
            QElapsedTimer timer;
            timer.start();
            const bool ok = writeBaseline(files, outB) == files;
            bSec = double(timer.nsecsElapsed()) / 1e9;
            return ok;
        };
        if (round == 0 && !runTranslation()) { // the first round learns the number of files
            std::fprintf(stderr, "translateBench: translation failed\n");
            return 1;
        }
        // Rounds 0, 2 and 4 translate first, rounds 1 and 3 write the baseline first. In those odd
        // rounds the baseline uses the file count left by the round before, which holds because
        // the sources never change.
        const bool ok = round == 0 ? runBaseline()
                        : round % 2 ? runBaseline() && runTranslation()
                                    : runTranslation() && runBaseline();
        if (!ok) {
            std::fprintf(stderr, "translateBench: writing failed\n");
            return 1;
        }
        translateRates.push_back(files / tSec);
        baselineRates.push_back(files / bSec);
        // Clearing each round's output keeps disk use to the sources and one round.
        QDir(outT).removeRecursively();
        QDir(outB).removeRecursively();
    }

    const double t = median(translateRates);
    const double b = median(baselineRates);
    // Above 1 the translation is the slower one: 12000 baseline files/s against 8000 translated
    // gives 1.50x, which meets the target.
    const double ratio = b / t;
    std::printf("translate HD 500 -> HD 300: %d presets, %d files per round, median of %d rounds\n", kPresets, files,
                kRounds);
    std::printf("  translation: %.0f files/s\n  baseline:    %.0f files/s\n  ratio:       %.2fx (target within 2x: %s)\n",
                t, b, ratio, ratio <= 2.0 ? "met" : "missed");
    // A missed target is only printed; the exit code is 1 just for failed setup, translation or
    // writing.
    return 0;
}
