// Batch benchmark: `patchmorph-cli convert` and `edit` over a directory of 100 bundles, 200
// setlists and 2000 presets, against `cp -a` of the same directory followed by `sync`, and
// against a literal per-byte seek-and-write implementation of the same steps (written here).
// Every timing ends with the data on disk. Prints the ratios and the CLI's peak memory, for the
// full directory and for one of half the size.
//
// Usage: bench_batchBench [WORKDIR]   (default: a temporary directory under the current one)

#include "formats/familyLayout.h"
#include "model/catalogue.h"
#include "model/deviceVariant.h"
#include "ops/editValues.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Seeded files go into a source directory, and one copy of it is converted by the CLI to become
// the input of the edit runs. From there measure() gives the same starting files to cp, to the CLI
// and to the in-process per-byte routines, and keeps the median time of each. The directories left
// by the last CLI run and the last per-byte run are then compared byte by byte, so the timing
// order and the reuse of the scratch directory matter. main() does this for two set sizes, and its
// exit status depends on those comparisons, not on the speed ratios.
extern char **environ;

namespace {

using namespace pm;
namespace rec = layout::rec;

// Odd on purpose for median(): with 5 runs it picks index 2 of the sorted times, leaving two below
// and two above.
constexpr int kRepeats = 5;

struct Counts {
    int bundles, setlists, presets;
};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs a program to its end; returns its exit status and its peak resident memory in KiB.
struct ChildResult {
    // Stays -1 when the program could not be started or was ended by a signal, so a test against 0
    // catches both.
    int status = -1;
    long maxRssKiB = 0;
};
ChildResult spawn(const QStringList &args)
{
    std::vector<QByteArray> storage;
    for (const QString &a : args)
        storage.push_back(QFile::encodeName(a));
    // The pointers go straight into the arrays of `storage`, so they are taken once it is
    // complete, and it has to outlive the posix_spawnp() call.
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    // The argument vector must end in a null pointer; without it the new program would read past
    // the last argument.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded, in the child alone. Error messages of the child still
    // reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ChildResult r;
    // The `p` variant searches PATH, which is why `cp` and `sync` can be given by bare name. It
    // returns an error number, not -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // wait4() reports the usage of this one child. RUSAGE_CHILDREN would give the highest peak
    // among the children waited for so far, mixing cp with the CLI.
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.maxRssKiB = usage.ru_maxrss;
    return r;
}

// The generated directory, removed when a step of the benchmark fails.
QString g_cleanUp;

// For steps the rest of the benchmark depends on. std::exit() does not destroy main()'s local
// QTemporaryDir, so the directory has to be removed by hand through g_cleanUp first.
void mustSpawn(const QStringList &args)
{
    if (spawn(args).status != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(args.join(QLatin1Char(' '))));
        if (!g_cleanUp.isEmpty())
            QDir(g_cleanUp).removeRecursively();
        std::exit(1);
    }
}

// ---- The generated directory: HD Pro files with varied content

QByteArray generatedFile(FileKind kind, quint32 seed)
{
    QByteArray b(layout::fileSize(kind), Qt::Uninitialized);
    // A fixed seed makes the content repeatable from one run of the benchmark to the next. The
    // draws below use the same generator, so reordering them changes the files.
    QRandomGenerator gen(seed);
    // The random fill comes first because the identity, block headers and models below are written
    // over it. Bytes not set later, such as the cab models, keep their random value.
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
    const layout::ModelIdentity id = *layout::identity(DeviceVariant::Pro);
    for (const layout::IdPosition &p : layout::identificationPositions(kind))
        b[p.pos] = char(layout::identityValue(id, p.field));
    // The two draws below use bounded(8), giving indexes 0 to 7; a change in the number of entries
    // needs the same change there.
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
        // The optional is dereferenced unchecked, which relies on ampByte() knowing a byte for
        // each position of ampList().
        b[r + rec::amp1Model] = char(*catalogue::ampByte(gen.bounded(amps)));
        // Mixing 0 and 1 makes the edit meet both records whose amp 1 is off and records where it
        // is already on.
        b[r + rec::amp1Enable] = char(gen.bounded(2));
        // Half the list equals the first 30 positions only while the list has 60 entries: the draw
        // is then 0 to 29.
        b[r + rec::amp2Model] = char(*catalogue::ampByte(gen.bounded(amps / 2)));
        b[r + rec::input1Source] = char(inputs[gen.bounded(8)]);
        b[r + rec::input2Source] = char(inputs[gen.bounded(8)]);
    }
    return b;
}

