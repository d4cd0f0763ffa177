// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop entry and the AppStream metainfo: both pass their validators, and both name the
// same application, icon, programs, file types and release as the build, under the program's license.

#include "packaging_support.h"

#include <QFile>
#include <QSet>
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
    QStringList mediatypes;
    QStringList releases;
    QStringList urls;
    QString metadataLicense;
    QString projectLicense;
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
        } else if (name == QLatin1String("mediatype")) {
            info.mediatypes << xml.readElementText();
        } else if (name == QLatin1String("url")) {
            info.urls << xml.readElementText();
        } else if (name == QLatin1String("project_license")) {
            info.projectLicense = xml.readElementText();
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

// The types the shared-mime-info file declares, in its order.
QStringList declaredMimeTypes()
{
    QStringList types;
    QFile file(QStringLiteral(PATCHMORPH_MIME_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return types;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("mime-type"))
            types << xml.attributes().value(QLatin1String("type")).toString();
    }
    return xml.hasError() ? QStringList{} : types;
}

QString sorted(QStringList list)
{
    list.sort();
    return list.join(QLatin1Char(' '));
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
        // A file opened with Patchmorph opens the window on its directory.
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("patchmorph %f"));

        const Metainfo info = readMetainfo(QStringLiteral(PATCHMORPH_METAINFO_FILE));
        QCOMPARE(info.id, kAppId);
        QCOMPARE(info.launchable, kAppId + QStringLiteral(".desktop"));
        QCOMPARE(info.binaries, (QStringList{QStringLiteral("patchmorph"), QStringLiteral("patchmorph-cli")}));
        QCOMPARE(info.metadataLicense, QStringLiteral("CC0-1.0"));
        QCOMPARE(info.projectLicense, QStringLiteral("GPL-3.0-or-later"));
        // No made-up web address: a homepage is named only when the build is told one.
        if (QByteArray(PATCHMORPH_SOURCE_URL).isEmpty())
            QCOMPARE(info.urls, QStringList{});
        else
            QCOMPARE(info.urls, QStringList{QStringLiteral(PATCHMORPH_SOURCE_URL)});
        // The newest release comes first and is the version the programs print.
        QVERIFY(!info.releases.isEmpty());
        QCOMPARE(info.releases.first(), QStringLiteral(PATCHMORPH_VERSION));
    }

    // The file types of the MIME file are the ones the entry opens and the metainfo provides.
    void filesNameTheSameFileTypes()
    {
        const QStringList declared = declaredMimeTypes();
        QCOMPARE(declared.size(), 21);
        QCOMPARE(QSet<QString>(declared.begin(), declared.end()).size(), declared.size());

        const QString mimeKey = desktopEntry(QStringLiteral(PATCHMORPH_DESKTOP_FILE)).value(QStringLiteral("MimeType"));
        QVERIFY2(mimeKey.endsWith(QLatin1Char(';')), qPrintable(mimeKey));
        QCOMPARE(sorted(mimeKey.split(QLatin1Char(';'), Qt::SkipEmptyParts)), sorted(declared));
        QCOMPARE(sorted(readMetainfo(QStringLiteral(PATCHMORPH_METAINFO_FILE)).mediatypes), sorted(declared));
    }

    void noPlaceholderAddresses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << PATCHMORPH_DESKTOP_FILE;
        QTest::newRow("metainfo") << PATCHMORPH_METAINFO_FILE;
        QTest::newRow("MIME types") << PATCHMORPH_MIME_FILE;
    }

    void noPlaceholderAddresses()
    {
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The application id is a reverse domain name and may stay; no address may point there.
        QVERIFY2(!text.contains("example.org"), qPrintable(file));
        QVERIFY2(!text.contains("@example"), qPrintable(file));
    }
};

QTEST_GUILESS_MAIN(DesktopMetadataTest)
#include "tst_desktopMetadata.moc"
