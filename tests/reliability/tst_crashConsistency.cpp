// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli convert, edit and translate --to 300 killed with SIGKILL at many points of a Run,
// over directories of a few hundred files: at random times, and right after the first or the k-th
// name put in place in the directory, taken out of it, or made in backup/ (the commit, which time
// alone seldom hits). After every kill:
//   - every file in the directory is either a file as the user had it or wholly new (exactly the
//     bytes an uninterrupted Run of the same command writes under that name);
//   - every original's bytes still exist: at its name, in backup/ (NAME or a numbered NAME.~N~),
//     or, without backups, as its wholly converted or edited file; with backups a file changed or
//     gone always has its old bytes in backup/; a translation's source is never touched;
//   - only hidden temporary files of the program's one kind (".pm-" and 12 letters or digits) are
//     left beside them.
// Then the same command runs again to its end, and:
//   - no temporary file is left in the directory, in backup/ or in .patchmorph/runs;
//   - the directory holds exactly what the uninterrupted Run left;
//   - backup/ holds every copy the uninterrupted Run made (at NAME or under a number) and nothing
//     else but copies of files the killed Run had written wholly: the second Run finds them as
//     files of the user's and, where it writes them again (an edit, a translation's output),
//     keeps them first. A numbered copy never repeats the bytes of another copy of its file;
//   - no backup shares its inode with a file in the directory (a backup made by a link must
//     never stay linked to a live file).
//
// PATCHMORPH_CRASH_SEED repeats a run; PATCHMORPH_CRASH_TRIALS sets the kills per scenario
// (default 6, or 18 with PATCHMORPH_LONG=1).
//
// Each trial's directory is made of hard links to one master copy: the Run never writes into an
// existing file (it writes a new one and puts it in place), so the master's own bytes, checked
// again at the end, prove exactly that.

#include "kill_support.h"
#include "reliability_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace rel;

namespace {

enum class Command { Convert, Edit, Translate };

struct Master {
    QString dir;
    QMap<QString, QByteArray> digest; // file name -> digest of the bytes before any Run
};

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Identity &o) const { return dev == o.dev && ino == o.ino; }
};
size_t qHash(const Identity &i, size_t seed = 0)
{
    return qHashMulti(seed, quint64(i.dev), quint64(i.ino));
}

std::optional<Identity> identityOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// The files of a master: the four other models for conversion, HD 500 files for editing, presets
// of the four models that translate into the HD 300 for translation.
void buildMaster(Master &m, Command c, std::uint32_t seed)
{
    QDir().mkpath(m.dir);
    const std::array<DeviceVariant, 4> sources =
        c == Command::Convert ? std::array{X5, Hb, Hr, Px} : std::array{H5, X5, Hb, Hr};
    int serial = 0;
    const auto add = [&](FileKind k, int count) {
        for (int i = 0; i < count; ++i, ++serial) {
            const DeviceVariant model = c == Command::Edit ? H5 : sources[std::size_t(serial % 4)];
            const QString name = rel::nameFor(serial, extensionOf(model, k));
            const QByteArray bytes = familyFile(k, model, seed + std::uint32_t(serial));
            writeFile(m.dir + QLatin1Char('/') + name, bytes);
            m.digest.insert(name, digestOf(bytes));
        }
    };
    if (c == Command::Translate) {
        add(FileKind::Preset, 300);
        return;
    }
    add(FileKind::Bundle, 8);
    add(FileKind::Setlist, 24);
    add(FileKind::Preset, 300);
}

bool linkCopy(const Master &m, const QString &to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    for (auto it = m.digest.cbegin(); it != m.digest.cend(); ++it) {
        if (::link(QFile::encodeName(m.dir + QLatin1Char('/') + it.key()).constData(),
                   QFile::encodeName(to + QLatin1Char('/') + it.key()).constData()) != 0)
            return false;
    }
    return true;
}

// The name a converted file takes on the HD 500 tab: the part before the last dot, ".h5" and the
// kind letter.
QString convertedName(const QString &name)
{
    const QChar kindLetter = name.back().toLower();
    return name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".h5") + kindLetter;
}

// The file a copy in backup/ is of: NAME for NAME and for an older copy NAME.~N~.
QString copiedName(const QString &backupName)
{
    static const QRegularExpression numbered(QStringLiteral("^(.+)\\.~[1-9][0-9]*~$"));
    const QRegularExpressionMatch m = numbered.match(backupName);
    return m.hasMatch() ? m.captured(1) : backupName;
}