void generate(const QString &dir, Counts c)
{
    QDir().mkpath(dir);
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            if (!g_cleanUp.isEmpty())
                QDir(g_cleanUp).removeRecursively();
            std::exit(1);
        }
    };
    // One counter runs through the three kinds, so no two files of a set share a seed. For 100,
    // 200 and 2000 files the bundles get 1 to 100, the setlists 101 to 300 and the presets 301 to
    // 2300.
    quint32 seed = 1;
    for (int i = 0; i < c.bundles; ++i)
        write(QStringLiteral("Bundle%1.hrb").arg(i, 3, 10, QLatin1Char('0')), generatedFile(FileKind::Bundle, seed++));
    for (int i = 0; i < c.setlists; ++i)
        write(QStringLiteral("Setlist%1.hrs").arg(i, 3, 10, QLatin1Char('0')), generatedFile(FileKind::Setlist, seed++));
    for (int i = 0; i < c.presets; ++i)
        write(QStringLiteral("Preset%1.hre").arg(i, 4, 10, QLatin1Char('0')), generatedFile(FileKind::Preset, seed++));
}

// ---- The literal per-byte implementation: open, seek, one byte, close

struct Files {
    // Indexed by the numeric value of FileKind, so the filters in filterList() have to come in the
    // same order as the enumerators.
    std::array<QStringList, 3> byKind;
};
// Takes a snapshot of absolute paths by the model's file extensions. Later passes reuse it without
// listing again, so a path is good only until its file is renamed.
Files listFiles(const QString &dir, DeviceVariant model)
{
    Files f;
    const QList<QStringList> filters = filterList(model);
    for (int k = 0; k < 3; ++k) {
        QDir d(dir);
        d.setNameFilters(filters.at(k));
        d.setFilter(QDir::Files | QDir::Readable);
        d.setSorting(QDir::Name | QDir::IgnoreCase);
        for (const QString &n : d.entryList())
            f.byKind[std::size_t(k)] << d.absoluteFilePath(n);
    }
    return f;
}

void putByte(QFile &f, qsizetype pos, std::uint8_t v)
{
    f.seek(pos);
    // The cast keeps the bit pattern: 200 is stored as the byte 0xC8 even where char is signed.
    const char c = char(v);
    f.write(&c, 1);
}

std::uint8_t getByte(QFile &f, qsizetype pos)
{
    f.seek(pos);
    char c = 0;
    f.read(&c, 1);
    // Without the cast back to unsigned, a byte of 0xC8 would come out as -56 where char is
    // signed, and the catalogue lookups would miss it.
    return std::uint8_t(c);
}

// Writes the identification bytes at the same positions generatedFile() uses, so a stamped file
// differs from its source only in the values there. The target must have an identity, since the
// optional is dereferenced directly.
void stampPerByte(QFile &f, FileKind kind, DeviceVariant target)
{
    const layout::ModelIdentity id = *layout::identity(target);
    for (const layout::IdPosition &p : layout::identificationPositions(kind))
        putByte(f, p.pos, layout::identityValue(id, p.field));
}

// Pro -> HD 500: stamp, remap the inputs of every record, rename; the steps of the conversion.
void convertPerByte(const QString &dir)
{
    // Listed once, by the Pro extensions. The stamping and remapping passes both open these paths,
    // so the renaming has to be the last pass.
    const Files files = listFiles(dir, DeviceVariant::Pro);
    const InputSelection fallback{1, 8, 0}; // the HD 500's defaults
    for (FileKind kind : kAllKinds) {
        for (const QString &path : files.byKind[std::size_t(kind)]) {
            QFile f(path);
            if (!f.open(QIODevice::ReadWrite))
                continue;
            stampPerByte(f, kind, DeviceVariant::Hd500);
            f.close();
        }
    }
    for (FileKind kind : kAllKinds) {
        for (const QString &path : files.byKind[std::size_t(kind)]) {
            QFile f(path);
            if (!f.open(QIODevice::ReadWrite))
                continue;
            for (qsizetype r : layout::recordOffsets(kind)) {
                // remapInput() gives no value for a source it has no counterpart for; the fallback
                // source is then written instead.
                const auto in1 = catalogue::remapInput(catalogue::InputMap::ProToHd500, getByte(f, r + rec::input1Source));
                putByte(f, r + rec::input1Source, in1.value_or(fallback.source1));
                const auto in2 = catalogue::remapInput(catalogue::InputMap::ProToHd500, getByte(f, r + rec::input2Source));
                putByte(f, r + rec::input2Source, in2.value_or(fallback.source2));
            }
            f.close();
        }
    }
    for (FileKind kind : kAllKinds) {
        for (const QString &path : files.byKind[std::size_t(kind)]) {
            const QFileInfo fi(path);
            // Takes the name up to its first dot, so Preset0001.hre gives Preset0001. A name with
            // a further dot would lose the part after the first one. The new extension is appended
            // as is and has to bring its own dot.
            const QString base = fi.fileName().section(QLatin1Char('.'), 0, 0);
            QFile::rename(path, fi.absolutePath() + QLatin1Char('/') + base + extension(DeviceVariant::Hd500, kind));
        }
    }
    ::sync();
}

