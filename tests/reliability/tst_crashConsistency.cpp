// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli convert and edit killed with SIGKILL at random moments over a directory of 50
// bundles, 50 setlists and 500 presets. After every kill each file is either as it was or fully
// changed, every backup copy is whole, no temporary file carries a name discovery would take, and
// running the command again ends with the bytes of an uninterrupted Run.
//
// PATCHMORPH_CRASH_SEED repeats a run; PATCHMORPH_CRASH_TRIALS sets the kills per scenario.
//
// Each trial's directory is made of hard links to one master copy: the Run never writes into an
// existing file (it writes a new one and renames it over), so an untouched file keeps the master's
// inode, and the master's own bytes are checked again at the end to prove exactly that.

#include "reliability_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rel;

namespace {

constexpr int kBundles = 50;
constexpr int kSetlists = 50;
constexpr int kPresets = 500;

struct Master {
    QString dir;
    QMap<QString, QByteArray> digest;       // file name -> digest of the bytes before any Run
    QMap<QString, ino_t> inode;             // file name -> inode of the master's file
};

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Names of every sort the Run must carry through: spaces, non-ASCII letters, several dots,
// a leading dash, upper-case extensions.
QString nameFor(int i, const QString &ext)
{
    switch (i % 7) {
    case 0:
        return QStringLiteral("Clean %1").arg(i) + ext;
    case 1:
        return QStringLiteral("Crème brûlée %1").arg(i) + ext;
    case 2:
        return QStringLiteral("Lead%1.Solo.v2").arg(i) + ext;
    case 3:
        return QStringLiteral("-dash%1").arg(i) + ext;
    case 4:
        return QStringLiteral("UPPER%1").arg(i) + ext.toUpper();
    default:
        return QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')) + ext;
    }
}

// The files of a master: the four other models for conversion, or HD 500 files for editing.
void buildMaster(Master &m, bool forEdit, std::uint32_t seed)
{
    QDir().mkpath(m.dir);
    const DeviceVariant sources[] = {X5, Hb, Hr, Px};
    int serial = 0;
    const auto add = [&](FileKind k, int count) {
        for (int i = 0; i < count; ++i, ++serial) {
            const DeviceVariant model = forEdit ? H5 : sources[serial % 4];
            const QString name = nameFor(serial, extensionOf(model, k));
            const QByteArray bytes = familyFile(k, model, seed + std::uint32_t(serial));
            writeFile(m.dir + QLatin1Char('/') + name, bytes);
            m.digest.insert(name, digestOf(bytes));
            m.inode.insert(name, inodeOf(m.dir + QLatin1Char('/') + name));
        }
    };
    add(FileKind::Bundle, kBundles);
    add(FileKind::Setlist, kSetlists);
    add(FileKind::Preset, kPresets);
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

// The files backup/ holds copies of, each once.
QStringList copiedNames(const QString &backupDir)
{
    QStringList names;
    for (const QString &n : QDir(backupDir).entryList(QDir::Files))
        names << copiedName(n);
    names.removeDuplicates();
    names.sort();
    return names;
}

struct Entry {
    QString name;
    bool hidden = false;
    bool isFile = false;
    ino_t inode = 0;
};

QList<Entry> entriesOf(const QString &dir)
{
    QList<Entry> list;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot)) {
        Entry e;
        e.name = fi.fileName();
        e.hidden = e.name.startsWith(QLatin1Char('.'));
        e.isFile = fi.isFile() && !fi.isSymLink();
        e.inode = inodeOf(fi.filePath());
        list << e;
    }
    return list;
}

// When a trial kills the Run: at a moment of its running time, or right after the k-th file has
// been put in place in backup/ or in the directory (the short phase at the end of each step where
// the Run renames its finished files into place, which time alone seldom hits).
enum class KillAt { Time, BackupPlaced, FilePlaced };

const char *killAtName(KillAt k)
{
    return k == KillAt::Time ? "at a random time" : k == KillAt::BackupPlaced ? "after backup copy" : "after file";
}

// Counts the files renamed into the directory and into backup/ (hidden temporary names aside).
class PlacementWatch {
public:
    explicit PlacementWatch(const QString &dir) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_dirWatch = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_MOVED_TO | IN_CREATE);
        m_backupPath = dir + QStringLiteral("/backup");
    }
    ~PlacementWatch() { ::close(m_fd); }
    bool valid() const { return m_fd >= 0 && m_dirWatch >= 0; }

    // Waits up to `ms` for events and counts them.
    void poll(int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return;
        alignas(inotify_event) char buf[65536];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return;
            for (ssize_t off = 0; off < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + off);
                off += ssize_t(sizeof(inotify_event) + e->len);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                if (name.startsWith(QLatin1Char('.')))
                    continue;
                if (e->wd == m_dirWatch && (e->mask & IN_CREATE) && (e->mask & IN_ISDIR) &&
                    name == QLatin1String("backup"))
                    m_backupWatch = inotify_add_watch(m_fd, QFile::encodeName(m_backupPath).constData(), IN_MOVED_TO);
                else if (e->wd == m_dirWatch && (e->mask & IN_MOVED_TO))
                    ++files;
                else if (m_backupWatch >= 0 && e->wd == m_backupWatch && (e->mask & IN_MOVED_TO))
                    ++backups;
            }
        }
    }

    int files = 0;
    int backups = 0;

