// SPDX-License-Identifier: GPL-3.0-or-later
// The file types: the shared-mime-info file, compiled by update-mime-database into a scratch MIME
// database beside the system's own types, gives every preset, bundle and setlist extension of the
// catalogue a type of its own, whatever the case of the name, and no other file one of them.

#include "model/deviceVariant.h"
#include "packaging_support.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace pm::packaging;

namespace {

constexpr pm::DeviceVariant kAllVariants[] = {pm::DeviceVariant::Hd500, pm::DeviceVariant::Hd500X,
                                              pm::DeviceVariant::Desktop, pm::DeviceVariant::Pro,
                                              pm::DeviceVariant::ProX, pm::DeviceVariant::Hd300,
                                              pm::DeviceVariant::Hd400};

QString mixedCase(const QString &text)
{
    QString mixed = text;
    for (qsizetype i = 0; i < mixed.size(); i += 2)
        mixed[i] = mixed.at(i).toUpper();
    return mixed;
}

} // namespace

class MimeTypesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data; // XDG data directory: mime/packages/*.xml and the compiled database
    QSet<QString> m_declared;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        const QString packages = m_data.filePath(QStringLiteral("mime/packages"));
        QVERIFY(QDir().mkpath(packages));
        // The system's types go in too, so that a clash with a known extension shows.
        const QString system = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        QVERIFY2(QFile::copy(system, packages + QStringLiteral("/freedesktop.org.xml")),
                 "shared-mime-info is not installed (scripts/install-deps.sh installs it)");
        QVERIFY(QFile::copy(QStringLiteral(PATCHMORPH_MIME_FILE),
                            packages + QStringLiteral("/" PATCHMORPH_APP_ID ".xml")));

        // update-mime-database exits 0 even on a malformed type; it says so on standard error.
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_data.path());
        // A scratch database needs no fsync of each of its thousand files.
        env.insert(QStringLiteral("PKGSYSTEM_ENABLE_FSYNC"), QStringLiteral("0"));
        const QStringList args{m_data.filePath(QStringLiteral("mime"))};
        const ToolResult result = runTool(QStringLiteral("update-mime-database"), args, 60000, env);
        QVERIFY2(result.started && result.exitCode == 0 && result.err.trimmed().isEmpty(),
                 qPrintable(describe(QStringLiteral("update-mime-database"), args, result)));
        QVERIFY(QFileInfo::exists(m_data.filePath(QStringLiteral("mime/mime.cache"))));

        // Before the first look-up, which reads the search path once.
        qputenv("XDG_DATA_HOME", m_data.filePath(QStringLiteral("no-user-data")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_data.path().toLocal8Bit());

        QFile file(QStringLiteral(PATCHMORPH_MIME_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("mime-type"))
                m_declared.insert(xml.attributes().value(QLatin1String("type")).toString());
        }
        QVERIFY(!xml.hasError());
    }

    void everyExtensionHasItsType_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("kind");
        for (pm::DeviceVariant v : kAllVariants) {
            for (pm::FileKind k : pm::kAllKinds)
                QTest::addRow("%s", qPrintable(pm::extension(v, k))) << int(v) << int(k);
        }
    }

    void everyExtensionHasItsType()
    {
        QFETCH(int, variant);
        QFETCH(int, kind);
        const auto v = pm::DeviceVariant(variant);
        const auto k = pm::FileKind(kind);
        const QString ext = pm::extension(v, k);
        const QMimeDatabase db;
        const QMimeType type = db.mimeTypeForFile(QStringLiteral("Lead") + ext, QMimeDatabase::MatchExtension);
        QVERIFY2(m_declared.contains(type.name()), qPrintable(ext + QStringLiteral(" -> ") + type.name()));

        // The name decides in any case, as it does for the program.
        for (const QString &name : {QStringLiteral("LEAD") + ext.toUpper(), QStringLiteral("lead") + mixedCase(ext)})
            QCOMPARE(db.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name(), type.name());

        // A real file: its contents do not outweigh its name.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("Clean") + ext.toUpper()));
        QByteArray bytes(1024, '\0');
        bytes.replace(0, 4, "\x01\x7f\x10\x03");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QCOMPARE(db.mimeTypeForFile(file.fileName()).name(), type.name());

        // Its description names the model and the kind, as a file manager shows it.
        const QString comment = type.comment();
        QVERIFY2(comment.contains(QLatin1String(pm::variantInfo(v).displayName)) &&
                     comment.contains(QLatin1String(pm::kindName(k))),
                 qPrintable(comment));
        QVERIFY2(!comment.contains(QLatin1String(pm::variantInfo(v).displayName) + QLatin1Char('X')),
                 qPrintable(comment));
    }

    // One type per model and kind: 21, none shared, none left over.
    void typesAndExtensionsCorrespond()
    {
        const QMimeDatabase db;
        QSet<QString> resolved;
        for (pm::DeviceVariant v : kAllVariants) {
            for (pm::FileKind k : pm::kAllKinds)
                resolved.insert(db.mimeTypeForFile(QStringLiteral("x") + pm::extension(v, k),
                                                   QMimeDatabase::MatchExtension).name());
        }
        QCOMPARE(resolved.size(), 21);
        QCOMPARE(resolved, m_declared);
    }

    void otherFilesKeepTheirTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no extension") << "h5e";
        QTest::newRow("extension inside the name") << "Lead.h5e.txt";
        QTest::newRow("longer extension") << "Lead.h5ex";
        QTest::newRow("backup suffix") << "Lead.h5e~";
    }

    void otherFilesKeepTheirTypes()
    {
        QFETCH(QString, name);
        const QString type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        QVERIFY2(!m_declared.contains(type), qPrintable(name + QStringLiteral(" -> ") + type));
    }
};

QTEST_GUILESS_MAIN(MimeTypesTest)
#include "tst_mimeTypes.moc"
