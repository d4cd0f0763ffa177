// SPDX-License-Identifier: GPL-3.0-or-later
// The Run journal and undo under SIGKILL at random moments, over a directory of a few hundred files.
// A killed Run leaves no journal (and then nothing changed) or one that undo takes without a word,
// after which every file outside backup/ and .patchmorph/ is as before the Run, names included. An
// undo killed at any moment, run again, ends with the same directory.
//
// PATCHMORPH_CRASH_SEED repeats a run; PATCHMORPH_CRASH_TRIALS sets the kills per scenario.

#include "kill_support.h"
#include "reliability_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace rel;

namespace {

constexpr int kBundles = 4;
constexpr int kSetlists = 4;
constexpr int kPresets = 192;

// The files before any Run: the four other models for conversion, or HD 500 files for editing.
QMap<QString, QByteArray> buildFiles(bool forEdit, std::uint32_t seed)
{
    QMap<QString, QByteArray> files;
    const DeviceVariant sources[] = {X5, Hb, Hr, Px};
    int serial = 0;
    const auto add = [&](FileKind k, int count) {
        for (int i = 0; i < count; ++i, ++serial) {
            const DeviceVariant model = forEdit ? H5 : sources[serial % 4];
            files.insert(rel::nameFor(serial, extensionOf(model, k)), familyFile(k, model, seed + std::uint32_t(serial)));
        }
    };
    add(FileKind::Bundle, kBundles);
    add(FileKind::Setlist, kSetlists);
    add(FileKind::Preset, kPresets);
    return files;
}

// A file the program stages before renaming it into place (".NAME.pm-XXXXXX"): a killed Run may
// leave one behind, hidden from discovery.
bool isStagedFile(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(".pm-")) && !discoveryWouldList(name);
}

// How the directory differs from `before`, outside backup/ and .patchmorph/. Counts the staged
// files a kill left.
QStringList differences(const QString &dir, const QMap<QString, QByteArray> &before, int *staged)
{
    QStringList problems;
    QSet<QString> seen;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot)) {
        const QString name = fi.fileName();
        if (name == QLatin1String("backup") || name == QLatin1String(".patchmorph"))
            continue;
        if (isStagedFile(name) && fi.isFile()) {
            ++*staged;
            continue;
        }
        seen.insert(name);
        if (!before.contains(name))
            problems << name + QStringLiteral(": not there before the Run");
        else if (!fi.isFile() || fi.isSymLink() || digestOf(readFile(fi.filePath())) != digestOf(before.value(name)))
            problems << name + QStringLiteral(": other bytes than before the Run");
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!seen.contains(it.key()))
            problems << it.key() + QStringLiteral(": missing");
    }
    return problems;
}

// The journals the directory holds, by name.
QStringList journals(const QString &dir)
{
    QStringList names;
    for (const QString &name : QDir(dir + QStringLiteral("/.patchmorph/runs")).entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(QLatin1Char('.')))
            names << name;
    }
    return names;
}

// The Runs of `patchmorph-cli history DIR --json`, by number.
QMap<int, QJsonObject> historyOf(const QString &dir, QString *problem)
{
    QMap<int, QJsonObject> runs;
    const ChildResult h = runCli({QStringLiteral("history"), dir, QStringLiteral("--json")});
    if (!h.exited || h.exitCode != 0) {
        *problem = QStringLiteral("history ended with %1: %2").arg(h.exitCode).arg(h.err.left(300));
        return runs;
    }
    const QJsonArray list = QJsonDocument::fromJson(h.out.toUtf8()).object().value(QStringLiteral("runs")).toArray();
    for (const QJsonValue &v : list)
        runs.insert(v.toObject().value(QStringLiteral("number")).toInt(), v.toObject());
    return runs;
}

// Kills the Run `delay` seconds in or, with `afterChanges` > 0, once that many names were put in
// place in or taken out of the directory: the short phase at the end of each batch where renames
// happen, which a kill at a random time seldom hits.
KillOutcome killAt(const QStringList &args, const QString &dir, double delay, int afterChanges)
{
    KillPoint point;
    point.trigger = afterChanges > 0 ? KillPoint::Trigger::Changed : KillPoint::Trigger::Time;
    point.seconds = delay;
    point.count = afterChanges;
    return runAndKill(args, dir, point, 60);
}

