// SPDX-License-Identifier: GPL-3.0-or-later
// assemble and extract under SIGKILL at random moments: every file a killed Run leaves under a
// visible name is whole (the bytes the uninterrupted Run writes there), the files it read are as
// they were, and undo of whatever journal it left gives the directory back.
//
// PATCHMORPH_CRASH_SEED repeats a run; PATCHMORPH_CRASH_TRIALS sets the kills per scenario.

#include "kill_support.h"
#include "reliability_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace rel;

namespace {

// The files before the Run: eight Pro setlists, two presets, a bundle template, and a setlist to
// extract.
QMap<QString, QByteArray> buildFiles(std::uint32_t seed)
{
    QMap<QString, QByteArray> files;
    for (int s = 0; s < 8; ++s)
        files.insert(QStringLiteral("Set %1.hrs").arg(s + 1),
                     familyFile(FileKind::Setlist, Hr, seed + std::uint32_t(s)));
    files.insert(QStringLiteral("Template.h5b"), familyFile(FileKind::Bundle, H5, seed + 8));
    files.insert(QStringLiteral("P1.hbe"), familyFile(FileKind::Preset, Hb, seed + 10));
    files.insert(QStringLiteral("P2.h5e"), familyFile(FileKind::Preset, H5, seed + 11));
    QByteArray setlist = familyFile(FileKind::Setlist, X5, seed + 9);
    for (qsizetype r = 0; r < 64; ++r)
        fx::setPresetName(setlist, 56 + 4136 * r, QStringLiteral("Tone %1").arg(r + 1).toLatin1());
    files.insert(QStringLiteral("Live.5xs"), setlist);
    return files;
}

// The visible files of `dir` (not backup/, not .patchmorph/, not hidden staged files) by name.
QMap<QString, QByteArray> visibleFiles(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        files.insert(fi.fileName(), readFile(fi.filePath()));
    return files;
}

// What a killed Run left that it should not: a file that is neither as it was nor as the whole
// Run writes it.
QStringList problemsAfterKill(const QMap<QString, QByteArray> &now, const QMap<QString, QByteArray> &before,
                              const QMap<QString, QByteArray> &complete)
{
    QStringList problems;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (before.contains(it.key())) {
            if (it.value() != before.value(it.key()))
                problems << it.key() + QStringLiteral(": changed, though only read");
        } else if (!complete.contains(it.key())) {
            problems << it.key() + QStringLiteral(": not written by the whole Run");
        } else if (it.value() != complete.value(it.key())) {
            problems << it.key() + QStringLiteral(": partial (%1 of %2 bytes, or other bytes)")
                                       .arg(it.value().size())
                                       .arg(complete.value(it.key()).size());
        }
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!now.contains(it.key()))
            problems << it.key() + QStringLiteral(": missing");
    }
    return problems;
}

} // namespace

class TstSetlistKills : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedRunLeavesNoPartialFile_data();
    void killedRunLeavesNoPartialFile();

private:
    QTemporaryDir m_root;
    std::uint32_t m_seed = 0;
    int m_trials = 6;
    QMap<QString, QByteArray> m_files;
};

void TstSetlistKills::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_seed = seedFromEnvironment("PATCHMORPH_CRASH_SEED");
    bool ok = false;
    const int trials = qEnvironmentVariableIntValue("PATCHMORPH_CRASH_TRIALS", &ok);
    if (ok && trials > 0)
        m_trials = trials;
    m_files = buildFiles(m_seed);
}

void TstSetlistKills::killedRunLeavesNoPartialFile_data()
{
    QTest::addColumn<QStringList>("args"); // "@NAME" stands for the file NAME of the directory
    QStringList bundle{QStringLiteral("assemble")};
    for (int s = 1; s <= 8; ++s)
        bundle << QStringLiteral("@Set %1.hrs").arg(s);
    bundle << QStringLiteral("--template") << QStringLiteral("@Template.h5b") << QStringLiteral("-o")
           << QStringLiteral("@New.hrb");
    QTest::newRow("assemble a bundle") << bundle;
    QTest::newRow("assemble a setlist on a bundle's first setlist")
        << QStringList{QStringLiteral("assemble"),   QStringLiteral("@P1.hbe"),       QStringLiteral("@P2.h5e"),
                       QStringLiteral("--template"), QStringLiteral("@Template.h5b"), QStringLiteral("-o"),
                       QStringLiteral("@New.pxs")};
    QTest::newRow("extract 64 presets") << QStringList{QStringLiteral("extract"), QStringLiteral("@Live.5xs"),
                                                       QStringLiteral("--to"), QStringLiteral("Pro")};
}

void TstSetlistKills::killedRunLeavesNoPartialFile()
{
    QFETCH(QStringList, args);
    const QString dir = m_root.filePath(QStringLiteral("run"));
    for (QString &a : args) {
        if (a.startsWith(QLatin1Char('@')))
            a = dir + QLatin1Char('/') + a.mid(1);
    }

    // The uninterrupted Run: what each new file holds, and the time to spread the kills over.
    QVERIFY(populate(dir, m_files));
    const ChildResult reference = runCli(args);
    QVERIFY2(reference.exited && reference.exitCode == 0, qPrintable(reference.err.left(2000)));
    QMap<QString, QByteArray> complete = visibleFiles(dir);
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        complete.remove(it.key());
    QVERIFY(!complete.isEmpty());
    std::printf("%s: uninterrupted Run %.2f s, %lld new files\n", QTest::currentDataTag(), reference.seconds,
                static_cast<long long>(complete.size()));

    QRandomGenerator rng(m_seed ^ quint32(qHash(QString::fromLatin1(QTest::currentDataTag()))));
    int midRun = 0;
    for (int t = 0; t < m_trials; ++t) {
        QVERIFY(populate(dir, m_files));
        KillPoint point;
        // Half the kills land once a name was put in place: the moment a partial file would show.
        if (t % 2) {
            point.trigger = KillPoint::Trigger::Placed;
            point.count = 1 + int(rng.bounded(quint32(complete.size())));
        } else {
            point.seconds = rng.generateDouble() * reference.seconds * 1.05;
        }
        const KillOutcome kill = runAndKill(args, dir, point, 60);
        QVERIFY2(kill.killed || kill.result.exited, qPrintable(kill.when));
        midRun += kill.killed ? 1 : 0;

        QStringList problems = problemsAfterKill(visibleFiles(dir), m_files, complete);
        // Whatever the killed Run put in place, its journal takes back.
        if (QFileInfo::exists(dir + QStringLiteral("/.patchmorph/runs/000001.json"))) {
            const ChildResult u = runCli({QStringLiteral("undo"), dir});
            if (!u.exited || u.exitCode != 0)
                problems << QStringLiteral("undo ended with %1: %2").arg(u.exitCode).arg(u.err.left(1500));
        }
        if (visibleFiles(dir) != m_files)
            problems << QStringLiteral("the directory is not as before the Run after its undo");
        std::printf("  trial %2d: kill %s, %s: %s\n", t + 1, qPrintable(kill.when),
                    kill.killed ? "mid-Run" : "after its end", problems.isEmpty() ? "ok" : "FAILED");
        std::fflush(stdout);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join(QLatin1Char('\n'))));
    }
    QDir(dir).removeRecursively();
    std::printf("%s: %d trials, %d killed mid-Run\n", QTest::currentDataTag(), m_trials, midRun);
}

QTEST_GUILESS_MAIN(TstSetlistKills)
#include "tst_setlistKills.moc"
