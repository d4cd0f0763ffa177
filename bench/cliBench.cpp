// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line benchmark: the release `patchmorph-cli` doing what users run (convert, edit and
// translate --to 300, each with and without backups) against `cp` of the same files in the same
// run. Every timing starts on a fresh copy of its set, after the set-up has been flushed, and ends
// with `sync`, so the data is on disk. The runs of one round are interleaved (the order rotates
// from round to round) and each ratio is the median of the per-round ratios, so a busy machine
// moves numerator and baseline together.
//
// Sets: "mixed" is 100 bundles, 200 setlists and 2000 presets (273 MB) of the HD Pro, so that
// converting to the HD 500 has work; "presets" is 20,000 HD Pro presets. Edit runs on the result
// of converting the set to the HD 500; translate --to 300 runs on the mixed set's 2000 presets
// (16,000 and more outputs). Peak memory is the largest resident size wait4() reports for the cli.
//
// By default only the mixed set is timed (a few minutes). PATCHMORPH_BENCH_LARGE=1 adds the
// 20,000-preset set and the peak memory of one convert and one edit of 100,000 presets: on a file
// system mounted with `discard` every removed file waits for its blocks to be discarded, so the
// fresh copies these need take a quarter of an hour or more. PATCHMORPH_BENCH_CROWDED=1 adds a
// convert of 1,000 presets in a directory that also holds 1,000,000 other entries, against one
// listing of that directory that keeps the presets' names.
//
// Usage: bench_cliBench [WORKDIR]   (default: a temporary directory under the current one; the
// files are written there, so put it on the file system you care about)
//        bench_cliBench --generate mixed|presets DIR   only writes that set (its HD Pro files) to
// DIR, to look at one run closely (a profiler, strace)
// Environment:
//   PATCHMORPH_BENCH_REPEATS=N   rounds per set (default 5)
//   PATCHMORPH_BENCH_LARGE=1     also the 20,000- and 100,000-preset sets
//   PATCHMORPH_BENCH_CROWDED=1   also 1,000 presets among 1,000,000 other entries

#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "model/deviceVariant.h"

#include "spawnQuiet.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace pm;
namespace rec = layout::rec;

struct Counts {
    int bundles, setlists, presets;
};
constexpr Counts kMixedSet{100, 200, 2000};
constexpr Counts kPresetsSet{0, 0, 20000};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs a program to its end; returns its exit status and its peak resident memory in KiB.
using ChildResult = Spawned;
ChildResult spawnHere(const std::vector<QByteArray> &args)
{
    return spawnQuiet(args).value_or(ChildResult{});
}

// A child's ru_maxrss starts at the peak of the process that started it (the kernel carries the
// old image's peak across exec), so the programs are started by a small process forked before
// the benchmark grows: it reads an argument list from one pipe and answers on the other.
int g_toSpawner = -1, g_fromSpawner = -1;

bool readAll(int fd, void *data, std::size_t size)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void *data, std::size_t size)
{
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

[[noreturn]] void spawnerLoop(int in, int out)
{
    for (;;) {
        quint32 count = 0;
        if (!readAll(in, &count, sizeof count))
            ::_exit(0);
        std::vector<QByteArray> args;
        for (quint32 i = 0; i < count; ++i) {
            quint32 size = 0;
            if (!readAll(in, &size, sizeof size))
                ::_exit(1);
            QByteArray a(qsizetype(size), Qt::Uninitialized);
            if (!readAll(in, a.data(), size))
                ::_exit(1);
            args.push_back(a);
        }
        const ChildResult r = spawnHere(args);
        if (!writeAll(out, &r, sizeof r))
            ::_exit(1);
    }
}

bool startSpawner()
{
    int request[2], reply[2];
    if (::pipe(request) != 0 || ::pipe(reply) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(request[1]);
        ::close(reply[0]);
        spawnerLoop(request[0], reply[1]);
    }
    ::close(request[0]);
    ::close(reply[1]);
    g_toSpawner = request[1];
    g_fromSpawner = reply[0];
    return true;
}

ChildResult spawn(const QStringList &args)
{
    std::vector<QByteArray> encoded;
    for (const QString &a : args)
        encoded.push_back(QFile::encodeName(a));
    if (g_toSpawner < 0)
        return spawnHere(encoded);
    QByteArray message;
    auto put = [&message](quint32 v) { message.append(reinterpret_cast<const char *>(&v), sizeof v); };
    put(quint32(encoded.size()));
    for (const QByteArray &a : encoded) {
        put(quint32(a.size()));
        message.append(a);
    }
    ChildResult r;
    if (!writeAll(g_toSpawner, message.constData(), std::size_t(message.size()))
        || !readAll(g_fromSpawner, &r, sizeof r))
        return ChildResult{};
    return r;
}

// The working directory, removed when a step of the benchmark fails.
QString g_cleanUp;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "cliBench: %s\n", qPrintable(what));
    if (!g_cleanUp.isEmpty())
        QDir(g_cleanUp).removeRecursively();
    std::exit(1);
}