private:
    int m_fd;
    int m_dirWatch = -1;
    int m_backupWatch = -1;
    QString m_backupPath;
};

struct Scenario {
    bool edit = false;
    bool backups = false;
};

// What the directory and its backups hold now, checked against the master and the reference.
class Checker {
public:
    Checker(const Master &master, const QString &referenceDir, Scenario s)
        : m_master(master), m_referenceDir(referenceDir), m_reference(digests(referenceDir)), m_scenario(s)
    {
        for (auto it = m_reference.cbegin(); it != m_reference.cend(); ++it) {
            if (!it.key().contains(QLatin1Char('/')))
                m_after.insert(it.key(), it.value());
        }
    }
    // The files of the uninterrupted Run, by name (backups aside).
    const QMap<QString, QByteArray> &after() const { return m_after; }

    // After a kill. Returns the problems found; counts files changed and temporary files left.
    QStringList afterKill(const QString &dir, int *changed, int *temps) const
    {
        QStringList problems;
        *changed = 0;
        *temps = 0;
        QMap<QString, Entry> present;
        for (const Entry &e : entriesOf(dir))
            present.insert(e.name, e);
        QSet<QString> accounted{QStringLiteral("backup")};
        for (auto it = m_master.digest.cbegin(); it != m_master.digest.cend(); ++it) {
            const QString &name = it.key();
            const QString newName = m_scenario.edit ? name : convertedName(name);
            accounted << name << newName;
            const bool hasOld = present.contains(name);
            const bool hasNew = !m_scenario.edit && present.contains(newName);
            const bool oldIntact = hasOld && isBefore(dir, name, present.value(name));
            const bool oldChanged = m_scenario.edit && hasOld && !oldIntact && isAfter(dir, name, name);
            const bool newWhole = hasNew && isAfter(dir, newName, newName);
            if (m_scenario.edit) {
                if (!oldIntact && !oldChanged)
                    problems << name + (hasOld ? QStringLiteral(": neither as before nor fully edited")
                                               : QStringLiteral(": gone"));
                *changed += oldChanged ? 1 : 0;
                continue;
            }
            if (hasNew && !newWhole)
                problems << newName + QStringLiteral(": not the fully converted bytes");
            else if (hasOld && !oldIntact)
                problems << name + QStringLiteral(": changed in place");
            else if (!hasOld && !hasNew)
                problems << name + QStringLiteral(": gone, and no converted file");
            *changed += newWhole ? 1 : 0;
        }
        for (auto it = present.cbegin(); it != present.cend(); ++it) {
            if (accounted.contains(it.key()))
                continue;
            if (!it->hidden || discoveryWouldList(it.key()))
                problems << it.key() + QStringLiteral(": a file no Run should leave");
            else
                ++*temps;
        }
        problems << backupProblems(dir, temps, false);
        return problems;
    }

    // After running the command again to its end.
    QStringList afterRerun(const QString &dir) const
    {
        QStringList problems;
        const QMap<QString, QByteArray> now = digests(dir);
        const QMap<QString, QByteArray> &ref = m_reference;
        const auto visible = [](const QMap<QString, QByteArray> &m) {
            QMap<QString, QByteArray> v;
            for (auto it = m.cbegin(); it != m.cend(); ++it) {
                if (!it.key().contains(QLatin1Char('/')) && !it.key().startsWith(QLatin1Char('.')))
                    v.insert(it.key(), it.value());
            }
            return v;
        };
        const QMap<QString, QByteArray> mine = visible(now);
        const QMap<QString, QByteArray> theirs = visible(ref);
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
            if (!mine.contains(it.key()))
                problems << it.key() + QStringLiteral(": missing after the second Run");
            else if (mine.value(it.key()) != it.value())
                problems << it.key() + QStringLiteral(": other bytes than after an uninterrupted Run");
        }
        for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
            if (!theirs.contains(it.key()))
                problems << it.key() + QStringLiteral(": not there after an uninterrupted Run");
        }
        int temps = 0;
        problems << backupProblems(dir, &temps, true);
        // The second Run may keep an older copy under its number, beside the copy of the file
        // it found; the files copied are those an uninterrupted Run copies.
        const QStringList refBackups = copiedNames(m_referenceDir + QStringLiteral("/backup"));
        const QStringList backups = copiedNames(dir + QStringLiteral("/backup"));
        if (refBackups != backups)
            problems << QStringLiteral("backup/ holds copies of %1 files, an uninterrupted Run %2")
                            .arg(backups.size())
                            .arg(refBackups.size());
        return problems;
    }