// The edit pass of the HD 500 tab with every slot, the inputs and amp to pre-amp.
struct EditChoice {
    // These bytes must select the same models and settings as the names in editArgs(). If one side
    // changes alone, the edited trees differ and the edit row prints NO.
    std::uint8_t amp1 = 91, cab1 = 11, mic1 = 5, amp2 = 11, mic2 = 7; // cab 2: "No Cab"
    std::uint8_t source1 = 2, source2 = 3, impedance = 7;
};

void editPerByte(const QString &dir)
{
    // The input already has HD 500 names, being the output of a conversion, hence the different
    // filter from convertPerByte().
    const Files files = listFiles(dir, DeviceVariant::Hd500);
    const EditChoice e;
    for (FileKind kind : kAllKinds) {
        const std::vector<qsizetype> &records = layout::recordOffsets(kind);
        for (const QString &path : files.byKind[std::size_t(kind)]) {
            QFile f(path);
            if (!f.open(QIODevice::ReadWrite))
                continue;
            stampPerByte(f, kind, DeviceVariant::Hd500);
            f.close();
        }
        for (const QString &path : files.byKind[std::size_t(kind)]) {
            QFile f(path);
            if (!f.open(QIODevice::ReadWrite))
                continue;
            for (qsizetype r : records) {
                // Only a zero is replaced, so a switch that already holds another value is left as
                // it is. The same test for amp 2 matters more: its switch may hold random fill
                // such as 0x37, which an unconditional write would change to 1.
                if (getByte(f, r + rec::amp1Enable) == 0)
                    putByte(f, r + rec::amp1Enable, 1);
                putByte(f, r + rec::amp1Model, e.amp1);
            }
            // The second amp is switched by a different byte in a single preset than in the
            // records of a setlist or bundle.
            const qsizetype amp2Switch = kind == FileKind::Preset ? rec::dualAmp : rec::amp2Enable;
            for (qsizetype r : records) {
                if (getByte(f, r + amp2Switch) == 0)
                    putByte(f, r + amp2Switch, 1);
                putByte(f, r + rec::amp2Model, e.amp2);
            }
            for (qsizetype r : records) {
                putByte(f, r + rec::cab1Enable, 1);
                putByte(f, r + rec::cab1Model, e.cab1);
            }
            // "No Cab" clears the switch alone; the model byte of cab 2 keeps its old value.
            for (qsizetype r : records)
                putByte(f, r + rec::cab2Enable, 0);
            for (qsizetype r : records)
                putByte(f, r + rec::mic1Model, e.mic1);
            for (qsizetype r : records)
                putByte(f, r + rec::mic2Model, e.mic2);
            for (qsizetype r : records) {
                putByte(f, r + rec::input1Source, e.source1);
                putByte(f, r + rec::input2Source, e.source2);
                putByte(f, r + rec::guitarInZ, e.impedance);
            }
            f.close();
        }
        for (const QString &path : files.byKind[std::size_t(kind)]) {
            QFile f(path);
            if (!f.open(QIODevice::ReadWrite))
                continue;
            // Has to follow the slot pass, because it reads back the amp models just written and
            // replaces those that have a pre-amp. Run earlier, its result would be overwritten by
            // the chosen amps.
            for (qsizetype field : {rec::amp1Model, rec::amp2Model}) {
                for (qsizetype r : records) {
                    if (const auto pre = catalogue::preAmpOf(getByte(f, r + field)))
                        putByte(f, r + field, *pre);
                }
            }
            f.close();
        }
    }
    ::sync();
}

// ---- Measuring

QStringList convertArgs(const QString &cli, const QString &dir)
{
    // The per-byte version makes no backups, so the CLI is told to make none either; both then do
    // the same work.
    return {cli, QStringLiteral("convert"), dir, QStringLiteral("--to"), QStringLiteral("500"), QStringLiteral("--no-backup")};
}