ChildResult mustSpawn(const QStringList &args)
{
    const ChildResult r = spawn(args);
    if (r.status != 0)
        fail(QStringLiteral("failed (exit %1): %2").arg(r.status).arg(args.join(QLatin1Char(' '))));
    return r;
}

// ---- The generated sets: HD Pro files with varied content

QByteArray generatedFile(FileKind kind, quint32 seed)
{
    QByteArray b(layout::fileSize(kind), Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
    const layout::ModelIdentity id = *layout::identity(DeviceVariant::Pro);
    for (const layout::IdPosition &p : layout::identificationPositions(kind))
        b[p.pos] = char(layout::identityValue(id, p.field));
    static const std::uint8_t inputs[] = {0, 1, 3, 4, 5, 6, 12, 13};
    for (qsizetype r : layout::recordOffsets(kind)) {
        // Amp and cab blocks hold a model, as in files the device writes: 00 07 00 xx for an amp,
        // 01 07 00 xx for a cab.
        for (qsizetype block : {rec::amp1Block, rec::amp2Block, rec::cab1Block, rec::cab2Block}) {
            b[r + block] = char(block == rec::cab1Block || block == rec::cab2Block ? 1 : 0);
            b[r + block + 1] = char(7);
            b[r + block + 2] = char(0);
        }
        // Amp 1 any amp or pre-amp of the list, amp 2 a full amp (the first 30 positions).
        const int amps = int(catalogue::ampList().size());
        b[r + rec::amp1Model] = char(*catalogue::ampByte(gen.bounded(amps)));
        b[r + rec::amp1Enable] = char(gen.bounded(2));
        b[r + rec::amp2Model] = char(*catalogue::ampByte(gen.bounded(amps / 2)));
        b[r + rec::input1Source] = char(inputs[gen.bounded(8)]);
        b[r + rec::input2Source] = char(inputs[gen.bounded(8)]);
        // Eight effects whose models vary from record to record: two of slot 1, two of slot 2, one
        // of slot 3, two reverbs and a wah, so translating a preset to the HD 300 writes one file per
        // combination (8, or 16 with the second amp of every second preset).
        struct Fx {
            int category, model;
        };
        const int v = int(seed % 720);
        const Fx fx[rec::kFxBlocks] = {{5, 10 + v % 15}, {3, 32 + v % 6}, {2, 17 + v % 5},  {4, 30 + v % 9},
                                       {6, 11 + v % 8},  {0, 11 + v % 6}, {10, 17 + v % 3}, {4, 31 + v % 8}};
        for (int k = 0; k < rec::kFxBlocks; ++k) {
            const qsizetype block = r + rec::fxBlock(k);
            b[block + rec::fxCategory] = char(fx[k].category);
            b[block + rec::fxModel] = char(fx[k].model);
            b[block + rec::fxPlacement] = char(k % 6);
            b[block + rec::fxEnable] = char(k % 2);
        }
        b[r + rec::dualAmp] = char(seed % 2);
    }
    return b;
}

void generate(const QString &dir, Counts c)
{
    QDir().mkpath(dir);
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            fail(QStringLiteral("cannot write ") + f.fileName());
    };
    quint32 seed = 1;
    for (int i = 0; i < c.bundles; ++i)
        write(QStringLiteral("Bundle%1.hrb").arg(i, 3, 10, QLatin1Char('0')), generatedFile(FileKind::Bundle, seed++));
    for (int i = 0; i < c.setlists; ++i)
        write(QStringLiteral("Setlist%1.hrs").arg(i, 3, 10, QLatin1Char('0')),
              generatedFile(FileKind::Setlist, seed++));
    for (int i = 0; i < c.presets; ++i)
        write(QStringLiteral("Preset%1.hre").arg(i, 6, 10, QLatin1Char('0')), generatedFile(FileKind::Preset, seed++));
}

