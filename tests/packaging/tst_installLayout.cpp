// SPDX-License-Identifier: GPL-3.0-or-later
// `cmake --install` of this build into a scratch prefix lays out exactly the programs, the desktop
// files, the MIME types, the icons, the man pages and the license and changelog, and the installed
// programs run from there.

#include "app/projectContact.h"
#include "packaging_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::packaging;

namespace {

// Installs the build into a temporary directory once, then checks the result as a user would meet
// it: the list of files, their permissions and contents, the metadata, and how the programs behave
// when started from there. QtTest calls initTestCase first and runs no other test if it fails, so
// the rest can rely on a filled prefix. A test with a _data partner runs once for each row that
// partner adds. The tests share nothing but the installed tree, and those that concern the window
// skip themselves when kWithWindow is false.
const QString kAppId = QStringLiteral(PATCHMORPH_APP_ID);
constexpr bool kWithWindow = PATCHMORPH_WITH_WINDOW;

} // namespace

// The prefix is a member, so it lasts as long as the test object and is deleted with its contents
// when that object goes.
class InstallLayoutTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    // Takes a path relative to the prefix, in the same form as the entries of filesUnder, for
    // example bin/patchmorph.
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // --prefix overrides the prefix the build was configured with, so nothing is written to
        // the real install location.
        const QStringList args{QStringLiteral("--install"), QStringLiteral(PATCHMORPH_BUILD_DIR),
                               QStringLiteral("--prefix"), m_prefix.path()};
        const ToolResult result = runTool(QStringLiteral(PATCHMORPH_CMAKE), args, 120000);
        QVERIFY2(result.started && result.exitCode == 0,
                 qPrintable(describe(QStringLiteral(PATCHMORPH_CMAKE), args, result)));
    }

    void installsExactlyTheExpectedFiles()
    {
        const QStringList expected = expectedInstalledFiles(kAppId, kWithWindow);
        const QStringList actual = filesUnder(m_prefix.path());
        QStringList missing;
        QStringList extra;
        // Two one-way passes instead of one comparison of the lists: order does not matter, and a
        // failure reports the missing and the unexpected files together.
        for (const QString &file : expected)
            if (!actual.contains(file))
                missing << file;
        for (const QString &file : actual)
            if (!expected.contains(file))
                extra << file;
        QVERIFY2(missing.isEmpty() && extra.isEmpty(),
                 qPrintable(QStringLiteral("missing: %1\nunexpected: %2")
                                .arg(missing.join(QLatin1String(", ")), extra.join(QLatin1String(", ")))));
    }

    void onlyProgramsAreExecutable()
    {
        // A program needs all three execute bits, and any other file must have none: 0755 passes
        // under bin/ and 0700 fails, while elsewhere 0644 passes and 0744 fails.
        const QFileDevice::Permissions exec =
            QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        for (const QString &file : filesUnder(m_prefix.path())) {
            const QFileDevice::Permissions p = QFileInfo(installed(file)).permissions();
            const bool program = file.startsWith(QLatin1String("bin/"));
            QVERIFY2(program ? (p & exec) == exec : (p & exec) == 0, qPrintable(file));
            // Users other than the one who installed must be able to read every file, programs
            // included.
            QVERIFY2(p.testFlag(QFileDevice::ReadOther), qPrintable(file));
        }
    }

    void iconsHaveTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        // Rows come from the shared kIconSizes, so a size added there is tested here without a
        // change; a size of 48 gives the row 48x48.
        for (int size : kIconSizes)
            QTest::addRow("%dx%d", size, size) << size;
    }

    void iconsHaveTheirSizes()
    {
        if (!kWithWindow)
            QSKIP("built without the window: no icons are installed");
        QFETCH(int, size);
        // The first arg() fills both %1 markers and the second fills %2, so size 48 looks in the
        // directory 48x48.
        const QString png = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
        const auto dimensions = pngSize(png);
        // This check has to come before the two comparisons, because they dereference the
        // optional; on failure the macro returns from the test.
        QVERIFY2(dimensions.has_value(), qPrintable(png + QStringLiteral(" is not a PNG")));
        QCOMPARE(dimensions->first, size);
        QCOMPARE(dimensions->second, size);
    }

    void textsAreTheBuiltOnesCompressed_data()
    {
        // The column file is relative to the prefix, built is the uncompressed text it must hold,
        // and window marks rows that exist only in a build with the window.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("built");
        QTest::addColumn<bool>("window");
        QTest::newRow("patchmorph-cli.1") << "share/man/man1/patchmorph-cli.1.gz" << PATCHMORPH_MAN_PAGE << false;
        QTest::newRow("patchmorph.1") << "share/man/man1/patchmorph.1.gz" << PATCHMORPH_WINDOW_MAN_PAGE << true;
        QTest::newRow("changelog") << "share/doc/patchmorph/changelog.gz"
                                   << PATCHMORPH_SOURCE_DIR "/data/changelog" << false;
    }

    void textsAreTheBuiltOnesCompressed()
    {
        QFETCH(QString, file);
        QFETCH(QString, built);
        QFETCH(bool, window);
        // Only the window's own page is skipped; the command-line page and the changelog are
        // installed in either kind of build.
        if (window && !kWithWindow)
            QSKIP("built without the window");
        const QByteArray expected = contents(built);
        // Without this, an empty source and an empty result would compare equal and the test would
        // pass without having checked anything.
        QVERIFY2(!expected.isEmpty(), qPrintable(built));
        // Compares the unpacked text, so the compression level and the gzip header have no
        // influence.
        QCOMPARE(gunzip(installed(file)), expected);
    }

    void installedFilesMatchTheirSources_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("source");
        // Adjacent literals are joined at compile time, so the installed name follows the
        // application id.
        QTest::newRow("MIME types") << "share/mime/packages/" PATCHMORPH_APP_ID ".xml" << PATCHMORPH_MIME_FILE;
    }

    void installedFilesMatchTheirSources()
    {
        if (!kWithWindow)
            QSKIP("built without the window: no file types are installed");
        QFETCH(QString, file);
        QFETCH(QString, source);
        const QByteArray expected = contents(source);
        QVERIFY2(!expected.isEmpty(), qPrintable(source));
        // The file must arrive byte for byte, with no substitution during the install.
        QCOMPARE(contents(installed(file)), expected);
    }

    void aboutWindowFindsTheCopyrightFile()
    {
        // The window names the copyright file from its own directory; installed, the file is there.
        const QString named = QDir::cleanPath(QDir(installed(QStringLiteral("bin")))
                                                  .filePath(QLatin1String(pm::kCopyrightFileFromPrograms)));
        // cleanPath folds steps such as bin/../share into share on both sides, so the two
        // spellings can be compared as text. It does not look at the disk, which is why the next
        // line asks for the file itself.
        QCOMPARE(named, QDir::cleanPath(installed(QStringLiteral("share/doc/patchmorph/copyright"))));
        QVERIFY(QFileInfo(named).isFile());
    }

    void installedTreeIsValidMetadata()
    {
        if (!kWithWindow)
            QSKIP("built without the window: no desktop files are installed");
        // Checks the metainfo together with the desktop entry and the icons it refers to.
        const QStringList args{QStringLiteral("validate-tree"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
                               m_prefix.path()};
        const ToolResult result = runTool(QStringLiteral("appstreamcli"), args);
        QVERIFY2(result.started && result.exitCode == 0,
                 qPrintable(describe(QStringLiteral("appstreamcli"), args, result)));
    }

    void installedCommandLineRuns()
    {
        const QString cli = installed(QStringLiteral("bin/patchmorph-cli"));
        const ToolResult result = runTool(cli, {QStringLiteral("--version")});
        QVERIFY2(result.started && result.exitCode == 0,
                 qPrintable(describe(cli, {QStringLiteral("--version")}, result)));
        // The whole output must be this one line; only surrounding white space is ignored.
        QCOMPARE(result.out.trimmed(), QByteArray("patchmorph-cli " PATCHMORPH_VERSION));
    }

    void installedWindowStarts_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no argument") << QStringList{};
        QTest::newRow("a directory") << QStringList{QDir::tempPath()};
        QTest::newRow("a toolkit option, then a directory") << QStringList{"-style", "Fusion", QDir::tempPath()};
        QTest::newRow("a file: its directory")
            << QStringList{installed(QStringLiteral("share/doc/patchmorph/copyright"))};
    }

    void installedWindowStarts()
    {
        if (!kWithWindow)
            QSKIP("built without the window");
        QFETCH(QStringList, args);
        // Without a display the offscreen platform stands in; a window that starts keeps running
        // until it is closed, so still running after a while is the pass.
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString window = installed(QStringLiteral("bin/patchmorph"));
        const ToolResult result = runTool(window, args, 3000, env);
        // The pass is reversed here: a crash or a usage error would end the program within the
        // limit. A program that could not be launched does not finish either, so started is
        // checked as well.
        QVERIFY2(result.started && !result.finished, qPrintable(describe(window, args, result)));
    }

    void installedWindowAnswersWithoutDisplay_data()
    {
        // An empty out demands silence on standard output, while an empty err demands nothing,
        // since every text contains the empty string.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // a line of standard output
        QTest::addColumn<QString>("err"); // part of standard error
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "patchmorph " PATCHMORPH_VERSION << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << "patchmorph " PATCHMORPH_VERSION << "";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: patchmorph [OPTION]... [DIR | FILE]" << "";
        // The leading spaces belong to the expected value, because out is compared with a whole
        // line.
        QTest::newRow("-h after a path") << QStringList{"/", "-h"} << 0 << "  -v, --version  show the version and exit"
                                         << "";
        // A wrong option wins over --help: status 2 and no help text.
        QTest::newRow("--help beside an unknown option") << QStringList{"--help", "--frobnicate"} << 2 << ""
                                                         << "patchmorph: unknown option '--frobnicate'.";
        // Usage errors, too, are told without a display, with the usage line.
        QTest::newRow("missing path") << QStringList{"/nonexistent"} << 2 << ""
                                      << "patchmorph: '/nonexistent': no such file or directory\n"
                                         "Usage: patchmorph [OPTION]... [DIR | FILE]\n";
        // Both paths normally exist, so the refusal comes from their number and not from a missing
        // file.
        QTest::newRow("two paths") << QStringList{"/", "/tmp"} << 2 << ""
                                   << "Usage: patchmorph";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << "unknown option '--bogus'.";
        QTest::newRow("missing path after a toolkit option")
            << QStringList{"-style", "Fusion", "/nonexistent"} << 2 << ""
            << "'/nonexistent': no such file";
    }

    // Help and version are printed by a program that has no display to open a window on.
    void installedWindowAnswersWithoutDisplay()
    {
        if (!kWithWindow)
            QSKIP("built without the window");
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString window = installed(QStringLiteral("bin/patchmorph"));
        // The last argument lists variables withheld from the program. QT_QPA_PLATFORM is among
        // them so that an offscreen setting in the tester's own environment cannot stand in for
        // the display.
        const ToolResult result = runTool(window, args, 20000, {},
                                          {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                           QStringLiteral("QT_QPA_PLATFORM")});
        QVERIFY2(result.finished && result.exitCode == status, qPrintable(describe(window, args, result)));
        // Splitting into lines makes out match a complete line, so a longer line that merely
        // contains it does not count.
        if (out.isEmpty())
            QVERIFY2(result.out.isEmpty(), qPrintable(describe(window, args, result)));
        else
            QVERIFY2(QString::fromUtf8(result.out).split(QLatin1Char('\n')).contains(out),
                     qPrintable(describe(window, args, result)));
        QVERIFY2(QString::fromUtf8(result.err).contains(err), qPrintable(describe(window, args, result)));
    }

    void installedWindowRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("missing path") << QStringList{"/nonexistent/presets"}
                                      << "patchmorph: '/nonexistent/presets': no such file or directory";
        QTest::newRow("two paths") << QStringList{"/", "/tmp"} << "patchmorph: one directory or file at most";
        QTest::newRow("unknown option") << QStringList{"--dry-run"} << "patchmorph: unknown option '--dry-run'.";
        // The toolkit takes its own options first; the path is still checked.
        QTest::newRow("missing path after a toolkit option")
            << QStringList{"-style", "Fusion", "/nonexistent/presets"}
            << "patchmorph: '/nonexistent/presets': no such file or directory";
    }

    // A usage error opens no window: the program ends at once with status 2 and says why.
    void installedWindowRefusesBadArguments()
    {
        if (!kWithWindow)
            QSKIP("built without the window");
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        QProcessEnvironment env;
        // Here a platform is available, unlike in the test without a display, so a program that
        // wrongly accepted the arguments could open its window, keep running and fail the check on
        // finished.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString window = installed(QStringLiteral("bin/patchmorph"));
        const ToolResult result = runTool(window, args, 20000, env);
        // Standard output must stay empty, so that the message cannot end up in a pipe or a
        // redirected file.
        QVERIFY2(result.finished && result.exitCode == 2 && result.out.isEmpty(),
                 qPrintable(describe(window, args, result)));
        QVERIFY2(QString::fromUtf8(result.err).contains(err), qPrintable(describe(window, args, result)));
        QVERIFY2(QString::fromUtf8(result.err).contains(QLatin1String("Try 'patchmorph --help'")),
                 qPrintable(describe(window, args, result)));
    }
};

// The test itself needs no display, since each window runs in a process of its own.
QTEST_GUILESS_MAIN(InstallLayoutTest)
#include "tst_installLayout.moc"
