// SPDX-License-Identifier: GPL-3.0-or-later
// Every source and build file of the project names its license in an SPDX line near its top, and
// the license it names is the one in LICENSE.

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

// Two separate checks over the source tree at PATCHMORPH_SOURCE_DIR, sharing no state.
// projectSources() gathers relative paths, and the first test reads the head of each file and
// collects those without kSpdx, so one failure names them all. The second test looks for the
// heading and version in the LICENSE text.
constexpr char kSpdx[] = "SPDX-License-Identifier: GPL-3.0-or-later";

// The files that make up the program and its tests, relative to the source tree.
QStringList projectSources()
{
    // Named by hand because the scan below only enters sub-directories. If one is absent, the test
    // fails when it opens it.
    QStringList files{QStringLiteral("CMakeLists.txt"), QStringLiteral("Makefile")};
    const QDir root(QStringLiteral(PATCHMORPH_SOURCE_DIR));
    for (const char *dir : {"src", "tests", "bench", "fuzz", "cmake", "scripts", ".ci"}) {
        QDirIterator it(root.filePath(QLatin1String(dir)), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = it.fileName();
            // Suffixes match case-sensitively. A file called "run" has no suffix to go by and
            // counts only below .ci.
            const bool source = name.endsWith(QLatin1String(".cpp")) || name.endsWith(QLatin1String(".h")) ||
                                name.endsWith(QLatin1String(".cmake")) || name.endsWith(QLatin1String(".sh")) ||
                                name.endsWith(QLatin1String(".bash")) || name == QLatin1String("CMakeLists.txt") ||
                                (QLatin1String(dir) == QLatin1String(".ci") && name == QLatin1String("run"));
            if (source)
                files << root.relativeFilePath(path);
        }
    }
    return files;
}

} // namespace

class TestSourceLicense : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySourceNamesItsLicense();
    void licenseFileIsTheGpl3();
};

void TestSourceLicense::everySourceNamesItsLicense()
{
    const QDir root(QStringLiteral(PATCHMORPH_SOURCE_DIR));
    const QStringList files = projectSources();
    // A wrong root would leave only the two names listed by hand, and the test would then have
    // almost nothing to check.
    QVERIFY(files.size() > 100);
    QStringList missing;
    for (const QString &file : files) {
        QFile f(root.filePath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        QByteArray head;
        for (int line = 0; line < 3 && !f.atEnd(); ++line)
            head += f.readLine();
        if (!head.contains(kSpdx))
            missing << file;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no SPDX line: ") + missing.join(QStringLiteral(", "))));
}

void TestSourceLicense::licenseFileIsTheGpl3()
{
    QFile f(QStringLiteral(PATCHMORPH_SOURCE_DIR "/LICENSE"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("GNU GENERAL PUBLIC LICENSE"));
    QVERIFY(text.contains("Version 3, 29 June 2007"));
}

QTEST_APPLESS_MAIN(TestSourceLicense)
#include "tst_sourceLicense.moc"