// The name a converted file takes on the HD 500 tab: the part before the last dot, ".h5" and the
// kind letter.
QString convertedName(const QString &name)
{
    const QChar kindLetter = name.back().toLower();
    return name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".h5") + kindLetter;
}

} // namespace

class TstUndoKills : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedRunIsUndone_data();
    void killedRunIsUndone();
    void killedUndoRunsAgainToTheSameEnd_data();
    void killedUndoRunsAgainToTheSameEnd();
    void undoTakesConvertedFileWhoseOldNameWasNotRemovedYet();
    void cleanupTestCase();

private:
    void scenarios();
    QStringList argsFor(bool edit, const QStringList &options, const QString &dir) const
    {
        return QStringList{edit ? QStringLiteral("edit") : QStringLiteral("convert"), dir} + options;
    }

    QTemporaryDir m_root;
    std::uint32_t m_seed = 0;
    int m_trials = 1; // per scenario, each kill at a random time or after a random number of renames
    QMap<QString, QByteArray> m_convertFiles;
    QMap<QString, QByteArray> m_editFiles;
    QStringList m_summary;
};

void TstUndoKills::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_seed = seedFromEnvironment("PATCHMORPH_CRASH_SEED");
    bool ok = false;
    const int trials = qEnvironmentVariableIntValue("PATCHMORPH_CRASH_TRIALS", &ok);
    if (ok && trials > 0)
        m_trials = trials;
    m_convertFiles = buildFiles(false, m_seed);
    m_editFiles = buildFiles(true, m_seed ^ 0x5a5a5a5au);
}

void TstUndoKills::scenarios()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QStringList>("options");
    const QStringList edits{QStringLiteral("--model"),  QStringLiteral("500"),        QStringLiteral("--amp1"),
                            QStringLiteral("Treadplate"), QStringLiteral("--cab2"),   QStringLiteral("No Cab"),
                            QStringLiteral("--mic1"),   QStringLiteral("121 Ribbon"), QStringLiteral("--input1"),
                            QStringLiteral("Mic"),      QStringLiteral("--inz"),      QStringLiteral("1M"),
                            QStringLiteral("--amps-to-preamps")};
    const QStringList convert{QStringLiteral("--to"), QStringLiteral("500"), QStringLiteral("--input1"),
                              QStringLiteral("Aux")};
    const QStringList noBackup{QStringLiteral("--no-backup")};
    QTest::newRow("convert, with backups") << false << convert;
    QTest::newRow("convert, --no-backup") << false << convert + noBackup;
    QTest::newRow("edit, with backups") << true << edits;
    QTest::newRow("edit, --no-backup") << true << edits + noBackup;
}

void TstUndoKills::killedRunIsUndone_data()
{
    scenarios();
}