qint64 setBytes(Counts c)
{
    return c.bundles * layout::kBundleSize + c.setlists * layout::kSetlistSize + c.presets * layout::kPresetSize;
}

// ---- The runs of the cli

QStringList convertArgs(const QString &cli, const QString &dir, bool backups)
{
    QStringList a{cli, QStringLiteral("convert"), dir, QStringLiteral("--to"), QStringLiteral("500")};
    if (!backups)
        a << QStringLiteral("--no-backup");
    return a;
}

// The edit of the HD 500 tab with every slot, the inputs and amps to pre-amps.
QStringList editArgs(const QString &cli, const QString &dir, bool backups)
{
    QStringList a{cli,           QStringLiteral("edit"), dir,        "--model",     "500",       "--amp1",
                  "Flip Top",    "--cab1",               "4x12 XXL V-30", "--mic1",  "121 Ribbon", "--amp2",
                  "Treadplate",  "--cab2",               "No Cab",   "--mic2",      "87 Condenser", "--input1",
                  "Mic",         "--input2",             "Aux",      "--inz",       "1M",        "--amps-to-preamps"};
    if (!backups)
        a << QStringLiteral("--no-backup");
    return a;
}

QStringList translateArgs(const QString &cli, const QString &dir, bool backups)
{
    QStringList a{cli, QStringLiteral("translate"), dir, QStringLiteral("--to"), QStringLiteral("300")};
    if (!backups)
        a << QStringLiteral("--no-backup");
    return a;
}

// ---- Measuring

// Flushes what the set-up wrote and gives the disk a moment to finish freeing what it removed,
// so that no timing pays for the set-up of the one before.
void settle()
{
    ::sync();
    ::usleep(1000 * 1000);
    ::sync();
}

void freshCopy(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) && !QDir(to).removeRecursively())
        fail(QStringLiteral("cannot remove ") + to);
    if (!from.isEmpty())
        mustSpawn({QStringLiteral("cp"), QStringLiteral("-a"), from, to});
}

// One kind of run: what it starts from (copied fresh before each run, not timed) and what is timed.
struct Run {
    QString label;
    QString start;                      // copied to the scratch directory first; empty: no directory
    std::function<long(const QString &)> timed; // returns the cli's peak memory in KiB, or 0
    std::vector<double> seconds;
    long peakKiB = 0;
};

long cliRun(const QStringList &args)
{
    const long peak = mustSpawn(args).maxRssKiB;
    ::sync();
    return peak;
}

long copyRun(const QString &from, const QString &to)
{
    mustSpawn({QStringLiteral("cp"), QStringLiteral("-a"), from, to});
    ::sync();
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The median over the rounds of run / baseline, each pair from the same round.
double ratio(const Run &run, const Run &baseline)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < run.seconds.size(); ++i)
        r.push_back(run.seconds[i] / baseline.seconds[i]);
    return median(r);
}

