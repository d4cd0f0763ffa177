// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package: CPack builds it from this build tree into a scratch directory; unpacked with
// dpkg-deb it holds the installed files under /usr, owned by root, with its name, version and
// dependencies declared, its copyright file and changelog where Debian looks for them, and the
// packaged command line runs.

#include "packaging_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::packaging;

namespace {

const QString kAppId = QStringLiteral(PATCHMORPH_APP_ID);
constexpr bool kWithWindow = PATCHMORPH_WITH_WINDOW;

// Package names of a Depends field, alternatives included, without version constraints.
QStringList dependencyNames(const QString &depends)
{
    QStringList names;
    static const QRegularExpression separators(QStringLiteral("[,|]"));
    // Commas and bars split alike, so an alternative counts as a dependency: "a (>= 6.4) | b,
    // c:any" gives a, b and c. Each item is trimmed before it is cut at the first space, or " b"
    // would give an empty name.
    for (const QString &item : depends.split(separators, Qt::SkipEmptyParts)) {
        const QString name = item.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

class DebPackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_deb;
    // Lies inside m_scratch, as m_deb does, so both go when the test object is destroyed.
    QString m_root;

    // Asked for a single field, dpkg-deb prints its value without the field's name. A failed run
    // gives an empty string, as a field without a value does, so callers can't tell the two apart.
    QString field(const QString &name)
    {
        const ToolResult result = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, name});
        return result.exitCode == 0 ? QString::fromUtf8(result.out).trimmed() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        const QString out = m_scratch.filePath(QStringLiteral("out"));
        // -G picks the generator whatever the configuration lists, and -B puts the package and
        // CPack's working files in the scratch directory.
        const QStringList args{QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                               QStringLiteral(PATCHMORPH_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out};
        const ToolResult cpack = runTool(QStringLiteral(PATCHMORPH_CPACK), args, 240000);
        QVERIFY2(cpack.started && cpack.exitCode == 0, qPrintable(describe(QStringLiteral(PATCHMORPH_CPACK), args, cpack)));

        const ToolResult arch = runTool(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        QVERIFY(arch.exitCode == 0);
        // Debian's architecture name comes from dpkg itself: version 1.2.0 on amd64 gives
        // patchmorph_1.2.0_amd64.deb.
        const QString name = QStringLiteral("patchmorph_%1_%2.deb")
                                 .arg(QStringLiteral(PATCHMORPH_VERSION), QString::fromUtf8(arch.out).trimmed());
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // Comparing the whole list also fails on a second package, so m_deb can't be an arbitrary
        // pick among several.
        QCOMPARE(debs, QStringList{name});
        m_deb = QDir(out).filePath(name);

        m_root = m_scratch.filePath(QStringLiteral("root"));
        const QStringList unpack{QStringLiteral("-x"), m_deb, m_root};
        // -x only unpacks the files: nothing is installed, no package script runs and root rights
        // are not needed. dpkg-deb creates m_root itself.
        const ToolResult x = runTool(QStringLiteral("dpkg-deb"), unpack);
        QVERIFY2(x.exitCode == 0, qPrintable(describe(QStringLiteral("dpkg-deb"), unpack, x)));
    }

    void controlFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("Package") << "Package" << "^patchmorph$";
        // Escaped because a bare dot in the version would match any character.
        QTest::newRow("Version") << "Version" << "^" + QRegularExpression::escape(QStringLiteral(PATCHMORPH_VERSION)) + "$";
        // The project has no maintainer address: the field names the developers and no made-up one.
        QTest::newRow("Maintainer") << "Maintainer" << "^The Patchmorph developers$";
        QTest::newRow("Section") << "Section" << "^sound$";
        // A synopsis line, then a body that does not repeat it.
        QTest::newRow("Description") << "Description" << "^([^\\n]+)\\n (?!\\1\\n)\\S";
    }

    void controlFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        const QString value = field(name);
        // contains() searches anywhere in the value, so the rows' ^ and $ make the match exact. In
        // the Description row, \1 stands for the synopsis just captured: "Tones\n Tones\n More" is
        // refused, "Tones\n More" passes.
        QVERIFY2(value.contains(QRegularExpression(pattern)), qPrintable(name + QStringLiteral(": ") + value));
    }