// The one kind of temporary name the program gives its files.
bool isTemporaryName(const QString &name)
{
    static const QRegularExpression temporary(QStringLiteral("^\\.pm-[A-Za-z0-9]{12}$"));
    return temporary.match(name).hasMatch();
}

struct Entry {
    QString name;
    bool isFile = false; // a regular file, not a link
    QByteArray digest;   // of a regular file
};

// Every entry directly in `dir` by name (none when it is missing).
QMap<QString, Entry> entriesOf(const QString &dir)
{
    QMap<QString, Entry> list;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot)) {
        Entry e;
        e.name = fi.fileName();
        e.isFile = fi.isFile() && !fi.isSymLink();
        if (e.isFile)
            e.digest = digestOf(readFile(fi.filePath()));
        list.insert(e.name, e);
    }
    return list;
}

struct Scenario {
    Command command = Command::Convert;
    bool backups = false;
};

// The directory after a kill and after the second Run, checked against the master (the files as
// the user had them) and the reference (what an uninterrupted Run leaves).
class Checker {
public:
    Checker(const Master &master, const QString &referenceDir, Scenario s)
        : m_master(master)
        , m_scenario(s)
    {
        for (const Entry &e : entriesOf(referenceDir)) {
            if (e.isFile && !e.name.startsWith(QLatin1Char('.')))
                m_after.insert(e.name, e.digest);
        }
        for (const Entry &e : entriesOf(referenceDir + QStringLiteral("/backup")))
            m_referenceBackups.insert(e.name, e.digest);
    }
    const QMap<QString, QByteArray> &after() const { return m_after; }
    // How many names an uninterrupted Run gives other bytes than the user's.
    qsizetype changing() const
    {
        qsizetype n = 0;
        for (auto it = m_after.cbegin(); it != m_after.cend(); ++it)
            n += m_master.digest.value(it.key()) != it.value() ? 1 : 0;
        return n;
    }
    const QMap<QString, QByteArray> &referenceBackups() const { return m_referenceBackups; }

    // After a kill. Returns the problems found; counts the files changed and the temporary files left.
    QStringList afterKill(const QString &dir, int *changed, int *temps) const
    {
        QStringList problems;
        *changed = 0;
        *temps = 0;
        const QMap<QString, Entry> present = entriesOf(dir);
        const QMap<QString, Entry> backups = entriesOf(dir + QStringLiteral("/backup"));

        // Every name is an original as it was or wholly new.
        for (const Entry &e : present) {
            if (e.name == QLatin1String("backup") || e.name == QLatin1String(".patchmorph"))
                continue;
            if (isTemporaryName(e.name) && e.isFile) {
                ++*temps;
                continue;
            }
            const bool old = e.isFile && m_master.digest.value(e.name) == e.digest;
            const bool whollyNew = e.isFile && m_after.value(e.name) == e.digest;
            if (old)
                continue;
            if (whollyNew)
                ++*changed;
            else
                problems << e.name + (m_master.digest.contains(e.name) || m_after.contains(e.name)
                                          ? QStringLiteral(": neither as the user had it nor wholly new")
                                          : QStringLiteral(": a file no Run should leave"));
        }

        // Every original's bytes still exist.
        for (auto it = m_master.digest.cbegin(); it != m_master.digest.cend(); ++it) {
            const QString &name = it.key();
            const bool inPlace = present.value(name).isFile && present.value(name).digest == it.value();
            if (inPlace)
                continue;
            if (m_scenario.command == Command::Translate) {
                problems << name + QStringLiteral(": a translation's source changed or gone");
                continue;
            }
            const bool keptInBackup = hasCopy(backups, name, it.value());
            if (m_scenario.backups && !keptInBackup) {
                problems << name + QStringLiteral(": changed or gone, and its old bytes are not in backup/");
                continue;
            }
            const QString newName = m_scenario.command == Command::Edit ? name : convertedName(name);
            const bool whollyNew = present.value(newName).isFile && m_after.contains(newName) &&
                                   present.value(newName).digest == m_after.value(newName);
            if (!keptInBackup && !whollyNew)
                problems << name + QStringLiteral(": gone, with neither a copy nor its wholly new file");
        }
        problems << backupProblemsAfterKill(backups, temps);
        return problems;
    }

