// SPDX-License-Identifier: GPL-3.0-or-later
// `patchmorph-cli diff` of two bundles (512 presets each) against `cmp` of the same two files, in
// the same run, with a warm cache. Each round times a batch of `cmp` runs and a batch of `diff`
// runs, in an order that alternates from round to round; the ratio is the median of the rounds'
// ratios, so a busy machine moves numerator and baseline together.
//
// Pairs: "equal" (a copy), "last preset" (amp 1 of set 8, preset 64 changed: cmp reads both files
// to their end, as diff does), "one set edited" (amp 1 of the 64 presets of set 3) and "every preset
// edited" (amp 1 of all 512, as an edit of the whole bundle leaves it; cmp stops at the first
// difference, near the start, so this ratio says how far diff's work per preset goes past reading).
//
// The table also gives `patchmorph-cli --version` alone: the part of each diff run that is the
// start of the program (loading Qt and the libraries) rather than the comparison.
//
// Usage: bench_diffBench [WORKDIR]   (default: a temporary directory under the current one)
// Environment: PATCHMORPH_BENCH_REPEATS=N rounds (default 15); PATCHMORPH_BENCH_BATCH=N runs per
// batch (default 10).

#include "spawnQuiet.h"
#include "formats/familyLayout.h"
#include "model/deviceVariant.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using namespace pm;
namespace rec = layout::rec;

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

// Runs a program to its end with its output to /dev/null; its exit status, or -1.
int run(const std::vector<QByteArray> &args)
{
    const std::optional<Spawned> r = spawnQuiet(args);
    return r ? r->status : -1;
}

double timeBatch(const std::vector<QByteArray> &args, int batch, int expected, bool &ok)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i)
        ok = ok && run(args) == expected;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An HD 500 bundle of random bytes with the model's identification bytes.
QByteArray bundle()
{
    QByteArray b(layout::kBundleSize, '\0');
    QRandomGenerator gen(29);
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(gen.bounded(256));
    const std::optional<layout::ModelIdentity> id = layout::identity(DeviceVariant::Hd500);
    for (const layout::IdPosition &p : layout::identificationPositions(FileKind::Bundle))
        b[p.pos] = char(layout::identityValue(*id, p.field));
    return b;
}

// `b` with amp 1 of records [first, first + count) set to the Flip Top.
QByteArray withAmp(QByteArray b, int first, int count)
{
    const std::vector<qsizetype> &records = layout::recordOffsets(FileKind::Bundle);
    for (int r = first; r < first + count; ++r)
        b[records[std::size_t(r)] + rec::amp1Model] = char(b[records[std::size_t(r)] + rec::amp1Model] ^ 0x01);
    return b;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir work(base + QStringLiteral("/diffbench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a directory under %s\n", qPrintable(base));
        return 1;
    }
    const int rounds = envInt("PATCHMORPH_BENCH_REPEATS", 15);
    const int batch = envInt("PATCHMORPH_BENCH_BATCH", 10);

    const QByteArray a = bundle();
    struct Pair {
        const char *name;
        QByteArray other;
        int status; // of both programs: 0 equal, 1 different
    };
    const std::vector<Pair> pairs{
        {"equal", a, 0},
        {"last preset", withAmp(a, 511, 1), 1},
        {"one set edited", withAmp(a, 128, 64), 1},
        {"every preset edited", withAmp(a, 0, 512), 1},
    };
    const QByteArray pathA = QDir(work.path()).filePath(QStringLiteral("A.h5b")).toLocal8Bit();
    if (!write(QString::fromLocal8Bit(pathA), a))
        return 1;

    std::printf("diff of two bundles (512 presets each) against cmp, warm cache; %d rounds of %d runs\n", rounds,
                batch);
    bool ok = true;
    const std::vector<QByteArray> start{PATCHMORPH_CLI_PATH, "--version"};
    timeBatch(start, 2, 0, ok);
    std::vector<double> starts;
    for (int r = 0; r < rounds; ++r)
        starts.push_back(timeBatch(start, batch, 0, ok) / batch * 1000);
    std::printf("patchmorph-cli --version alone (the start of the program): %.2f ms/run\n", median(starts));
    const double startMs = median(starts);
    std::printf("%-22s %12s %12s %8s %18s\n", "pair", "cmp ms/run", "diff ms/run", "ratio", "without the start");
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const QByteArray pathB = QDir(work.path()).filePath(QStringLiteral("B%1.h5b").arg(p)).toLocal8Bit();
        if (!write(QString::fromLocal8Bit(pathB), pairs[p].other))
            return 1;
        const std::vector<QByteArray> cmp{"cmp", pathA, pathB};
        const std::vector<QByteArray> diff{PATCHMORPH_CLI_PATH, "diff", pathA, pathB};
        // Both files in the cache, both programs loaded once.
        bool warm = true;
        timeBatch(cmp, 2, pairs[p].status, warm);
        timeBatch(diff, 2, pairs[p].status, warm);
        std::vector<double> ratios, cmpTimes, diffTimes;
        for (int r = 0; r < rounds; ++r) {
            double c = 0, d = 0;
            if (r % 2 == 0) {
                c = timeBatch(cmp, batch, pairs[p].status, ok);
                d = timeBatch(diff, batch, pairs[p].status, ok);
            } else {
                d = timeBatch(diff, batch, pairs[p].status, ok);
                c = timeBatch(cmp, batch, pairs[p].status, ok);
            }
            ratios.push_back(d / c);
            cmpTimes.push_back(c / batch * 1000);
            diffTimes.push_back(d / batch * 1000);
        }
        std::printf("%-22s %12.2f %12.2f %7.2fx %17.2fx\n", pairs[p].name, median(cmpTimes), median(diffTimes),
                    median(ratios), (median(diffTimes) - startMs) / median(cmpTimes));
        std::fflush(stdout);
        ok = ok && warm;
    }
    if (!ok) {
        std::fprintf(stderr, "a run ended with an unexpected exit status\n");
        return 1;
    }
    return 0;
}
