// `cmake --install` of this build into a scratch prefix lays out exactly the programs, the desktop
// files, the icons and the man page, and the installed programs run from there.

#include "packaging_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::packaging;

namespace {

const QString kAppId = QStringLiteral(PATCHMORPH_APP_ID);
constexpr bool kWithWindow = PATCHMORPH_WITH_WINDOW;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class InstallLayoutTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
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
        const QFileDevice::Permissions exec =
            QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        for (const QString &file : filesUnder(m_prefix.path())) {
            const QFileDevice::Permissions p = QFileInfo(installed(file)).permissions();
            const bool program = file.startsWith(QLatin1String("bin/"));
            QVERIFY2(program ? (p & exec) == exec : (p & exec) == 0, qPrintable(file));
            QVERIFY2(p.testFlag(QFileDevice::ReadOther), qPrintable(file));
        }
    }

    void iconsHaveTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        for (int size : kIconSizes)
            QTest::addRow("%dx%d", size, size) << size;
    }

    void iconsHaveTheirSizes()
    {
        if (!kWithWindow)
            QSKIP("built without the window: no icons are installed");
        QFETCH(int, size);
        const QString png = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
        const auto dimensions = pngSize(png);
        QVERIFY2(dimensions.has_value(), qPrintable(png + QStringLiteral(" is not a PNG")));
        QCOMPARE(dimensions->first, size);
        QCOMPARE(dimensions->second, size);
    }

    void manPageIsTheBuiltPageCompressed()
    {
        const QStringList args{QStringLiteral("-dc"), installed(QStringLiteral("share/man/man1/patchmorph-cli.1.gz"))};
        const ToolResult gunzip = runTool(QStringLiteral("gzip"), args);
        QVERIFY2(gunzip.started && gunzip.exitCode == 0, qPrintable(describe(QStringLiteral("gzip"), args, gunzip)));
        QCOMPARE(gunzip.out, contents(QStringLiteral(PATCHMORPH_MAN_PAGE)));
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
        QCOMPARE(result.out.trimmed(), QByteArray("patchmorph-cli " PATCHMORPH_VERSION));
    }

    void installedWindowStarts()
    {
        if (!kWithWindow)
            QSKIP("built without the window");
        // Without a display the offscreen platform stands in; a window that starts keeps running
        // until it is closed, so still running after a while is the pass.
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString window = installed(QStringLiteral("bin/patchmorph"));
        const ToolResult result = runTool(window, {}, 3000, env);
        QVERIFY2(result.started && !result.finished, qPrintable(describe(window, {}, result)));
    }
};

QTEST_GUILESS_MAIN(InstallLayoutTest)
#include "tst_installLayout.moc"