    // After running the command again to its end.
    QStringList afterRerun(const QString &dir) const
    {
        QStringList problems;
        const QMap<QString, Entry> present = entriesOf(dir);
        const QMap<QString, Entry> backups = entriesOf(dir + QStringLiteral("/backup"));

        // No temporary file anywhere.
        const QStringList places{QString(), QStringLiteral("backup/"), QStringLiteral(".patchmorph/"),
                                 QStringLiteral(".patchmorph/runs/")};
        for (const QString &place : places) {
            for (const Entry &e : entriesOf(dir + QLatin1Char('/') + place)) {
                if (e.name.contains(QLatin1String(".pm-")))
                    problems << place + e.name + QStringLiteral(": a temporary file left after the second Run");
            }
        }

        // The directory as an uninterrupted Run leaves it.
        QMap<QString, QByteArray> mine;
        for (const Entry &e : present) {
            if (e.name == QLatin1String("backup") || e.name == QLatin1String(".patchmorph") ||
                e.name.contains(QLatin1String(".pm-")))
                continue;
            mine.insert(e.name, e.isFile ? e.digest : QByteArrayLiteral("not a regular file"));
        }
        for (auto it = m_after.cbegin(); it != m_after.cend(); ++it) {
            if (!mine.contains(it.key()))
                problems << it.key() + QStringLiteral(": missing after the second Run");
            else if (mine.value(it.key()) != it.value())
                problems << it.key() + QStringLiteral(": other bytes than after an uninterrupted Run");
        }
        for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
            if (!m_after.contains(it.key()))
                problems << it.key() + QStringLiteral(": not there after an uninterrupted Run");
        }

        // backup/: every copy the uninterrupted Run made, and besides only copies of files the
        // killed Run wrote wholly, which the second Run found and kept before writing them again.
        for (auto it = m_referenceBackups.cbegin(); it != m_referenceBackups.cend(); ++it) {
            if (!hasCopy(backups, copiedName(it.key()), it.value()))
                problems << QStringLiteral("backup/") + it.key() +
                                QStringLiteral(": the uninterrupted Run's copy is missing");
        }
        QMap<QString, QSet<QByteArray>> copies;
        for (const Entry &e : backups) {
            const QString of = copiedName(e.name);
            const bool asReference = m_referenceBackups.contains(of) && m_referenceBackups.value(of) == e.digest;
            const bool asWrittenByTheKilledRun =
                m_scenario.command != Command::Convert && m_after.contains(of) && m_after.value(of) == e.digest;
            if (!e.isFile || (!asReference && !asWrittenByTheKilledRun)) {
                problems << QStringLiteral("backup/") + e.name +
                                QStringLiteral(": a copy an uninterrupted Run does not make");
                continue;
            }
            if (copies[of].contains(e.digest))
                problems << QStringLiteral("backup/") + e.name +
                                QStringLiteral(": the same bytes as another copy of ") + of;
            copies[of].insert(e.digest);
        }
        if (!m_scenario.backups && m_scenario.command != Command::Translate && !backups.isEmpty())
            problems << QStringLiteral("backup/ holds copies although no backup box is ticked");

        // No backup stays linked to a live file.
        QSet<Identity> live;
        for (const Entry &e : present) {
            if (const auto id = identityOf(dir + QLatin1Char('/') + e.name))
                live.insert(*id);
        }
        for (const Entry &e : backups) {
            const auto id = identityOf(dir + QStringLiteral("/backup/") + e.name);
            if (id && live.contains(*id))
                problems << QStringLiteral("backup/") + e.name +
                                QStringLiteral(": the same inode as a file in the directory");
        }
        return problems;
    }

private:
    // Whether backup/ holds `digest` as the copy of `name` (at NAME or under a number).
    static bool hasCopy(const QMap<QString, Entry> &backups, const QString &name, const QByteArray &digest)
    {
        for (const Entry &e : backups) {
            if (e.isFile && copiedName(e.name) == name && e.digest == digest)
                return true;
        }
        return false;
    }

    // Every visible entry of backup/ is a whole copy of an original as the user had it; the hidden
    // ones are temporary files.
    QStringList backupProblemsAfterKill(const QMap<QString, Entry> &backups, int *temps) const
    {
        QStringList problems;
        for (const Entry &e : backups) {
            if (isTemporaryName(e.name) && e.isFile) {
                ++*temps;
                continue;
            }
            if (!m_scenario.backups) {
                problems << QStringLiteral("backup/") + e.name +
                                QStringLiteral(": made although no backup box is ticked");
                continue;
            }
            if (!e.isFile || e.name != copiedName(e.name) || m_master.digest.value(e.name) != e.digest)
                problems << QStringLiteral("backup/") + e.name +
                                QStringLiteral(": not a whole copy of a file as the user had it");
        }
        return problems;
    }

    const Master &m_master;
    Scenario m_scenario;
    QMap<QString, QByteArray> m_after;            // visible file name -> digest after an uninterrupted Run
    QMap<QString, QByteArray> m_referenceBackups; // backup/ entry -> digest after an uninterrupted Run
};

