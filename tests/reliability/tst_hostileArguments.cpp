// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli under arguments that make no sense: unknown options, options without their value,
// empty values, names in no list, a DIR that is no directory or that the user may not read. Each
// ends with a message on stderr, nothing on stdout, exit status 2, and the directory exactly as it
// was (names, bytes and permissions).

#include "reliability_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace rel;

// Runs the command-line program once per table row in a child process and compares the directory's
// state before and after. The data method supplies the arguments, a fragment expected on stderr
// and whether the child must run as an unprivileged user; the test method builds a fresh directory
// of files, links, a FIFO and two locked subdirectories for each row. Whether that user is
// available is found once, in initTestCase, and rows that need it are skipped otherwise.
class TstHostileArguments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusedAndNothingTouched_data();
    void refusedAndNothingTouched();

private:
    bool m_asNobody = false;
    // Filled by the probe in initTestCase and shown as the skip message of the rows that need the
    // other user.
    QString m_nobodyProblem;
};

void TstHostileArguments::initTestCase()
{
    m_asNobody = canRunAsNobody(&m_nobodyProblem);
}

void TstHostileArguments::refusedAndNothingTouched_data()
{
    QTest::addColumn<QStringList>("args"); // DIR stands for the directory of files
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asNobody");
    // The message is matched as a substring of stderr, so a row gives only the part that
    // identifies its refusal. Rows run as the current user unless the last argument is true.
    const auto row = [](const char *name, const QStringList &args, const QString &message, bool asNobody = false) {
        QTest::newRow(name) << args << message << asNobody;
    };
    row("no command", {}, "Usage: patchmorph-cli COMMAND");
    row("unknown option", {"convert", "DIR", "--to", "500", "--bogus"}, "bogus");
    row("unknown single-dash option", {"edit", "DIR", "--model", "500", "-z"}, "unknown option '-z'");
    row("--to without its value", {"convert", "DIR", "--to"}, "Missing value after '--to'");
    row("--amp1 without its value", {"edit", "DIR", "--model", "500", "--amp1"}, "Missing value after '--amp1'");
    row("--kinds without its value", {"convert", "DIR", "--to", "500", "--kinds"}, "Missing value after '--kinds'");
    // The word after --to is consumed as its value even though it starts with dashes, so the
    // refusal names it as a model.
    row("an option taken as the value", {"convert", "DIR", "--to", "--no-backup"}, "unknown model '--no-backup'");
    row("empty model", {"convert", "DIR", "--to="}, "unknown model ''");
    row("empty amp", {"edit", "DIR", "--model", "500", "--amp1="}, "unknown amp ''");
    // A lone comma splits into empty names, so the list itself is present but its first kind is
    // ''.
    row("empty kinds list", {"convert", "DIR", "--to", "500", "--kinds", ","}, "unknown kind ''");
    row("a cab name given as an amp", {"edit", "DIR", "--model", "500", "--amp1", "4x12 Uber"}, "unknown amp '4x12 Uber'");
    row("a name with a trailing space", {"edit", "DIR", "--model", "500", "--mic1", "57 On Axis "}, "unknown mic");
    row("a very long name", {"edit", "DIR", "--model", "500", "--cab1", QString(100000, QLatin1Char('x'))}, "unknown cab");
    row("the HD 300 as a family model", {"edit", "DIR", "--model", "300"}, "unknown model '300'");
    row("translate with an unknown option", {"translate", "DIR", "--to", "300", "--bogus"}, "bogus");
    row("info with an unknown option", {"info", "--bogus", "DIR"}, "bogus");
    row("info without a path", {"info"}, "no PATH given");
    row("DIR is a file", {"convert", "DIR/Clean.5xe", "--to", "500"}, "not a directory");
    row("DIR is a FIFO", {"convert", "DIR/pipe", "--to", "500"}, "not a directory");
    row("DIR is a link to a file", {"edit", "DIR/link-to-file", "--model", "500"}, "not a directory");
    row("DIR is a dangling link", {"edit", "DIR/dangling", "--model", "500"}, "no such directory");
    // These rows need an unprivileged user because root is not held back by permission bits and
    // would read the directory anyway.
    row("DIR without read permission", {"convert", "DIR/no-read", "--to", "500"}, "cannot be read", true);
    row("DIR without search permission", {"edit", "DIR/no-search", "--model", "500"}, "cannot be read", true);
    // The inner directory does exist; its parent's missing search bit is what stops the path from
    // being resolved, hence a message of its own.
    row("DIR inside a directory without search permission", {"edit", "DIR/no-search/inner", "--model", "500"},
        "cannot be reached", true);
    row("translate in a DIR without read permission", {"translate", "DIR/no-read", "--to", "500"}, "cannot be read", true);
}