QStringList editArgs(const QString &cli, const QString &dir)
{
    // The command-line form of EditChoice, with the model names in place of their bytes.
    return {cli,           QStringLiteral("edit"),    dir,
            "--model",     "500",                     "--amp1",
            "Flip Top",    "--cab1",                  "4x12 XXL V-30",
            "--mic1",      "121 Ribbon",              "--amp2",
            "Treadplate",  "--cab2",                  "No Cab",
            "--mic2",      "87 Condenser",            "--input1",
            "Mic",         "--input2",                "Aux",
            "--inz",       "1M",                      "--amps-to-preamps",
            "--no-backup"};
}

struct Timing {
    double seconds = 0;
    // Stays 0 for steps that do not run the CLI.
    long peakKiB = 0;
};

// Flushes what the set-up wrote and gives the disk a moment to finish freeing what it removed,
// so that no timing pays for the set-up of the one before.
void settle()
{
    ::sync();
    ::usleep(1500 * 1000);
    ::sync();
}

// Takes its argument by value, so sorting leaves the caller's order alone. The vector must not be
// empty; for an even count this would be the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Copies `from` to a fresh `to` (not timed), flushes, then times `step` on it.
template <typename Step> Timing timed(const QString &from, const QString &to, Step step)
{
    // The directory is left in place after the last repeat, and measure() relies on that to
    // compare results. The time kept is the median, but the peak is the highest of the repeats.
    std::vector<double> runs;
    long peak = 0;
    for (int i = 0; i < kRepeats; ++i) {
        // If `to` still existed, cp -a would put the copy inside it, as scratch/source, and the
        // step would find no files at the top level.
        QDir(to).removeRecursively();
        mustSpawn({QStringLiteral("cp"), QStringLiteral("-a"), from, to});
        settle();
        const auto start = std::chrono::steady_clock::now();
        // std::max() needs both arguments to be of type long, which is why steps without a peak
        // return 0L.
        peak = std::max(peak, step(to));
        runs.push_back(seconds(std::chrono::steady_clock::now() - start));
    }
    return {median(runs), peak};
}

// Differs from timed() in that the copy itself is measured: removing the old directory and
// settling happen before the clock starts, while starting the two programs counts towards the
// time.
Timing timedCopy(const QString &from, const QString &to)
{
    std::vector<double> runs;
    for (int i = 0; i < kRepeats; ++i) {
        QDir(to).removeRecursively();
        settle();
        const auto start = std::chrono::steady_clock::now();
        mustSpawn({QStringLiteral("cp"), QStringLiteral("-a"), from, to});
        mustSpawn({QStringLiteral("sync")});
        runs.push_back(seconds(std::chrono::steady_clock::now() - start));
    }
    return {median(runs), 0};
}

// The same copy onto a directory that already holds the files: cp then truncates and rewrites
// each one, so the blocks of the old contents are freed as they are by any rewrite of a file.
Timing timedCopyOver(const QString &from, const QString &to)
{
    return timed(from, to, [&](const QString &d) {
        // The trailing "/." copies the contents into the existing directory; the plain path would
        // create a subdirectory there.
        mustSpawn({QStringLiteral("cp"), QStringLiteral("-a"), from + QStringLiteral("/."), d});
        mustSpawn({QStringLiteral("sync")});
        return 0L;
    });
}

// Compares the files directly inside the two directories, hidden ones included, and does not
// descend into subdirectories.
bool sameTrees(const QString &a, const QString &b)
{
    // QDir sorts by name by default, so the order in which the files were created does not affect
    // the comparison. A missing, extra or differently named file fails here, before any content is
    // read.
    QStringList names = QDir(a).entryList(QDir::Files | QDir::Hidden);
    if (names != QDir(b).entryList(QDir::Files | QDir::Hidden))
        return false;
    for (const QString &n : names) {
        QFile fa(a + QLatin1Char('/') + n);
        QFile fb(b + QLatin1Char('/') + n);
        if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.readAll() != fb.readAll())
            return false;
    }
    return true;
}

struct Figures {
    Timing copyConverted, cliConvert, byteConvert, copyEdited, cliEdit, byteEdit, copyOver;
    bool convertSame = false, editSame = false;
};