    void homepageOnlyWhenGiven()
    {
        // With no URL configured the macro is empty and the field must be empty or absent.
        QCOMPARE(field(QStringLiteral("Homepage")), QStringLiteral(PATCHMORPH_SOURCE_URL));
    }

    void declaresDependencies_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<bool>("needed");
        QTest::newRow("libqt6core6") << "libqt6core6" << true;
        QTest::newRow("libstdc++6") << "libstdc++6" << true;
        // Rows for the window's libraries exist in either build; without the window they show up
        // as skipped instead of vanishing.
        QTest::newRow("libqt6gui6") << "libqt6gui6" << kWithWindow;
        QTest::newRow("libqt6widgets6") << "libqt6widgets6" << kWithWindow;
        // Loaded at run time, so no linker entry brings it; without it the window cannot open.
        QTest::newRow("qt6-qpa-plugins") << "qt6-qpa-plugins" << kWithWindow;
    }

    void declaresDependencies()
    {
        QFETCH(QString, package);
        QFETCH(bool, needed);
        if (!needed)
            QSKIP("built without the window");
        const QString depends = field(QStringLiteral("Depends"));
        QVERIFY2(dependencyNames(depends).contains(package), qPrintable(QStringLiteral("Depends: ") + depends));
    }

    // The completion script is installed where bash-completion loads it from; the package asks for
    // it without needing it.
    void recommendsBashCompletion()
    {
        QVERIFY2(dependencyNames(field(QStringLiteral("Recommends"))).contains(QLatin1String("bash-completion")),
                 qPrintable(QStringLiteral("Recommends: ") + field(QStringLiteral("Recommends"))));
        QVERIFY(!dependencyNames(field(QStringLiteral("Depends"))).contains(QLatin1String("bash-completion")));
    }

    void holdsTheInstalledFilesUnderUsr()
    {
        QStringList expected;
        for (const QString &file : expectedInstalledFiles(kAppId, kWithWindow))
            expected << QStringLiteral("usr/") + file;
        // The comparison is by position, so expectedInstalledFiles must list its paths in the
        // sorted order filesUnder gives. An extra file fails as a missing one does.
        QCOMPARE(filesUnder(m_root), expected);
    }

    void filesAreOwnedByRootWithPlainModes()
    {
        // Owners are read from the archive's listing because files unpacked by an ordinary user
        // belong to that user.
        const ToolResult list = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
        QVERIFY(list.exitCode == 0);
        qsizetype files = 0;
        for (const QString &line : QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // "-rwxr-xr-x root/root   12345 2026-12-20 10:00 ./usr/bin/patchmorph-cli"
            const QStringList cols = line.simplified().split(QLatin1Char(' '));
            // Mode, owner, size, date, time and path make six columns; the check also guards the
            // at() calls below.
            QVERIFY2(cols.size() >= 6, qPrintable(line));
            QVERIFY2(cols.at(1) == QLatin1String("root/root"), qPrintable(line));
            const QString path = cols.last();
            if (cols.at(0).startsWith(QLatin1Char('d'))) {
                QVERIFY2(cols.at(0) == QLatin1String("drwxr-xr-x"), qPrintable(line));
                continue;
            }
            ++files;
            const bool program = path.startsWith(QLatin1String("./usr/bin/"));
            // The whole mode string is compared, so a symbolic link or a set-uid program fails
            // too.
            QVERIFY2(cols.at(0) == QLatin1String(program ? "-rwxr-xr-x" : "-rw-r--r--"), qPrintable(line));
        }
        QVERIFY2(files > 0, "dpkg-deb -c listed no files");
    }

    // A machine-readable copyright file: python3-debian's strict parser (for Debian's own Python,
    // hence the full path) accepts it, every file is
    // under the GPL 3 or later, and the license points to Debian's copy of the full text.
    void copyrightIsMachineReadable()
    {
        const QString copyright = QDir(m_root).filePath(QStringLiteral("usr/share/doc/patchmorph/copyright"));
        // Prints one value per line, in the order checked below. The two paths are only matched
        // against the Files patterns. Splitting and joining the license text folds it onto one
        // line, so a phrase wrapped in the file is still found at index 4.
        const QString script = QStringLiteral(
            "import sys\n"
            "from debian import copyright\n"
            "with open(sys.argv[1], encoding='utf-8') as f:\n"
            "    c = copyright.Copyright(f, strict=True)\n"
            "print(c.header.upstream_name)\n"
            "p = c.find_files_paragraph('src/app/main.cpp')\n"
            "print(p.license.synopsis)\n"
            "print(c.find_files_paragraph('LICENSE').license.synopsis)\n"
            "standalone = [q for q in c.all_license_paragraphs() if q.license.synopsis == 'GPL-3+']\n"
            "print(len(standalone))\n"
            "print(' '.join(standalone[0].license.text.split()) if standalone else '')\n");
        const QString python = QStringLiteral("/usr/bin/python3");
        const QStringList args{QStringLiteral("-c"), script, copyright};
        const ToolResult result = runTool(python, args);
        QVERIFY2(result.started && result.exitCode == 0, qPrintable(describe(python, args, result)));
        const QStringList lines = QString::fromUtf8(result.out).split(QLatin1Char('\n'));
        // value() gives an empty string past the end, so short output fails the comparison instead
        // of reading out of range.
        QCOMPARE(lines.value(0), QStringLiteral("Patchmorph"));
        QCOMPARE(lines.value(1), QStringLiteral("GPL-3+"));
        QCOMPARE(lines.value(2), QStringLiteral("GPL-3+"));
        QCOMPARE(lines.value(3), QStringLiteral("1"));
        QVERIFY2(lines.value(4).contains(QLatin1String("either version 3 of the License, or (at your option) any "
                                                       "later version")),
                 qPrintable(lines.value(4)));
        QVERIFY2(lines.value(4).contains(QLatin1String("/usr/share/common-licenses/GPL-3")),
                 qPrintable(lines.value(4)));
        const QByteArray text = contents(copyright);
        QVERIFY(!text.contains("example.org"));
    }

    // The changelog, compressed as Debian expects, starts with this release.
    void changelogStartsWithThisRelease()
    {
        const QByteArray log = gunzip(QDir(m_root).filePath(QStringLiteral("usr/share/doc/patchmorph/changelog.gz")));
        QVERIFY2(!log.isEmpty(), "no changelog.gz, or not gzip");
        const QString first = QString::fromUtf8(log).section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(first, QStringLiteral("Patchmorph " PATCHMORPH_VERSION " (" PATCHMORPH_RELEASE_DATE ")"));
    }

    void packagedCommandLineRuns()
    {
        // The binaries are stripped on the way into the package; they must still run.
        const QString cli = QDir(m_root).filePath(QStringLiteral("usr/bin/patchmorph-cli"));
        const ToolResult result = runTool(cli, {QStringLiteral("--version")});
        QVERIFY2(result.started && result.exitCode == 0, qPrintable(describe(cli, {QStringLiteral("--version")}, result)));
        QCOMPARE(result.out.trimmed(), QByteArray("patchmorph-cli " PATCHMORPH_VERSION));
    }

    void packagedWindowAnswersWithoutDisplay()
    {
        if (!kWithWindow)
            QSKIP("built without the window");
        const QString window = QDir(m_root).filePath(QStringLiteral("usr/bin/patchmorph"));
        const QStringList args{QStringLiteral("--version")};
        // QT_QPA_PLATFORM is removed too, since an inherited "offscreen" would hide a program that
        // needs a display just to print its version.
        const ToolResult result = runTool(window, args, 20000, {},
                                          {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                           QStringLiteral("QT_QPA_PLATFORM")});
        QVERIFY2(result.started && result.exitCode == 0, qPrintable(describe(window, args, result)));
        QCOMPARE(result.out.trimmed(), QByteArray("patchmorph " PATCHMORPH_VERSION));
    }
};

// A QCoreApplication is enough for running the tools, so this test needs no display itself.
QTEST_GUILESS_MAIN(DebPackageTest)
#include "tst_debPackage.moc"
