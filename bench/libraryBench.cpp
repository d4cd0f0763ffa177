// SPDX-License-Identifier: GPL-3.0-or-later
// Library benchmark, on the mixed set of bench_cliBench (100 bundles, 200 setlists and 2000 HD Pro
// presets: 66,000 presets, 273 MB), warm in the page cache:
// - `patchmorph-cli ls DIR --json > /dev/null` (and --csv, and the text) against `cat` of the same
//   files to /dev/null, and the peak memory of `ls` and of `info --json` of the directory;
// - the window's reading (the loader feeding the table model and its filter) against the same
//   `cat`, and when its first rows arrive as a share of the whole;
// - filtering the 66,000 rows on one typed character and re-sorting them by each column, against
//   a plain pass over every row's name (the baseline), in the same run;
// - the heap held per row beyond the file names, at 66,000 rows and at 660,000.
// Each ratio is the median over the rounds of that round's run divided by its baseline.
//
// Usage: bench_libraryBench [WORKDIR]   (default: a temporary directory under the current one)
// Environment: PATCHMORPH_BENCH_REPEATS=N rounds (default 5)

#include "spawnQuiet.h"
#include "app/libraryLoader.h"
#include "app/libraryModel.h"
#include "describe/directoryFiles.h"
#include "describe/libraryRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using namespace pm;
using Clock = QElapsedTimer;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "bench_libraryBench: %s\n", qPrintable(why));
    std::exit(1);
}

struct Child {
    int status = -1;
    double seconds = 0;
    long maxRssKiB = 0;
};

// Runs `args` to its end with its standard output on /dev/null.
Child run(const QStringList &args)
{
    std::vector<QByteArray> storage;
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    Child c;
    Clock clock;
    clock.start();
    const std::optional<Spawned> r = spawnQuiet(storage);
    if (!r)
        fail(QStringLiteral("cannot start ") + args.first());
    c.seconds = double(clock.nsecsElapsed()) / 1e9;
    c.status = r->status;
    c.maxRssKiB = r->maxRssKiB;
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // small blocks and the large ones mapped on their own
}

// The bytes the file table's names take: path and label of every file.
std::size_t nameBytes(const describe::LibraryTable &t)
{
    std::size_t bytes = 0;
    for (const describe::LibraryFile &f : t.files())
        bytes += std::size_t(f.path.capacity() + f.label.capacity()) * 2 + 2 * 24;
    return bytes;
}

struct WindowRead {
    double seconds = 0, firstRows = 0;
    int rows = 0;
};