void TstUndoKills::killedRunIsUndone()
{
    QFETCH(bool, edit);
    QFETCH(QStringList, options);
    const QMap<QString, QByteArray> &before = edit ? m_editFiles : m_convertFiles;

    // The uninterrupted Run gives the time to spread the kills over.
    const QString dir = m_root.filePath(QStringLiteral("run"));
    QVERIFY(populate(dir, before));
    const ChildResult reference = runCli(argsFor(edit, options, dir));
    QVERIFY2(reference.exited && reference.exitCode == 0, qPrintable(reference.err.left(2000)));
    QCOMPARE(journals(dir).size(), 1);
    std::printf("%s: uninterrupted Run %.2f s\n", QTest::currentDataTag(), reference.seconds);

    QRandomGenerator rng(m_seed ^ (edit ? 2u : 0u) ^ (options.contains(QStringLiteral("--no-backup")) ? 1u : 0u));
    int midRun = 0;
    int undone = 0;
    for (int t = 0; t < m_trials; ++t) {
        QVERIFY(populate(dir, before));
        const int afterChanges = (t + int(rng.bounded(2u))) % 2 ? 1 + int(rng.bounded(quint32(before.size()))) : 0;
        const double delay = rng.generateDouble() * reference.seconds * 1.05;
        const KillOutcome kill = killAt(argsFor(edit, options, dir), dir, delay, afterChanges);
        QVERIFY2(kill.killed || kill.result.exited, qPrintable(kill.when));
        midRun += kill.killed ? 1 : 0;

        QStringList problems;
        const QStringList left = journals(dir);
        if (left.size() > 1)
            problems << QStringLiteral("%1 journals after one Run").arg(left.size());
        if (left.size() == 1) {
            const ChildResult u = runCli({QStringLiteral("undo"), dir});
            if (!u.exited || u.exitCode != 0 || !u.out.contains(QLatin1String("Undone: ")))
                problems << QStringLiteral("undo ended with %1: %2 %3").arg(u.exitCode).arg(u.out.left(300), u.err.left(1500));
            QString why;
            const QMap<int, QJsonObject> runs = historyOf(dir, &why);
            const int number = left.first().left(left.first().indexOf(QLatin1Char('.'))).toInt();
            if (!why.isEmpty())
                problems << why;
            else if (!runs.value(number).value(QStringLiteral("undone")).toBool())
                problems << QStringLiteral("Run %1 not marked undone").arg(number);
            ++undone;
        }
        int staged = 0;
        problems << differences(dir, before, &staged);
        std::printf("  trial %2d: kill %s, %s, %s, %d staged files left: %s\n", t + 1, qPrintable(kill.when),
                    kill.killed ? "mid-Run" : "after its end", left.isEmpty() ? "no journal" : "undone", staged,
                    problems.isEmpty() ? "ok" : "FAILED");
        std::fflush(stdout);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join(QLatin1Char('\n'))));
    }
    QDir(dir).removeRecursively();
    m_summary << QStringLiteral("killed Run, %1: %2 trials (%3 killed mid-Run, %4 undone)")
                     .arg(QLatin1String(QTest::currentDataTag()))
                     .arg(m_trials)
                     .arg(midRun)
                     .arg(undone);
}

void TstUndoKills::killedUndoRunsAgainToTheSameEnd_data()
{
    scenarios();
}