private:
    bool isBefore(const QString &dir, const QString &name, const Entry &e) const
    {
        if (!e.isFile)
            return false;
        if (e.inode == m_master.inode.value(name))
            return true; // the master's own file, never written
        return digestOf(readFile(dir + QLatin1Char('/') + name)) == m_master.digest.value(name);
    }
    bool isAfter(const QString &dir, const QString &name, const QString &refName) const
    {
        return m_after.contains(refName) && digestOf(readFile(dir + QLatin1Char('/') + name)) == m_after.value(refName);
    }

    // Every copy in backup/ is a whole copy of a file as the user had it (after a second Run of
    // edit, the copy may also be the fully edited file, which that Run found and backed up).
    QStringList backupProblems(const QString &dir, int *temps, bool rerun) const
    {
        QStringList problems;
        const QString backupDir = dir + QStringLiteral("/backup");
        if (!m_scenario.backups && QFileInfo::exists(backupDir))
            problems << QStringLiteral("backup/ made although no backup box is ticked");
        for (const Entry &e : entriesOf(backupDir)) {
            if (e.hidden && !discoveryWouldList(e.name)) {
                ++*temps;
                continue;
            }
            const QString of = copiedName(e.name);
            if (!m_master.digest.contains(of) || (of != e.name && !rerun)) {
                problems << QStringLiteral("backup/") + e.name + QStringLiteral(": a copy of no file");
                continue;
            }
            const QByteArray d = digestOf(readFile(backupDir + QLatin1Char('/') + e.name));
            const bool asBefore = d == m_master.digest.value(of);
            const bool asEdited = rerun && m_scenario.edit && d == m_after.value(of);
            if (!asBefore && !asEdited)
                problems << QStringLiteral("backup/") + e.name + QStringLiteral(": not a whole copy");
        }
        return problems;
    }

    const Master &m_master;
    QString m_referenceDir;
    QMap<QString, QByteArray> m_reference; // relative path -> digest, backups included
    QMap<QString, QByteArray> m_after;
    Scenario m_scenario;
};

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
    int m_trials = 5; // per scenario: 20 kills over the four scenarios
    Master m_convertMaster;
    Master m_editMaster;
    QStringList m_summary;
};

void TstCrashConsistency::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_seed = seedFromEnvironment("PATCHMORPH_CRASH_SEED");
    bool ok = false;
    const int trials = qEnvironmentVariableIntValue("PATCHMORPH_CRASH_TRIALS", &ok);
    if (ok && trials > 0)
        m_trials = trials;
    m_convertMaster.dir = m_root.filePath(QStringLiteral("master-convert"));
    m_editMaster.dir = m_root.filePath(QStringLiteral("master-edit"));
    buildMaster(m_convertMaster, false, m_seed);
    buildMaster(m_editMaster, true, m_seed ^ 0x5a5a5a5au);
}

void TstCrashConsistency::killedRunsLoseNothing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("backups");
    QTest::addColumn<QStringList>("options");
    const QStringList edits{QStringLiteral("--amp1"),   QStringLiteral("Treadplate"),  QStringLiteral("--cab2"),
                            QStringLiteral("No Cab"),   QStringLiteral("--mic1"),      QStringLiteral("121 Ribbon"),
                            QStringLiteral("--input1"), QStringLiteral("Mic"),         QStringLiteral("--inz"),
                            QStringLiteral("1M"),       QStringLiteral("--amps-to-preamps")};
    const QStringList convert{QStringLiteral("--to"), QStringLiteral("500"), QStringLiteral("--input1"),
                              QStringLiteral("Aux")};
    const QStringList edit = QStringList{QStringLiteral("--model"), QStringLiteral("500")} + edits;
    QTest::newRow("convert, with backups") << false << true << convert;
    QTest::newRow("convert, --no-backup") << false << false << convert + QStringList{QStringLiteral("--no-backup")};
    QTest::newRow("edit, with backups") << true << true << edit;
    QTest::newRow("edit, --no-backup") << true << false << edit + QStringList{QStringLiteral("--no-backup")};
}