// The kill points of a scenario, spread over the whole Run: trial t takes the t-th of these
// triggers (round after round), each with a random moment or count within what the Run does.
QList<KillPoint::Trigger> triggersFor(Scenario s)
{
    using T = KillPoint::Trigger;
    if (s.command == Command::Translate)
        return s.backups ? QList<T>{T::Time, T::Placed, T::BackupPlaced, T::Placed, T::BackupEntry, T::Time}
                         : QList<T>{T::Time, T::Placed, T::Placed, T::Time, T::Placed, T::Time};
    if (s.command == Command::Convert && !s.backups)
        return {T::Time, T::Placed, T::Removed, T::Placed, T::Removed, T::Time};
    if (s.command == Command::Convert)
        return {T::Time, T::Placed, T::BackupEntry, T::Removed, T::BackupPlaced, T::Placed};
    return s.backups ? QList<T>{T::Time, T::Placed, T::BackupEntry, T::BackupPlaced, T::Placed, T::BackupPlaced}
                     : QList<T>{T::Time, T::Placed, T::Placed, T::Time, T::Placed, T::Time};
}

} // namespace

class TstCrashConsistency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedRunsLoseNothing_data();
    void killedRunsLoseNothing();
    void cleanupTestCase();

private:
    QTemporaryDir m_root;
    std::uint32_t m_seed = 0;
    int m_trials = 6;
    QMap<Command, Master> m_masters;
    QStringList m_summary;
};

void TstCrashConsistency::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_seed = seedFromEnvironment("PATCHMORPH_CRASH_SEED");
    if (qEnvironmentVariableIntValue("PATCHMORPH_LONG") != 0)
        m_trials = 18;
    bool ok = false;
    const int trials = qEnvironmentVariableIntValue("PATCHMORPH_CRASH_TRIALS", &ok);
    if (ok && trials > 0)
        m_trials = trials;
    const std::pair<Command, const char *> masters[] = {
        {Command::Convert, "master-convert"}, {Command::Edit, "master-edit"}, {Command::Translate, "master-translate"}};
    for (const auto &[command, dirName] : masters) {
        Master &m = m_masters[command];
        m.dir = m_root.filePath(QLatin1String(dirName));
        buildMaster(m, command, m_seed ^ (std::uint32_t(command) * 0x5a5a5a5au));
    }
}

void TstCrashConsistency::killedRunsLoseNothing_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("backups");
    QTest::addColumn<QStringList>("args");
    const QStringList edit{QStringLiteral("edit"),       QStringLiteral("--model"),
                           QStringLiteral("500"),        QStringLiteral("--amp1"),
                           QStringLiteral("Treadplate"), QStringLiteral("--cab2"),
                           QStringLiteral("No Cab"),     QStringLiteral("--mic1"),
                           QStringLiteral("121 Ribbon"), QStringLiteral("--input1"),
                           QStringLiteral("Mic"),        QStringLiteral("--inz"),
                           QStringLiteral("1M"),         QStringLiteral("--amps-to-preamps")};
    const QStringList convert{QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("500"),
                              QStringLiteral("--input1"), QStringLiteral("Aux")};
    const QStringList translate{QStringLiteral("translate"), QStringLiteral("--to"), QStringLiteral("300")};
    const QStringList noBackup{QStringLiteral("--no-backup")};
    const int c = int(Command::Convert);
    const int e = int(Command::Edit);
    const int t = int(Command::Translate);
    QTest::newRow("convert, with backups") << c << true << convert;
    QTest::newRow("convert, --no-backup") << c << false << convert + noBackup;
    QTest::newRow("edit, with backups") << e << true << edit;
    QTest::newRow("edit, --no-backup") << e << false << edit + noBackup;
    QTest::newRow("translate --to 300, with backups") << t << true << translate;
    QTest::newRow("translate --to 300, --no-backup") << t << false << translate + noBackup;
}

