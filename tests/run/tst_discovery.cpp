// SPDX-License-Identifier: GPL-3.0-or-later
// findFiles: regular, non-hidden files directly in the directory (readable or not), patterns matched
// without regard to case, listed by name ignoring case, as absolute paths.

#include "fixtures.h"
#include "run/discovery.h"
#include "run/fileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace pm;

class TestDiscovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsRegularFilesByKind();
    void order_data();
    void order();
    void missingDirectory();
    void unreadableFileIsListed();
    void temporaryNamesMatchNoPattern();
    void readingRefusesWhatIsNotARegularFile();
};

void TestDiscovery::listsRegularFilesByKind()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir d(tmp.path());
    for (const char *name : {"a.5xe", "B.5XE", ".hidden.5xe", "Set.5xb", "List.5xs", "Lead.h5e", "c.5xe.bak", "x5xe"})
        fx::writeFile(d.filePath(QLatin1String(name)), "x");
    QVERIFY(d.mkdir(QStringLiteral("c.5xe")));
    QVERIFY(d.mkdir(QStringLiteral("sub")));
    fx::writeFile(d.filePath(QStringLiteral("sub/deep.5xe")), "x");
    QVERIFY(QFile::link(d.filePath(QStringLiteral("a.5xe")), d.filePath(QStringLiteral("link.5xe"))));
    QCOMPARE(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("pipe.5xe"))).constData(), 0644), 0);

    const FoundFiles found = findFiles(tmp.path(), {{"*.5xe"}, {"*.5xb"}, {"*.5xs"}});
    QCOMPARE(found[0], (QStringList{d.absoluteFilePath("a.5xe"), d.absoluteFilePath("B.5XE")}));
    QCOMPARE(found[1], QStringList{d.absoluteFilePath("Set.5xb")});
    QCOMPARE(found[2], QStringList{d.absoluteFilePath("List.5xs")});

    // A relative directory still gives absolute paths.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    const FoundFiles relative = findFiles(QStringLiteral("."), {{"*.h5e"}, {}, {}});
    QDir::setCurrent(cwd);
    QCOMPARE(relative[0], QStringList{d.absoluteFilePath("Lead.h5e")});
}

void TestDiscovery::order_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case ignored") << QStringList{"b.hre", "A.hre", "c.HRE"} << QStringList{"A.hre", "b.hre", "c.HRE"};
    QTest::newRow("digits and letters") << QStringList{"z.hre", "10.hre", "2.hre", "_x.hre"}
                                        << QStringList{"10.hre", "2.hre", "_x.hre", "z.hre"};
    QTest::newRow("longer name after its prefix") << QStringList{"Lead2.hre", "lead.hre", "LEAD1.hre"}
                                                  << QStringList{"lead.hre", "LEAD1.hre", "Lead2.hre"};
}

void TestDiscovery::order()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QTemporaryDir tmp;
    for (const QString &n : names)
        fx::writeFile(tmp.filePath(n), "x");
    const FoundFiles found = findFiles(tmp.path(), {{"*.hre"}, {"*.hrb"}, {"*.hrs"}});
    QStringList got;
    for (const QString &p : found[0])
        got << QFileInfo(p).fileName();
    QCOMPARE(got, expected);
}

void TestDiscovery::missingDirectory()
{
    QTemporaryDir tmp;
    const FoundFiles found = findFiles(tmp.filePath("nowhere"), {{"*.h5e"}, {"*.h5b"}, {"*.h5s"}});
    for (const QStringList &l : found)
        QVERIFY(l.isEmpty());
    fx::writeFile(tmp.filePath("file.h5e"), "x");
    // A file given as the directory lists nothing either.
    QVERIFY(findFiles(tmp.filePath("file.h5e"), {{"*"}, {}, {}})[0].isEmpty());
}

void TestDiscovery::unreadableFileIsListed()
{
    if (::geteuid() == 0)
        QSKIP("the superuser reads every file");
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("closed.h5e"), "x");
    fx::writeFile(tmp.filePath("open.h5e"), "x");
    QVERIFY(QFile::setPermissions(tmp.filePath("closed.h5e"), QFileDevice::WriteOwner));
    // Listed, so that the Run reports it cannot be read instead of passing over it.
    const QDir dir(tmp.path());
    QCOMPARE(findFiles(tmp.path(), {{"*.h5e"}, {}, {}})[0],
             (QStringList{dir.absoluteFilePath("closed.h5e"), dir.absoluteFilePath("open.h5e")}));
}

void TestDiscovery::temporaryNamesMatchNoPattern()
{
    QTemporaryDir tmp;
    QTemporaryDir names;
    QList<QStringList> all;
    const QString file = names.filePath(QStringLiteral("Lead.h5e"));
    fx::writeFile(file, "data");
    for (DeviceVariant v : {DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro,
                            DeviceVariant::ProX, DeviceVariant::Hd300, DeviceVariant::Hd400}) {
        for (const QStringList &f : filterList(v)) {
            all << f;
            // The hidden names a Run gives files on their way into place.
            const Result<QString> hidden = fs::hiddenLink(file, tmp.path());
            QVERIFY2(hidden, qPrintable(hidden ? QString() : hidden.error().reason));
            QVERIFY(fs::isTemporaryName(QFileInfo(*hidden).fileName()));
        }
    }
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), all.size());
    // Hidden or not, no temporary name matches any pattern.
    for (const QStringList &f : all)
        QVERIFY2(QDir(tmp.path()).entryList(f, QDir::Files | QDir::Hidden).isEmpty(), qPrintable(f.first()));
}

void TestDiscovery::readingRefusesWhatIsNotARegularFile()
{
    // Between discovery and reading, a file may be swapped for something else; reading opens
    // without following links and without blocking, so a FIFO nobody writes to cannot hang.
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("real.h5e"), "abc");
    QCOMPARE(::mkfifo(QFile::encodeName(tmp.filePath("pipe.h5e")).constData(), 0644), 0);
    QVERIFY(QFile::link(tmp.filePath("real.h5e"), tmp.filePath("link.h5e")));
    QVERIFY(QDir(tmp.path()).mkdir("dir.h5e"));

    const Result<fs::FileContents> real = fs::readRegularFile(tmp.filePath("real.h5e"));
    QVERIFY(real);
    QCOMPARE(real->bytes, QByteArray("abc"));
    QElapsedTimer t;
    t.start();
    const Result<fs::FileContents> pipe = fs::readRegularFile(tmp.filePath("pipe.h5e"));
    QVERIFY(t.elapsed() < 5000);
    QVERIFY(!pipe);
    QCOMPARE(pipe.error().reason, QStringLiteral("is not a regular file"));
    const Result<fs::FileContents> link = fs::readRegularFile(tmp.filePath("link.h5e"));
    QVERIFY(!link);
    QVERIFY(link.error().reason.contains("symbolic link"));
    QVERIFY(!fs::readRegularFile(tmp.filePath("dir.h5e")).ok());
    QVERIFY(!fs::readRegularFile(tmp.filePath("missing.h5e")).ok());
}

QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
