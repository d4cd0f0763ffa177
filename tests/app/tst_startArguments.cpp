// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command line: what `patchmorph [DIR | FILE]`, --help and --version ask for, and the
// window opened on the directory the command line names, as far as a Run.

#include "app/mainWindow.h"
#include "app/startArguments.h"
#include "app_support.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using apptest::child;
using pm::StartRequest;
using Action = StartRequest::Action;

// Checks how command-line arguments become a StartRequest, how toolkit options are stripped
// beforehand, and how a window behaves when opened on the resulting directory. initTestCase()
// builds one directory tree that the later tests share through m_dir and m_file; the two
// table-driven tests feed argument lists to the parsers, and the last test carries a parsed
// request into a real MainWindow up to a click on Run. The metatype declaration lets the action
// enum travel through the test tables as a QVariant, which addColumn and QFETCH rely on.
Q_DECLARE_METATYPE(StartRequest::Action)

class TestStartArguments : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_dir;  // a directory with one preset in it
    QString m_file; // that preset

private Q_SLOTS:
    // Runs once before the other tests; a failed check here keeps them from running on a
    // half-built tree.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_dir = QDir::cleanPath(m_root.filePath(QStringLiteral("pod presets")));
        // mkpath also creates the missing parent, so this one call makes both the preset directory
        // and "-dash" inside it. The space in "pod presets" and the leading dash are there for the
        // path rows.
        QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/-dash")));
        m_file = m_dir + QStringLiteral("/Lead.H5E");
        QFile file(m_file);
        // Sixteen filler bytes are enough: the argument rows use only the file's path, and the
        // window test replaces the Run, so nothing here converts it.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(16, 'x')) == 16);
    }

    void request_data()
    {
        QTest::addColumn<QStringList>("args");   // after the program name; "@dir", "@file" stand in
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("directory");  // "@dir" stands in
        QTest::addColumn<QString>("text");       // part of the text printed

        QTest::newRow("nothing") << QStringList{} << Action::OpenWindow << "" << "";
        QTest::newRow("directory") << QStringList{"@dir"} << Action::OpenWindow << "@dir" << "";
        QTest::newRow("directory with a trailing slash") << QStringList{"@dir/"} << Action::OpenWindow << "@dir" << "";
        QTest::newRow("file: its directory") << QStringList{"@file"} << Action::OpenWindow << "@dir" << "";
        // Resolved from the temporary root, "pod presets/-dash/.." steps into "-dash" and back
        // out, so the expected directory is the cleaned m_dir.
        QTest::newRow("relative directory") << QStringList{"pod presets/-dash/.."} << Action::OpenWindow << "@dir"
                                            << "";
        // After "--" the argument counts as a path despite its dash. The row "dash path without
        // --" passes the same existing directory and must get a usage error instead.
        QTest::newRow("path after --") << QStringList{"--", "-dash"} << Action::OpenWindow << "@dir/-dash" << "";
        QTest::newRow("--help") << QStringList{"--help"} << Action::PrintHelp << ""
                                << "Usage: patchmorph [OPTION]... [DIR | FILE]";
        QTest::newRow("-h beside a path") << QStringList{"@dir", "-h"} << Action::PrintHelp << "" << "--version";
        QTest::newRow("--version") << QStringList{"--version"} << Action::PrintVersion << ""
                                   << "patchmorph " PATCHMORPH_VERSION "\n";
        QTest::newRow("-v") << QStringList{"-v"} << Action::PrintVersion << "" << "patchmorph " PATCHMORPH_VERSION;
        QTest::newRow("missing path") << QStringList{"@dir/gone"} << Action::UsageError << ""
                                      << "no such file or directory";
        QTest::newRow("empty path") << QStringList{""} << Action::UsageError << "" << "empty";
        QTest::newRow("two paths") << QStringList{"@dir", "@file"} << Action::UsageError << "" << "at most";
        // Pins the message and the usage line after it as one string, line breaks included; most
        // other rows look for just a fragment.
        QTest::newRow("unknown option") << QStringList{"--dry-run"} << Action::UsageError << ""
                                        << "patchmorph: unknown option '--dry-run'.\n"
                                           "Usage: patchmorph [OPTION]... [DIR | FILE]\n";
        QTest::newRow("misspelt option") << QStringList{"-versoin"} << Action::UsageError << ""
                                         << "unknown option '-versoin'. Did you mean --version?";
        QTest::newRow("dash path without --") << QStringList{"-dash"} << Action::UsageError << "" << "--help";
    }

    void request()
    {
        QFETCH(QStringList, args);
        QFETCH(Action, action);
        QFETCH(QString, directory);
        QFETCH(QString, text);
        // The placeholders are filled in here because the temporary paths differ from run to run.
        // Text around them survives, so "@dir/" becomes m_dir with a trailing slash.
        for (QString &arg : args) {
            arg.replace(QLatin1String("@dir"), m_dir);
            arg.replace(QLatin1String("@file"), m_file);
        }
        directory.replace(QLatin1String("@dir"), m_dir);
        // Relative paths are taken from the working directory: the rows with a path that starts with a
        // dash run in the preset directory, the others beside it.
        const QString before = QDir::currentPath();
        // contains() on a list compares whole arguments: "-dash" alone selects m_dir, while "pod
        // presets/-dash/.." does not match and runs from the root.
        QVERIFY(QDir::setCurrent(args.contains(QLatin1String("-dash")) ? m_dir : m_root.path()));
        const StartRequest request = pm::readStartArguments(QStringList{QStringLiteral("patchmorph")} + args);
        // The working directory is put back before the comparisons, since a failing QCOMPARE
        // returns at once and would leave the following rows in the wrong place.
        QVERIFY(QDir::setCurrent(before));

        QCOMPARE(request.action, action);
        QCOMPARE(request.directory, directory);
        QVERIFY2(request.text.contains(text), qPrintable(request.text));
        if (action == Action::UsageError)
            QVERIFY2(request.text.startsWith(QLatin1String("patchmorph: ")), qPrintable(request.text));
    }

    // Read before any toolkit starts, so that help, version and usage errors need no display: the
    // toolkit's options are taken out as the application object takes them.
    void withoutToolkitOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("nothing") << QStringList{} << QStringList{};
        QTest::newRow("a path") << QStringList{"/tmp"} << QStringList{"/tmp"};
        QTest::newRow("options with a value")
            << QStringList{"-platform", "offscreen", "-style", "Fusion", "/tmp"} << QStringList{"/tmp"};
        // Covers both ways of giving a value: "--platform=xcb" is one argument to drop, "--style"
        // takes "Fusion" with it, and "-v" remains.
        QTest::newRow("two dashes and =")
            << QStringList{"--platform=xcb", "--style", "Fusion", "-v"} << QStringList{"-v"};
        // These options take no value, so the "/tmp" right after "-reverse" must be kept.
        QTest::newRow("flags") << QStringList{"-reverse", "/tmp", "-widgetcount"} << QStringList{"/tmp"};
        QTest::newRow("the window's own and unknown ones stay")
            << QStringList{"--help", "--bogus", "-display", ":0"} << QStringList{"--help", "--bogus"};
        QTest::newRow("a toolkit name after --")
            << QStringList{"--", "-style", "x"} << QStringList{"--", "-style", "x"};
    }

    void withoutToolkitOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, left);
        const QString program = QStringLiteral("patchmorph");
        // The program name heads both lists, so the function has to leave the first element in
        // place.
        QCOMPARE(pm::withoutToolkitOptions(QStringList{program} + args), QStringList{program} + left);
    }

    // The window opened on a directory shows it on every tab and runs there.
    void windowRunsInTheOpenedDirectory()
    {
        // Passing the preset rather than its directory makes the window test also depend on the
        // file being reduced to its parent.
        const StartRequest request = pm::readStartArguments({QStringLiteral("patchmorph"), m_file});
        QCOMPARE(request.action, Action::OpenWindow);

        pm::MainWindow window;
        QMutex mutex;
        QString ranIn;
        // Stands in for the real Run: it records the directory it was handed and returns a default
        // report, leaving the disk alone. The mutex guards ranIn between this call and the test's
        // own read.
        window.runFunction = [&](pm::DeviceVariant, const pm::Selections &, const QString &dir, pm::RunState &,
                                 const pm::RunOptions &, bool) {
            QMutexLocker lock(&mutex);
            ranIn = dir;
            return pm::RunReport{};
        };
        window.openDirectory(request.directory);
        window.show();
        QCOMPARE(QDir(window.chosenDirectory()).absolutePath(), m_dir);
        // Matches by the end of the object name, so one search finds the directory field of each
        // tab whatever its prefix.
        const QRegularExpression fieldName(QStringLiteral("LeDirectoryChoser$"));
        const QList<QLineEdit *> fields = window.findChildren<QLineEdit *>(fieldName);
        // The exact count keeps the loop below from passing on an empty or partial list.
        QCOMPARE(fields.size(), 6);
        for (const QLineEdit *field : fields)
            QCOMPARE(field->text(), m_dir);

        auto *tabs = child<QTabWidget>(&window, QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        // Brings the tab to the front before its Run button gets a simulated mouse click.
        tabs->setCurrentIndex(3);
        auto *run = child<QPushButton>(&window, QStringLiteral("proBtnRun"));
        QVERIFY(run);
        QTest::mouseClick(run, Qt::LeftButton);
        // The click does not wait for the Run to finish; this keeps processing events for up to
        // ten seconds until the window reports it has ended, and only then is ranIn read.
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 10000);
        QMutexLocker lock(&mutex);
        QCOMPARE(QDir(ranIn).absolutePath(), m_dir);
    }
};

QTEST_MAIN(TestStartArguments)
#include "tst_startArguments.moc"