// The window's reading: the loader's batches appended to the model under its sorting filter.
WindowRead windowRead(const QString &dir)
{
    LibraryModel model;
    LibraryFilter filter(&model);
    filter.sort(-1);
    LibraryLoader loader;
    WindowRead r;
    Clock clock;
    QEventLoop loop;
    QObject::connect(&loader, &LibraryLoader::batch, &loop,
                     [&](const std::shared_ptr<const describe::LibraryTable> &rows, int, int) {
                         const bool first = model.rowCount() == 0 && rows->rowCount() > 0;
                         model.append(*rows);
                         if (first)
                             r.firstRows = double(clock.nsecsElapsed()) / 1e9;
                     });
    QObject::connect(&loader, &LibraryLoader::finished, &loop, &QEventLoop::quit);
    clock.start();
    loader.load(dir);
    loop.exec();
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.rows = filter.rowCount();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = std::max(1, qEnvironmentVariableIntValue("PATCHMORPH_BENCH_REPEATS") > 0
                                        ? qEnvironmentVariableIntValue("PATCHMORPH_BENCH_REPEATS")
                                        : 5);
    const QString cli = QStringLiteral(PATCHMORPH_CLI_PATH);
    QTemporaryDir work(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/libraryBench-XXXXXX")
                                : QDir::currentPath() + QStringLiteral("/libraryBench-XXXXXX"));
    if (!work.isValid())
        fail(QStringLiteral("cannot make a working directory"));
    const QString dir = work.filePath(QStringLiteral("mixed"));
    if (run({QStringLiteral(PATCHMORPH_GENERATOR_PATH), QStringLiteral("--generate"), QStringLiteral("mixed"), dir})
            .status != 0)
        fail(QStringLiteral("cannot generate the mixed set"));
    const QStringList files = describe::modelFilesIn(dir);
    QStringList cat{QStringLiteral("cat")};
    cat << files;
    std::printf("library benchmark: %lld files in %s, %d rounds, load %.2f\n", static_cast<long long>(files.size()),
                qPrintable(dir), repeats, loadAverage());
    run(cat); // into the page cache

    // ---- the command line (first, while this process is small: a child's peak starts at ours)
    struct Cli {
        const char *label;
        QStringList args;
        std::vector<double> ratios;
        long peakKiB = 0;
    };
    std::vector<Cli> clis{
        {"ls --json", {cli, QStringLiteral("ls"), dir, QStringLiteral("--json")}, {}, 0},
        {"ls --csv", {cli, QStringLiteral("ls"), dir, QStringLiteral("--csv")}, {}, 0},
        {"ls (text)", {cli, QStringLiteral("ls"), dir}, {}, 0},
        {"ls --duplicates", {cli, QStringLiteral("ls"), dir, QStringLiteral("--duplicates")}, {}, 0},
        {"info --json", {cli, QStringLiteral("info"), dir, QStringLiteral("--json")}, {}, 0},
    };
    for (int round = 0; round < repeats; ++round) {
        const double baseline = run(cat).seconds;
        for (Cli &c : clis) {
            const Child child = run(c.args);
            if (child.status != 0)
                fail(QStringLiteral("%1 exited with %2").arg(QLatin1String(c.label)).arg(child.status));
            c.ratios.push_back(child.seconds / baseline);
            c.peakKiB = std::max(c.peakKiB, child.maxRssKiB);
        }
    }
    std::printf("\n%-18s %10s %12s\n", "command", "x cat", "peak MiB");
    for (const Cli &c : clis)
        std::printf("%-18s %10.2f %12.1f\n", c.label, median(c.ratios), double(c.peakKiB) / 1024.0);

    // ---- the window's reading
    std::vector<double> complete, first;
    int rows = 0;
    for (int round = 0; round < repeats; ++round) {
        const double baseline = run(cat).seconds;
        const WindowRead w = windowRead(dir);
        complete.push_back(w.seconds / baseline);
        first.push_back(w.firstRows / w.seconds);
        rows = w.rows;
    }
    std::printf("\nwindow library of %d rows: complete %.2f x cat, first rows after %.3f of it\n", rows,
                median(complete), median(first));

    // ---- filter and sort, against a pass over every row's name
    LibraryModel model;
    LibraryFilter filter(&model);
    const std::size_t heapBefore = heapInUse();
    {
        describe::LibraryTable table;
        for (const QString &path : files)
            table.addFile(QFileInfo(path).fileName(), path,
                          [&path](qint64 maxBytes) { return describe::readHead(path, maxBytes); });
        model.append(table);
    }
    const std::size_t heapRows = heapInUse() - heapBefore;
    const describe::LibraryTable &t = model.table();
    const auto time = [](auto &&f) {
        Clock c;
        c.start();
        f();
        return double(c.nsecsElapsed()) / 1e9;
    };
    std::vector<double> filterRatios, sortRatios, filterMs, sortMs;
    for (int round = 0; round < repeats; ++round) {
        qsizetype sink = 0;
        const double baseline = time([&] {
            for (std::size_t r = 0; r < t.rowCount(); ++r)
                sink += t.name(r).size();
        });
        filter.setQuery(QString());
        const double typed = time([&] {
            filter.setQuery(QStringLiteral("a"));
            sink += filter.rowCount();
        });
        filterRatios.push_back(typed / baseline);
        filterMs.push_back(typed * 1000);
        filter.setQuery(QString());
        double worst = 0;
        for (int c = 0; c < describe::kLibraryColumns; ++c)
            worst = std::max(worst, time([&] {
                                 filter.sort(c, round % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
                                 sink += filter.rowCount();
                             }));
        sortRatios.push_back(worst / baseline);
        sortMs.push_back(worst * 1000);
        if (sink == 0)
            std::printf(" ");
    }
    std::printf(
        "\n%zu rows: one typed character filters in %.2f x a pass over the names (%.1f ms); the slowest "
        "column sorts in %.2f x (%.1f ms)\n",
        t.rowCount(), median(filterRatios), median(filterMs), median(sortRatios), median(sortMs));

    // ---- memory per row beyond the file names, at 66,000 rows and at ten times as many
    const auto perRow = [](std::size_t heap, const describe::LibraryTable &table) {
        return (double(heap) - double(nameBytes(table))) / double(table.rowCount());
    };
    std::printf("\nheap per row beyond the file names: %.0f bytes at %zu rows (row %zu bytes, pool %lld texts)\n",
                perRow(heapRows, t), t.rowCount(), describe::LibraryTable::kRowBytes,
                static_cast<long long>(t.poolSize()));
    {
        const std::size_t before = heapInUse();
        describe::LibraryTable large;
        for (int i = 0; i < 10; ++i)
            large.append(t);
        const std::size_t heap = heapInUse() - before;
        std::printf("heap per row beyond the file names: %.0f bytes at %zu rows\n", perRow(heap, large),
                    large.rowCount());
    }
    std::printf("\nload at the end %.2f\n", loadAverage());
    return 0;
}