Figures measure(const QString &work, const QString &cli, Counts c)
{
    const QString source = work + QStringLiteral("/source");
    const QString converted = work + QStringLiteral("/converted");
    generate(source, c);
    // The edit runs on HD 500 files: the result of one conversion.
    mustSpawn({QStringLiteral("cp"), QStringLiteral("-a"), source, converted});
    // Both edit implementations start from this one CLI conversion, so a difference in the
    // converted files cannot show up as a difference in the edit.
    mustSpawn(convertArgs(cli, converted));

    Figures f;
    // The copies and the CLI work in `scratch`, the per-byte versions in `check`, so the last
    // result of each side exists at the same time.
    const QString scratch = work + QStringLiteral("/scratch");
    const QString check = work + QStringLiteral("/check");
    f.copyConverted = timedCopy(source, scratch);
    f.copyOver = timedCopyOver(source, scratch);
    f.cliConvert = timed(source, scratch, [&](const QString &d) { return spawn(convertArgs(cli, d)).maxRssKiB; });
    f.byteConvert = timed(source, check, [](const QString &d) {
        convertPerByte(d);
        return 0L;
    });
    // Must come before the next timedCopy(), which removes `scratch` and with it the CLI's
    // converted files.
    f.convertSame = sameTrees(scratch, check);

    f.copyEdited = timedCopy(converted, scratch);
    f.cliEdit = timed(converted, scratch, [&](const QString &d) { return spawn(editArgs(cli, d)).maxRssKiB; });
    f.byteEdit = timed(converted, check, [](const QString &d) {
        editPerByte(d);
        return 0L;
    });
    f.editSame = sameTrees(scratch, check);

    // The next call reuses these names. Left in place, the 2000 presets of the full set would keep
    // Preset1000 to Preset1999 in a source meant to hold 1000.
    for (const QString &d : {source, converted, scratch, check})
        QDir(d).removeRecursively();
    return f;
}

void print(const char *title, Counts c, const Figures &f)
{
    std::printf("%s: %d bundles, %d setlists, %d presets (median of %d runs, data flushed to disk)\n", title,
                c.bundles, c.setlists, c.presets, kRepeats);
    // A ratio below 1 means the CLI was faster: 1.5 s against a copy of 1.0 s prints 1.50x,
    // against a per-byte run of 6.0 s it prints 0.25x. The peak is converted from KiB, so 51200
    // prints as 50.0 MiB.
    auto row = [](const char *what, const Timing &cli, const Timing &copy, const Timing &perByte, bool same) {
        std::printf("  %-8s cli %7.3f s | cp -a + sync %7.3f s | per-byte %7.3f s | cli/copy %5.2fx | cli/per-byte %5.2fx"
                    " | peak %6.1f MiB | same bytes as per-byte: %s\n",
                    what, cli.seconds, copy.seconds, perByte.seconds, cli.seconds / copy.seconds,
                    cli.seconds / perByte.seconds, double(cli.peakKiB) / 1024.0, same ? "yes" : "NO");
    };
    row("convert", f.cliConvert, f.copyConverted, f.byteConvert, f.convertSame);
    row("edit", f.cliEdit, f.copyEdited, f.byteEdit, f.editSame);
    std::printf("  for reference: cp -a over the existing files + sync %7.3f s (cli convert / that %5.2fx)\n",
                f.copyOver.seconds, f.cliConvert.seconds / f.copyOver.seconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString cli = QStringLiteral(PATCHMORPH_CLI_PATH);
    QTemporaryDir tmp(QDir::currentPath() + QStringLiteral("/batchBench-XXXXXX"));
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    // A failure to create the temporary directory matters only when no working directory was
    // given.
    if (!tmp.isValid() && argc <= 1)
        return 1;
    // A directory named by the user is not registered, so a failing step never deletes it as a
    // whole.
    if (argc <= 1)
        g_cleanUp = tmp.path();

    const Counts full{100, 200, 2000};
    // Half of each count, with files of the same sizes. Memory that grows with the number of files
    // shows as a gap between the two peaks; memory bound by the largest file keeps them close.
    const Counts half{50, 100, 1000};
    const Figures f = measure(work, cli, full);
    print("full", full, f);
    const Figures h = measure(work, cli, half);
    print("half", half, h);
    std::printf("peak memory of the cli: %.1f MiB (full) vs %.1f MiB (half); one bundle is %.1f MiB\n",
                double(std::max(f.cliConvert.peakKiB, f.cliEdit.peakKiB)) / 1024.0,
                double(std::max(h.cliConvert.peakKiB, h.cliEdit.peakKiB)) / 1024.0,
                double(layout::kBundleSize) / (1024.0 * 1024.0));
    // A mismatch in any of the four comparisons makes the program exit with 1; slow timings do
    // not.
    const bool ok = f.convertSame && f.editSame && h.convertSame && h.editSame;
    return ok ? 0 : 1;
}