void TstHostileArguments::refusedAndNothingTouched()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(bool, asNobody);
    if (asNobody && !m_asNobody)
        QSKIP(qPrintable(m_nobodyProblem));

    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeFile(dir + QStringLiteral("/Clean.5xe"), familyFile(FileKind::Preset, X5, 1));
    writeFile(dir + QStringLiteral("/Own.h5e"), familyFile(FileKind::Preset, H5, 2));
    writeFile(dir + QStringLiteral("/Tone.h3e"), QByteArray("H3EP") + QByteArray(196, '\x11'));
    // Opening a FIFO for reading normally blocks until a writer appears, so a program that opened
    // it before checking its type would hang here.
    QVERIFY(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe")).constData(), 0644) == 0);
    QVERIFY(QFile::link(dir + QStringLiteral("/Own.h5e"), dir + QStringLiteral("/link-to-file")));
    // A symbolic link can be made to a target that does not exist; /gone is never created.
    QVERIFY(QFile::link(dir + QStringLiteral("/gone"), dir + QStringLiteral("/dangling")));
    for (const char *sub : {"no-read", "no-search"}) {
        const QString p = dir + QLatin1Char('/') + QLatin1String(sub);
        QVERIFY(QDir().mkpath(p + QStringLiteral("/inner")));
        writeFile(p + QStringLiteral("/Clean.5xe"), familyFile(FileKind::Preset, X5, 3));
        writeFile(p + QStringLiteral("/Own.h5e"), familyFile(FileKind::Preset, H5, 4));
        writeFile(p + QStringLiteral("/Tone.h3e"), QByteArray("H3EP") + QByteArray(196, '\x22'));
    }
    openToEveryone(dir);
    // Mode 0333 lets entries be reached by name but not listed; 0666 below lets names be listed
    // but nothing inside be reached. Both are set last, after the subdirectories have been filled.
    QVERIFY(::chmod(QFile::encodeName(dir + QStringLiteral("/no-read")).constData(), 0333) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir + QStringLiteral("/no-search")).constData(), 0666) == 0);
    const QMap<QString, QString> before = fullState(dir);

    // Replaces the placeholder inside longer arguments too: "DIR/no-search/inner" becomes the
    // temporary path followed by "/no-search/inner".
    for (QString &a : args)
        a.replace(QLatin1String("DIR"), dir);
    ChildOptions o;
    o.asNobody = asNobody;
    // No check stands between this run and the two chmod calls after it: a failed QVERIFY returns
    // at once and would leave the directories locked when QTemporaryDir removes them.
    const ChildResult r = runCli(args, o, 60000);
    ::chmod(QFile::encodeName(dir + QStringLiteral("/no-read")).constData(), 0777);
    ::chmod(QFile::encodeName(dir + QStringLiteral("/no-search")).constData(), 0777);

    // Checked first, since an exit status means something only for a child that ended by itself.
    QVERIFY2(r.exited && !r.timedOut, qPrintable(r.err));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err.left(500)));
    QCOMPARE(r.out, QString());
    QMap<QString, QString> after = fullState(dir);
    // The modes of the two locked directories were put back for reading the state.
    after[QStringLiteral("no-read")] = before.value(QStringLiteral("no-read"));
    after[QStringLiteral("no-search")] = before.value(QStringLiteral("no-search"));
    QCOMPARE(after, before);
}

QTEST_GUILESS_MAIN(TstHostileArguments)
#include "tst_hostileArguments.moc"