void measure(std::vector<Run> &runs, const QString &scratch, int repeats)
{
    for (int round = 0; round < repeats; ++round) {
        for (std::size_t k = 0; k < runs.size(); ++k) {
            Run &run = runs[(k + std::size_t(round)) % runs.size()];
            freshCopy(run.start, scratch);
            settle();
            const auto begin = std::chrono::steady_clock::now();
            run.peakKiB = std::max(run.peakKiB, run.timed(scratch));
            run.seconds.push_back(seconds(std::chrono::steady_clock::now() - begin));
        }
        std::fprintf(stderr, ".");
    }
    std::fprintf(stderr, "\n");
}

int filesIn(const QString &dir, const QStringList &patterns)
{
    return int(QDir(dir).entryList(patterns, QDir::Files).size());
}

// A set and its derived inputs: the set converted to the HD 500 (what edit runs on) and the HD 300
// files that translating it writes (what the translate baseline copies).
struct Inputs {
    QString source, converted, outputs;
    int outputCount = 0;
};

Inputs prepare(const QString &work, const QString &name, Counts c, const QString &cli, bool withTranslate)
{
    Inputs in;
    in.source = work + QLatin1Char('/') + name;
    in.converted = in.source + QStringLiteral("-hd500");
    generate(in.source, c);
    freshCopy(in.source, in.converted);
    mustSpawn(convertArgs(cli, in.converted, false));
    const int files = c.bundles + c.setlists + c.presets;
    if (filesIn(in.converted, {QStringLiteral("*.h5b"), QStringLiteral("*.h5s"), QStringLiteral("*.h5e")}) != files)
        fail(QStringLiteral("the conversion of %1 did not convert every file").arg(name));
    if (withTranslate) {
        // The outputs of one translation, moved out of the set so cp can write them again.
        const QString translated = in.source + QStringLiteral("-translated");
        in.outputs = in.source + QStringLiteral("-hd300");
        freshCopy(in.source, translated);
        mustSpawn(translateArgs(cli, translated, false));
        QDir().mkpath(in.outputs);
        const QStringList outputs = QDir(translated).entryList({QStringLiteral("*.h3e")}, QDir::Files);
        for (const QString &n : outputs) {
            if (!QFile::rename(translated + QLatin1Char('/') + n, in.outputs + QLatin1Char('/') + n))
                fail(QStringLiteral("cannot move ") + n);
        }
        in.outputCount = int(outputs.size());
        if (in.outputCount == 0)
            fail(QStringLiteral("translating %1 wrote no HD 300 preset").arg(name));
        QDir(translated).removeRecursively();
    }
    return in;
}

void removeInputs(const Inputs &in)
{
    for (const QString &d : {in.source, in.converted, in.outputs})
        if (!d.isEmpty())
            QDir(d).removeRecursively();
}

struct Options {
    int repeats = 5;
    bool large = false;
    bool crowded = false;
};

double mib(long kib)
{
    return double(kib) / 1024.0;
}

// The cli's peak memory on a set: over every run, and over convert and edit with backups (the
// runs the 100,000-preset peak is taken of).
struct Peaks {
    long any = 0;
    long withBackups = 0;
};

