// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's writes and flushes failing part way through a Run (ENOSPC, EIO, injected into the
// child with LD_PRELOAD), and the file system's flush of a batch failing: no batch is ever in place
// without its journal lines, the Run says so and exits 1, and undo afterwards puts back exactly what
// was placed.

#include "reliability_support.h"

#include <QDir>
#include <QtTest>

#include <cerrno>

using namespace rel;

namespace {

constexpr int kFiles = 400;

QString nameOf(int i, const char *extension)
{
    return QStringLiteral("P%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(extension));
}

// The child in batches of a few dozen files, its journal's calls `op` failing with `code` from
// the one after the first `after` (`times` of them, or all).
ChildOptions withFaults(const QString &op, int code, int after, int times = 0)
{
    ChildOptions o;
    o.openFilesLimit = 256;
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    o.environment << QStringLiteral("LD_PRELOAD=") + QStringLiteral(PATCHMORPH_JOURNAL_FAULTS)
                  << QStringLiteral("ASAN_OPTIONS=") + QString::fromLocal8Bit(asan) +
                         (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0")
                  << QStringLiteral("PM_FAULT_OP=") + op << QStringLiteral("PM_FAULT_ERRNO=%1").arg(code)
                  << QStringLiteral("PM_FAULT_AFTER=%1").arg(after);
    if (times > 0)
        o.environment << QStringLiteral("PM_FAULT_TIMES=%1").arg(times);
    return o;
}

} // namespace

class TstJournalFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void faultDuringRun_data();
    void faultDuringRun();
    void undoStoppedPartWay();
    void backupDirectoryCannotBeFlushed();
};

void TstJournalFaults::faultDuringRun_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("after");
    QTest::newRow("ENOSPC, first journal write") << "write" << ENOSPC << 0;
    QTest::newRow("ENOSPC, second journal write") << "write" << ENOSPC << 1;
    QTest::newRow("ENOSPC, fifth journal write") << "write" << ENOSPC << 4;
    QTest::newRow("EIO, third journal write") << "write" << EIO << 2;
    QTest::newRow("EIO, journal flush") << "fsync" << EIO << 0;
    // The journal's end: every file is converted, and the Run still says its journal failed.
    QTest::newRow("ENOSPC, second journal flush") << "fsync" << ENOSPC << 1;
    QTest::newRow("EIO, third batch flush") << "syncfs" << EIO << 2;
}

void TstJournalFaults::faultDuringRun()
{
    QFETCH(QString, op);
    QFETCH(int, code);
    QFETCH(int, after);
    QTemporaryDir tmp;
    QMap<QString, QByteArray> before;
    for (int i = 0; i < kFiles; ++i) {
        before.insert(nameOf(i, "5xe"), familyFile(FileKind::Preset, X5, std::uint32_t(i)));
        writeFile(tmp.filePath(nameOf(i, "5xe")), before.value(nameOf(i, "5xe")));
    }
    const ChildOptions o = withFaults(op, code, after);
    const ChildResult run = runCli({QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"),
                                    QStringLiteral("500"), QStringLiteral("--no-backup")},
                                   o);
    QVERIFY2(run.exited, qPrintable(run.err.left(1000)));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.err.isEmpty(), "the failure is reported");

    // Every file is either as it was or wholly converted, never both or neither.
    int converted = 0;
    for (int i = 0; i < kFiles; ++i) {
        const bool old = QFileInfo::exists(tmp.filePath(nameOf(i, "5xe")));
        const bool now = QFileInfo::exists(tmp.filePath(nameOf(i, "h5e")));
        QVERIFY2(old != now, qPrintable(nameOf(i, "5xe")));
        converted += now ? 1 : 0;
    }

    // Undo (without faults) puts back exactly what was placed, and says so.
    const ChildResult undo = runCli({QStringLiteral("undo"), tmp.path()});
    if (converted == 0) {
        QVERIFY2(undo.out.contains(QStringLiteral("no Run to undo")), qPrintable(undo.out));
    } else {
        QVERIFY2(undo.exitCode == 0, qPrintable(undo.err.left(1000)));
        QCOMPARE(undo.lastLine(), QStringLiteral("Undone: %1 files put back, 0 files removed.").arg(converted));
    }
    QStringList names = QDir(tmp.path()).entryList(QDir::Files);
    QCOMPARE(names.size(), kFiles);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(tmp.filePath(it.key())), it.value());
}

