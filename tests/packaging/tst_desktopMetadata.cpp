// The desktop entry and the AppStream metainfo: both pass their validators, and both name the
// same application, icon, programs and release as the build.

#include "packaging_support.h"

#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace pm::packaging;

namespace {

const QString kAppId = QStringLiteral(PATCHMORPH_APP_ID);

// Key=value lines of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && !line.startsWith(QLatin1Char('#')))
            entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entry;
}

struct Metainfo {
    QString id;
    QString launchable;
    QStringList binaries;
    QStringList releases;
    QString metadataLicense;
};

Metainfo readMetainfo(const QString &path)
{
    Metainfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("release")) {
            info.releases << xml.attributes().value(QLatin1String("version")).toString();
        } else if (name == QLatin1String("launchable")) {
            info.launchable = xml.readElementText();
        } else if (name == QLatin1String("binary")) {
            info.binaries << xml.readElementText();
        } else if (name == QLatin1String("id")) {
            info.id = xml.readElementText();
        } else if (name == QLatin1String("metadata_license")) {
            info.metadataLicense = xml.readElementText();
        }
    }
    if (xml.hasError())
        info.id = QStringLiteral("<unreadable: %1>").arg(xml.errorString());
    info.binaries.sort();
    return info;
}

} // namespace

class DesktopMetadataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validators_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("silent"); // any output at all counts as a finding
        // --strict fails on infos and warnings too, not only on errors.
        QTest::newRow("metainfo")
            << QStringLiteral("appstreamcli")
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
                           QStringLiteral(PATCHMORPH_METAINFO_FILE)}
            << false;
        // desktop-file-validate exits 0 on hints; a clean entry prints nothing.
        QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                       << QStringList{QStringLiteral(PATCHMORPH_DESKTOP_FILE)} << true;
    }

    void validators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(bool, silent);
        const ToolResult result = runTool(program, args);
        QVERIFY2(result.started && result.exitCode == 0, qPrintable(describe(program, args, result)));
        if (silent)
            QVERIFY2(result.out.trimmed().isEmpty() && result.err.trimmed().isEmpty(),
                     qPrintable(describe(program, args, result)));
    }

    void filesNameOneApplication()
    {
        const QHash<QString, QString> entry = desktopEntry(QStringLiteral(PATCHMORPH_DESKTOP_FILE));
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), kAppId);
        // The window takes no arguments of its own, so the entry starts the bare program.
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("patchmorph"));

        const Metainfo info = readMetainfo(QStringLiteral(PATCHMORPH_METAINFO_FILE));
        QCOMPARE(info.id, kAppId);
        QCOMPARE(info.launchable, kAppId + QStringLiteral(".desktop"));
        QCOMPARE(info.binaries, (QStringList{QStringLiteral("patchmorph"), QStringLiteral("patchmorph-cli")}));
        QCOMPARE(info.metadataLicense, QStringLiteral("CC0-1.0"));
        // The newest release comes first and is the version the programs print.
        QVERIFY(!info.releases.isEmpty());
        QCOMPARE(info.releases.first(), QStringLiteral(PATCHMORPH_VERSION));
    }
};

QTEST_GUILESS_MAIN(DesktopMetadataTest)
#include "tst_desktopMetadata.moc"