void TstCrashConsistency::killedRunsLoseNothing()
{
    QFETCH(int, command);
    QFETCH(bool, backups);
    QFETCH(QStringList, args);
    const Scenario scenario{Command(command), backups};
    const Master &master = m_masters[scenario.command];
    // The directory follows the command's name.
    const auto argsFor = [&](const QString &dir) { return QStringList{args.first(), dir} + args.mid(1); };

    // The uninterrupted Run gives the wholly changed state and the time and counts to spread the kills over.
    const QString referenceDir = m_root.filePath(QStringLiteral("reference"));
    QVERIFY(linkCopy(master, referenceDir));
    DirectoryWatch counts(referenceDir);
    QVERIFY(counts.valid());
    const ChildResult reference = runWatched(argsFor(referenceDir), counts);
    QVERIFY2(reference.exited && reference.exitCode == 0, qPrintable(reference.err.left(2000)));
    const Checker checker(master, referenceDir, scenario);
    QVERIFY(!checker.after().isEmpty());
    QCOMPARE(!checker.referenceBackups().isEmpty(), backups);
    const double runTime = reference.seconds;
    std::printf(
        "%s: uninterrupted Run %.2f s, %d names put in place, %d taken out, %d made in backup/ (%d put in place)\n",
        QTest::currentDataTag(), runTime, counts.count(KillPoint::Trigger::Placed),
        counts.count(KillPoint::Trigger::Removed), counts.count(KillPoint::Trigger::BackupEntry),
        counts.count(KillPoint::Trigger::BackupPlaced));
    std::fflush(stdout);

    QRandomGenerator rng(m_seed ^ (std::uint32_t(command) << 4) ^ (backups ? 1u : 0u));
    const QString trialDir = m_root.filePath(QStringLiteral("trial"));
    const QList<KillPoint::Trigger> triggers = triggersFor(scenario);
    int midRun = 0;
    int partial = 0;
    int tempsLeft = 0;
    for (int t = 0; t < m_trials; ++t) {
        QVERIFY(linkCopy(master, trialDir));
        KillPoint point;
        point.trigger = triggers.at(t % triggers.size());
        // Time: spread over the whole Run, its start-up included (a few land after its end). A
        // count: the first event the first time a trigger comes, a random one of those the
        // uninterrupted Run saw after it.
        point.seconds = rng.generateDouble() * runTime * 1.05;
        const bool firstOfItsKind = triggers.indexOf(point.trigger) == t;
        const int total = std::max(1, counts.count(point.trigger));
        point.count = firstOfItsKind ? 1 : 1 + int(rng.bounded(quint32(total)));
        const KillOutcome kill = runAndKill(argsFor(trialDir), trialDir, point);
        QVERIFY2(kill.started, qPrintable(kill.when));
        midRun += kill.killed ? 1 : 0;

        int changed = 0;
        int temps = 0;
        QStringList problems = checker.afterKill(trialDir, &changed, &temps);
        partial += changed > 0 && changed < checker.changing() ? 1 : 0;
        tempsLeft += temps;
        const ChildResult again = runCli(argsFor(trialDir));
        if (!again.exited || again.exitCode != 0)
            problems << QStringLiteral("the second Run ended with %1: %2").arg(again.exitCode).arg(again.err.left(500));
        problems << checker.afterRerun(trialDir);
        std::printf("  trial %2d: kill %s, %s: %d wholly new files, %d temporary files left: %s\n", t + 1,
                    qPrintable(kill.when), kill.killed ? "mid-Run" : "after its end", changed, temps,
                    problems.isEmpty() ? "ok" : "FAILED");
        std::fflush(stdout);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(kill.when + QLatin1Char('\n') + problems.mid(0, 20).join(QLatin1Char('\n'))));
    }
    QDir(trialDir).removeRecursively();
    QDir(referenceDir).removeRecursively();
    m_summary << QStringLiteral(
                     "%1: %2 trials (%3 killed mid-Run, %4 with some files changed, %5 temporary files left)")
                     .arg(QLatin1String(QTest::currentDataTag()))
                     .arg(m_trials)
                     .arg(midRun)
                     .arg(partial)
                     .arg(tempsLeft);
}

void TstCrashConsistency::cleanupTestCase()
{
    for (const QString &line : std::as_const(m_summary))
        std::printf("%s\n", qPrintable(line));
    // No Run ever wrote into the master's files through their links.
    for (const Master &m : std::as_const(m_masters)) {
        for (auto it = m.digest.cbegin(); it != m.digest.cend(); ++it)
            QCOMPARE(digestOf(readFile(m.dir + QLatin1Char('/') + it.key())), it.value());
    }
}

QTEST_GUILESS_MAIN(TstCrashConsistency)
#include "tst_crashConsistency.moc"