void TstUndoKills::killedUndoRunsAgainToTheSameEnd()
{
    QFETCH(bool, edit);
    QFETCH(QStringList, options);
    const QMap<QString, QByteArray> &before = edit ? m_editFiles : m_convertFiles;
    const QString dir = m_root.filePath(QStringLiteral("undo"));
    const QStringList undo{QStringLiteral("undo"), dir};

    // The uninterrupted undo gives the time to spread the kills over.
    QVERIFY(populate(dir, before));
    const ChildResult run = runCli(argsFor(edit, options, dir));
    QVERIFY2(run.exited && run.exitCode == 0, qPrintable(run.err.left(2000)));
    const ChildResult reference = runCli(undo);
    QVERIFY2(reference.exited && reference.exitCode == 0, qPrintable(reference.err.left(2000)));
    int staged = 0;
    const QStringList uninterrupted = differences(dir, before, &staged);
    QVERIFY2(uninterrupted.isEmpty(), qPrintable(uninterrupted.mid(0, 20).join(QLatin1Char('\n'))));
    QCOMPARE(staged, 0);
    std::printf("%s: uninterrupted undo %.2f s\n", QTest::currentDataTag(), reference.seconds);

    QRandomGenerator rng(m_seed ^ 0x10u ^ (edit ? 2u : 0u) ^ (options.contains(QStringLiteral("--no-backup")) ? 1u : 0u));
    int midUndo = 0;
    int partial = 0;
    for (int t = 0; t < m_trials; ++t) {
        QVERIFY(populate(dir, before));
        const ChildResult again = runCli(argsFor(edit, options, dir));
        QVERIFY2(again.exited && again.exitCode == 0, qPrintable(again.err.left(2000)));
        staged = 0;
        const qsizetype changedByRun = differences(dir, before, &staged).size();
        const int afterChanges = (t + int(rng.bounded(2u))) % 2 ? 1 + int(rng.bounded(quint32(before.size()))) : 0;
        const double delay = rng.generateDouble() * reference.seconds * 1.05;
        const KillOutcome kill = killAt(undo, dir, delay, afterChanges);
        QVERIFY2(kill.killed || kill.result.exited, qPrintable(kill.when));
        midUndo += kill.killed ? 1 : 0;
        staged = 0;
        const qsizetype stillChanged = differences(dir, before, &staged).size();
        partial += stillChanged > 0 && stillChanged < changedByRun ? 1 : 0;

        QStringList problems;
        QString why;
        // An undo killed before it marked the Run undone is run again; one killed after has nothing left to do.
        if (!historyOf(dir, &why).value(1).value(QStringLiteral("undone")).toBool()) {
            const ChildResult rerun = runCli(undo);
            if (!rerun.exited || rerun.exitCode != 0)
                problems << QStringLiteral("the second undo ended with %1: %2").arg(rerun.exitCode).arg(rerun.err.left(1500));
        }
        const QMap<int, QJsonObject> runs = historyOf(dir, &why);
        if (!why.isEmpty())
            problems << why;
        else if (!runs.value(1).value(QStringLiteral("undone")).toBool())
            problems << QStringLiteral("the Run is not marked undone");
        // Nothing is left to undo: every undo's journal undoes the Run, none is taken for a Run of its own.
        const ChildResult nothing = runCli(undo);
        if (!nothing.exited || nothing.exitCode == 0)
            problems << QStringLiteral("a third undo found something to do: ") + nothing.out.left(300);
        staged = 0;
        problems << differences(dir, before, &staged);
        std::printf("  trial %2d: kill %s, %s, %d staged files left: %s\n", t + 1, qPrintable(kill.when),
                    kill.killed ? "mid-undo" : "after its end", staged, problems.isEmpty() ? "ok" : "FAILED");
        std::fflush(stdout);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join(QLatin1Char('\n'))));
    }
    QDir(dir).removeRecursively();
    m_summary << QStringLiteral("killed undo, %1: %2 trials (%3 killed mid-undo, %4 with some files back)")
                     .arg(QLatin1String(QTest::currentDataTag()))
                     .arg(m_trials)
                     .arg(midUndo)
                     .arg(partial);
}

// A conversion puts the new name in place first and removes the old one after it: a kill between
// the two leaves both, the old one as it was. Undo takes that file back as well (its old bytes are
// at the old name already) instead of leaving the converted copy beside it.
void TstUndoKills::undoTakesConvertedFileWhoseOldNameWasNotRemovedYet()
{
    const QString dir = m_root.filePath(QStringLiteral("between"));
    QVERIFY(populate(dir, m_convertFiles));
    const ChildResult run = runCli({QStringLiteral("convert"), dir, QStringLiteral("--to"), QStringLiteral("500"),
                                    QStringLiteral("--no-backup")});
    QVERIFY2(run.exited && run.exitCode == 0, qPrintable(run.err.left(2000)));
    int restored = 0;
    for (auto it = m_convertFiles.cbegin(); it != m_convertFiles.cend(); ++it, ++restored) {
        if (restored == 3)
            break;
        QVERIFY(QFileInfo::exists(dir + QLatin1Char('/') + convertedName(it.key())));
        QVERIFY(!QFileInfo::exists(dir + QLatin1Char('/') + it.key()));
        writeFile(dir + QLatin1Char('/') + it.key(), it.value());
    }
    const ChildResult u = runCli({QStringLiteral("undo"), dir});
    QVERIFY2(u.exited && u.exitCode == 0, qPrintable(u.out + u.err.left(2000)));
    int staged = 0;
    const QStringList problems = differences(dir, m_convertFiles, &staged);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join(QLatin1Char('\n'))));
}

void TstUndoKills::cleanupTestCase()
{
    for (const QString &line : std::as_const(m_summary))
        std::printf("%s\n", qPrintable(line));
}

QTEST_GUILESS_MAIN(TstUndoKills)
#include "tst_undoKills.moc"