// An undo whose own journal cannot be written part way puts back what it could, counts only that,
// and leaves the Run undone in part: history says so, and undo again takes back the rest.
void TstJournalFaults::undoStoppedPartWay()
{
    QTemporaryDir tmp;
    QMap<QString, QByteArray> before;
    for (int i = 0; i < kFiles; ++i) {
        before.insert(nameOf(i, "5xe"), familyFile(FileKind::Preset, X5, std::uint32_t(i)));
        writeFile(tmp.filePath(nameOf(i, "5xe")), before.value(nameOf(i, "5xe")));
    }
    const QStringList convert{QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500"),
                              QStringLiteral("--no-backup")};
    QCOMPARE(runCli(convert).exitCode, 0);

    // The undo's journal refuses one write, a few batches in; the Run's journal then takes the mark.
    const ChildResult part =
        runCli({QStringLiteral("undo"), tmp.path()}, withFaults(QStringLiteral("write"), ENOSPC, 3, 1));
    QCOMPARE(part.exitCode, 1);
    int back = 0;
    for (int i = 0; i < kFiles; ++i)
        back += QFileInfo::exists(tmp.filePath(nameOf(i, "5xe"))) ? 1 : 0;
    QVERIFY2(back > 0 && back < kFiles, qPrintable(QString::number(back)));
    QCOMPARE(part.lastLine(), QStringLiteral("Undone: %1 files put back, 0 files removed.").arg(back));
    const ChildResult history = runCli({QStringLiteral("history"), tmp.path()});
    QVERIFY2(history.out.contains(QStringLiteral("(partly undone: undo takes the rest)")), qPrintable(history.out));

    const ChildResult rest = runCli({QStringLiteral("undo"), tmp.path()});
    QVERIFY2(rest.exitCode == 0, qPrintable(rest.err.left(500)));
    QCOMPARE(rest.lastLine(), QStringLiteral("Undone: %1 files put back, 0 files removed.").arg(kFiles - back));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(tmp.filePath(it.key())), it.value());
    QVERIFY2(!runCli({QStringLiteral("history"), tmp.path()}).out.contains(QStringLiteral("partly")), "undone in full");
}

// backup/ cannot be flushed. A copy that protects a file (an edit's) is then not made, and its file
// is left as it was; a translation source's copy protects nothing and goes in beside the outputs,
// which are written: the copies are reported, the outputs stay.
void TstJournalFaults::backupDirectoryCannotBeFlushed()
{
    constexpr int kSources = 120;
    QMap<QString, QByteArray> before;
    for (int i = 0; i < kSources; ++i)
        before.insert(nameOf(i, "5xe"), familyFile(FileKind::Preset, X5, std::uint32_t(i)));
    const auto fill = [&](const QTemporaryDir &tmp) {
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            writeFile(tmp.filePath(it.key()), it.value());
    };
    const ChildOptions o = withFaults(QStringLiteral("fsync-backup"), EIO, 0);
    const auto failed = [](const QTemporaryDir &tmp) {
        return QStringLiteral(": backup failed: cannot flush ") + tmp.filePath(QStringLiteral("backup")) +
               QStringLiteral(": Input/output error");
    };

    QTemporaryDir edited;
    fill(edited);
    const ChildResult edit = runCli({QStringLiteral("edit"), edited.path(), QStringLiteral("--model"),
                                     QStringLiteral("500X"), QStringLiteral("--mic1"), QStringLiteral("409 Dynamic")},
                                    o);
    QCOMPARE(edit.exitCode, 1);
    QVERIFY2(edit.err.startsWith(edited.filePath(nameOf(0, "5xe")) + failed(edited)), qPrintable(edit.err.left(500)));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(edited.filePath(it.key())), it.value());

    QTemporaryDir translated;
    fill(translated);
    const ChildResult run =
        runCli({QStringLiteral("translate"), translated.path(), QStringLiteral("--to"), QStringLiteral("300")}, o);
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == kSources, qPrintable(run.err.left(2000)));
    for (int i = 0; i < kSources; ++i)
        QVERIFY2(lines.contains(translated.filePath(nameOf(i, "5xe")) + failed(translated)),
                 qPrintable(run.err.left(500)));
    const QStringList outputs = QDir(translated.path()).entryList({QStringLiteral("*.h3e")}, QDir::Files);
    QVERIFY2(outputs.size() >= kSources, qPrintable(QString::number(outputs.size())));
    for (const QString &name : outputs)
        QVERIFY2(readFile(translated.filePath(name)).startsWith("H3EP"), qPrintable(name));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(translated.filePath(it.key())), it.value());
}

QTEST_GUILESS_MAIN(TstJournalFaults)
#include "tst_journalFaults.moc"