// Times every run on one set and prints its table; returns the cli's peak memory on it.
Peaks benchSet(const QString &work, const QString &name, Counts c, const QString &cli, bool withTranslate,
              const Options &o)
{
    std::fprintf(stderr, "%s: generating and preparing\n", qPrintable(name));
    const auto setBegin = std::chrono::steady_clock::now();
    const Inputs in = prepare(work, name, c, cli, withTranslate);
    const QString scratch = work + QStringLiteral("/scratch");
    const QString pro = in.source, hd500 = in.converted, outputs = in.outputs;

    std::vector<Run> runs;
    auto add = [&](const char *label, const QString &start, std::function<long(const QString &)> timed) {
        runs.push_back({QString::fromLatin1(label), start, std::move(timed), {}, 0});
    };
    // 0, 1: the baselines of convert and translate (the HD Pro set), 2: that of edit (the HD 500 set).
    add("cp -a + sync", {}, [pro](const QString &d) { return copyRun(pro, d); });
    add("cp over existing + sync", pro, [pro](const QString &d) { return copyRun(pro + QStringLiteral("/."), d); });
    add("cp -a + sync (HD 500 set)", {}, [hd500](const QString &d) { return copyRun(hd500, d); });
    add("convert --to 500", pro, [cli](const QString &d) { return cliRun(convertArgs(cli, d, true)); });
    add("convert --to 500 --no-backup", pro, [cli](const QString &d) { return cliRun(convertArgs(cli, d, false)); });
    add("edit", hd500, [cli](const QString &d) { return cliRun(editArgs(cli, d, true)); });
    add("edit --no-backup", hd500, [cli](const QString &d) { return cliRun(editArgs(cli, d, false)); });
    if (withTranslate) {
        add("cp of the HD 300 outputs + sync", pro,
            [outputs](const QString &d) { return copyRun(outputs + QStringLiteral("/."), d); });
        add("translate --to 300", pro, [cli](const QString &d) { return cliRun(translateArgs(cli, d, true)); });
        add("translate --to 300 --no-backup", pro,
            [cli](const QString &d) { return cliRun(translateArgs(cli, d, false)); });
    }
    // Undo of a convert and of an edit (with backups): each starts from the set as that Run left it,
    // its journal included, made once here.
    const QString convertedRun = work + QStringLiteral("/") + name + QStringLiteral("-convert-run");
    const QString editedRun = work + QStringLiteral("/") + name + QStringLiteral("-edit-run");
    freshCopy(pro, convertedRun);
    cliRun(convertArgs(cli, convertedRun, true));
    freshCopy(hd500, editedRun);
    cliRun(editArgs(cli, editedRun, true));
    const QStringList undoArgs{cli, QStringLiteral("undo")};
    const std::size_t undoConvert = runs.size();
    add("undo of convert", convertedRun, [undoArgs](const QString &d) { return cliRun(undoArgs + QStringList{d}); });
    add("undo of edit", editedRun, [undoArgs](const QString &d) { return cliRun(undoArgs + QStringList{d}); });
    measure(runs, scratch, o.repeats);
    freshCopy({}, scratch);
    freshCopy({}, convertedRun);
    freshCopy({}, editedRun);
    removeInputs(in);

    std::printf("\n%s: %d bundles, %d setlists, %d presets, %.0f MB; median of %d interleaved rounds (%.0f s in all)\n",
                qPrintable(name), c.bundles, c.setlists, c.presets, double(setBytes(c)) / 1e6, o.repeats,
                seconds(std::chrono::steady_clock::now() - setBegin));
    if (withTranslate)
        std::printf("translate --to 300 writes %d HD 300 presets from the %d presets\n", in.outputCount, c.presets);
    std::printf("  %-32s %9s %14s %14s %14s %9s\n", "run", "seconds", "/ cp -a+sync", "/ cp over", "/ cp outputs",
                "peak MiB");
    const Run &copyPro = runs[0], &copyOver = runs[1], &copyHd500 = runs[2];
    Peaks peaks;
    peaks.withBackups = std::max(runs[3].peakKiB, runs[5].peakKiB);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run &r = runs[i];
        const bool onHd500 = r.start == hd500 || i == 2;
        const bool translation = r.label.startsWith(QLatin1String("translate"));
        std::printf("  %-32s %9.3f %13.2fx", qPrintable(r.label), median(r.seconds),
                    ratio(r, onHd500 ? copyHd500 : copyPro));
        if (i == 1 || i > 2)
            std::printf(" %13.2fx", ratio(r, copyOver));
        else
            std::printf(" %14s", "-");
        if (translation)
            std::printf(" %13.2fx", ratio(r, runs[7]));
        else
            std::printf(" %14s", "-");
        if (r.peakKiB > 0)
            std::printf(" %9.1f\n", mib(r.peakKiB));
        else
            std::printf(" %9s\n", "-");
        peaks.any = std::max(peaks.any, r.peakKiB);
    }
    // Undo against the Run it takes back: time and peak memory.
    for (std::size_t k = 0; k < 2; ++k) {
        const Run &undo = runs[undoConvert + k];
        const Run &of = runs[k == 0 ? 3 : 5];
        std::printf("  %-32s %9.2fx time, %.2fx peak memory of %s\n", qPrintable(undo.label), ratio(undo, of),
                    of.peakKiB > 0 ? double(undo.peakKiB) / double(of.peakKiB) : 0.0, qPrintable(of.label));
    }
    std::fflush(stdout);
    return peaks;
}