void TstCrashConsistency::killedRunsLoseNothing()
{
    QFETCH(bool, edit);
    QFETCH(bool, backups);
    QFETCH(QStringList, options);
    const Master &master = edit ? m_editMaster : m_convertMaster;
    const QString command = edit ? QStringLiteral("edit") : QStringLiteral("convert");
    const auto argsFor = [&](const QString &dir) { return QStringList{command, dir} + options; };

    // The uninterrupted Run gives the fully changed state and the time to spread the kills over.
    const QString referenceDir = m_root.filePath(QStringLiteral("reference"));
    QVERIFY(linkCopy(master, referenceDir));
    const ChildResult reference = runCli(argsFor(referenceDir));
    QVERIFY2(reference.exited && reference.exitCode == 0, qPrintable(reference.err.left(2000)));
    const Checker checker(master, referenceDir, Scenario{edit, backups});
    QCOMPARE(checker.after().size(), master.digest.size());

    QRandomGenerator rng(m_seed ^ (edit ? 2u : 0u) ^ (backups ? 1u : 0u));
    const QString trialDir = m_root.filePath(QStringLiteral("trial"));
    std::printf("%s: uninterrupted Run %.2f s\n", QTest::currentDataTag(), reference.seconds);
    const double runTime = reference.seconds;

    int survived = 0;
    int midRun = 0;
    int partial = 0;
    for (int t = 0; t < m_trials; ++t) {
        QVERIFY(linkCopy(master, trialDir));
        const KillAt plan = backups ? std::array{KillAt::Time, KillAt::BackupPlaced, KillAt::FilePlaced}[std::size_t(t % 3)]
                                    : (t % 2 ? KillAt::FilePlaced : KillAt::Time);
        // Time: spread over the whole Run, its start-up included (a few land after its end).
        const double delay = rng.generateDouble() * runTime * 1.05;
        const int placed = 1 + int(rng.bounded(quint32(master.digest.size() - 1)));
        PlacementWatch watch(trialDir);
        QVERIFY(watch.valid());
        Child child;
        const double started = monotonicSeconds();
        QVERIFY(child.start(argsFor(trialDir)));
        for (;;) {
            watch.poll(1);
            const double now = monotonicSeconds() - started;
            const bool due = plan == KillAt::Time           ? now >= delay
                           : plan == KillAt::BackupPlaced ? watch.backups >= placed
                                                          : watch.files >= placed;
            if (due || now > 60)
                break;
            siginfo_t info{};
            if (::waitid(P_PID, id_t(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
                break; // ended before its moment came

        }
        const double killedAt = monotonicSeconds() - started;
        child.kill(SIGKILL);
        const ChildResult killed = child.wait();
        const bool wasKilled = killed.signal == SIGKILL;
        midRun += wasKilled ? 1 : 0;

        int changed = 0;
        int temps = 0;
        QStringList problems = checker.afterKill(trialDir, &changed, &temps);
        if (changed > 0 && changed < master.digest.size())
            ++partial;
        const ChildResult again = runCli(argsFor(trialDir));
        if (!again.exited || again.exitCode != 0)
            problems << QStringLiteral("the second Run ended with %1: %2").arg(again.exitCode).arg(again.err.left(500));
        problems << checker.afterRerun(trialDir);
        const QString when = plan == KillAt::Time ? QString::asprintf("at %.3f s", killedAt)
                                                  : QString::asprintf("%s %d (%.3f s)", killAtName(plan), placed, killedAt);
        std::printf("  trial %2d: kill %s, %s: %d of %lld files changed, %d temporary files left: %s\n", t + 1,
                    qPrintable(when), wasKilled ? "mid-Run" : "after its end", changed, qlonglong(master.digest.size()),
                    temps, problems.isEmpty() ? "ok" : "FAILED");
        std::fflush(stdout);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join(QLatin1Char('\n'))));
        ++survived;
    }
    QDir(trialDir).removeRecursively();
    QDir(referenceDir).removeRecursively();
    m_summary << QStringLiteral("%1: %2 of %3 trials survived (%4 killed mid-Run, %5 with some files changed)")
                     .arg(QLatin1String(QTest::currentDataTag()))
                     .arg(survived)
                     .arg(m_trials)
                     .arg(midRun)
                     .arg(partial);
}

void TstCrashConsistency::cleanupTestCase()
{
    for (const QString &line : std::as_const(m_summary))
        std::printf("%s\n", qPrintable(line));
    // No Run ever wrote into the master's files through their links.
    for (const Master *m : {&m_convertMaster, &m_editMaster}) {
        for (auto it = m->digest.cbegin(); it != m->digest.cend(); ++it)
            QCOMPARE(digestOf(readFile(m->dir + QLatin1Char('/') + it.key())), it.value());
    }
}

QTEST_GUILESS_MAIN(TstCrashConsistency)
#include "tst_crashConsistency.moc"