// One convert and one edit (both with backups) of a large set, for their peak memory alone.
long peakOnly(const QString &work, Counts c, const QString &cli)
{
    std::fprintf(stderr, "%d presets: peak memory of one convert and one edit\n", c.presets);
    const QString dir = work + QStringLiteral("/peak");
    generate(dir, c);
    const long convertPeak = mustSpawn(convertArgs(cli, dir, true)).maxRssKiB;
    const long editPeak = mustSpawn(editArgs(cli, dir, true)).maxRssKiB;
    QDir(dir).removeRecursively();
    return std::max(convertPeak, editPeak);
}

// ---- A Run among a million other entries

// Reads `dir` once and keeps the names of regular files that end in `suffix`: the least a Run's
// one reading of the directory costs. Returns the seconds it took; `kept` the names it kept.
double listOnce(const QString &dir, const char *suffix, std::size_t &kept)
{
    const auto begin = std::chrono::steady_clock::now();
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        fail(QStringLiteral("cannot list ") + dir);
    std::vector<std::string> names;
    const std::size_t suffixLength = std::strlen(suffix);
    while (const dirent *e = ::readdir(d)) {
        const std::size_t length = std::strlen(e->d_name);
        if (e->d_type == DT_REG && length > suffixLength &&
            ::strcasecmp(e->d_name + length - suffixLength, suffix) == 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    kept = names.size();
    return seconds(std::chrono::steady_clock::now() - begin);
}

// Converts 1,000 presets to the HD 500 and back, round after round, in a directory that also holds
// 1,000,000 empty files of another kind; each Run against a listing made just before it.
void benchCrowded(const QString &work, const QString &cli, const Options &o)
{
    constexpr int kPresets = 1000;
    constexpr int kOthers = 1000000;
    std::fprintf(stderr, "crowded: %d presets among %d other entries\n", kPresets, kOthers);
    const QString dir = work + QStringLiteral("/crowded");
    generate(dir, Counts{0, 0, kPresets});
    const QByteArray base = QFile::encodeName(dir) + "/note";
    for (int i = 0; i < kOthers; ++i) {
        const QByteArray name = base + QByteArray::number(i) + ".txt";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0)
            fail(QStringLiteral("cannot write ") + QFile::decodeName(name));
    }
    settle();
    std::vector<double> ratios;
    double runSeconds = 0;
    double listSeconds = 0;
    for (int round = 0; round < o.repeats; ++round) {
        for (const auto &[to, suffix] : {std::pair{"500", ".hre"}, std::pair{"Pro", ".h5e"}}) {
            std::size_t kept = 0;
            const double listing = listOnce(dir, suffix, kept);
            if (kept != std::size_t(kPresets))
                fail(QStringLiteral("crowded: %1 presets listed, not %2").arg(kept).arg(kPresets));
            const auto begin = std::chrono::steady_clock::now();
            mustSpawn({cli, QStringLiteral("convert"), dir, QStringLiteral("--to"), QLatin1String(to),
                       QStringLiteral("--no-backup")});
            const double run = seconds(std::chrono::steady_clock::now() - begin);
            ratios.push_back(run / listing);
            runSeconds += run;
            listSeconds += listing;
        }
        std::fprintf(stderr, ".");
    }
    std::fprintf(stderr, "\n");
    const double runs = double(ratios.size());
    std::printf(
        "\n%d presets among %d other entries: convert %.3f s, one listing %.3f s (means); "
        "convert / listing %.2fx (median of %d)\n",
        kPresets, kOthers, runSeconds / runs, listSeconds / runs, median(ratios), int(ratios.size()));
    std::fflush(stdout);
    QDir(dir).removeRecursively();
}

void printLoad(const char *when)
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %s: %.1f %.1f %.1f on %ld cores\n", when, load[0], load[1], load[2],
                    sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything grows the benchmark's own memory.
    if (!startSpawner())
        std::fprintf(stderr, "cliBench: no spawning process; peak memory includes the benchmark's own\n");
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
        const bool presets = std::strcmp(argv[2], "presets") == 0;
        if (!presets && std::strcmp(argv[2], "mixed") != 0)
            fail(QStringLiteral("--generate takes mixed or presets"));
        generate(QString::fromLocal8Bit(argv[3]), presets ? kPresetsSet : kMixedSet);
        return 0;
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: bench_cliBench [WORKDIR]\n"
                             "       bench_cliBench --generate mixed|presets DIR\n");
        return 2;
    }
    const QString cli = QStringLiteral(PATCHMORPH_CLI_PATH);
    Options o;
    if (const char *r = std::getenv("PATCHMORPH_BENCH_REPEATS"))
        o.repeats = std::max(1, std::atoi(r));
    if (const char *l = std::getenv("PATCHMORPH_BENCH_LARGE"))
        o.large = *l != '\0' && *l != '0';
    if (const char *c = std::getenv("PATCHMORPH_BENCH_CROWDED"))
        o.crowded = *c != '\0' && *c != '0';

    // Made only when no directory is given: a directory the run leaves (a failure ends it by exit)
    // would otherwise stay behind in the current one.
    std::optional<QTemporaryDir> tmp;
    if (argc == 1) {
        tmp.emplace(QDir::currentPath() + QStringLiteral("/cliBench-XXXXXX"));
        if (!tmp->isValid())
            return 1;
    }
    const QString work = tmp ? tmp->path() : QString::fromLocal8Bit(argv[1]) + QStringLiteral("/cliBench");
    g_cleanUp = work;
    QDir().mkpath(work);

    std::printf("patchmorph-cli (%s) against cp in the same run; every timing ends with sync\n", qPrintable(cli));
    printLoad("at the start");
    std::printf("a program that does nothing shows a peak of %.1f MiB started the same way\n",
                mib(spawn({QStringLiteral("true")}).maxRssKiB));
    if (o.repeats < 5)
        std::printf("only %d rounds per set: the medians are rough\n", o.repeats);
    std::fflush(stdout);
    const Peaks peakMixed = benchSet(work, QStringLiteral("mixed"), kMixedSet, cli, true, o);
    if (o.large) {
        const Peaks peak20k = benchSet(work, QStringLiteral("presets"), kPresetsSet, cli, false, o);
        const long peak100k = peakOnly(work, Counts{0, 0, 100000}, cli);
        std::printf("\npeak memory of the cli: %.1f MiB on the mixed set, %.1f MiB at 20,000 presets (any run)\n"
                    "peak of convert and edit with backups: %.1f MiB at 20,000 presets, %.1f MiB at 100,000"
                    " (%+.2f KiB per preset from 20,000 to 100,000)\n",
                    mib(peakMixed.any), mib(peak20k.any), mib(peak20k.withBackups), mib(peak100k),
                    double(peak100k - peak20k.withBackups) / 80000.0);
    } else {
        std::printf("\npeak memory of the cli: %.1f MiB on the mixed set (PATCHMORPH_BENCH_LARGE=1 for 20,000 and"
                    " 100,000 presets)\n",
                    mib(peakMixed.any));
    }
    if (o.crowded)
        benchCrowded(work, cli, o);
    printLoad("at the end");
    if (argc > 1)
        QDir(work).removeRecursively();
    return 0;
}
