// SPDX-License-Identifier: GPL-3.0-or-later
// findFiles: regular, non-hidden files directly in the directory (readable or not), patterns matched
// without regard to case, listed by name ignoring case, as absolute paths; names that are not
// valid UTF-8 among them, through the lossless codec of file names.

#include "fixtures.h"
#include "fs/fileAccess.h"
#include "fs/fileNames.h"
#include "rawDir.h"
#include "run/discovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pm;

// Runs findFiles and the file name codec against real temporary directories, and once against a
// listing built by hand. Names go onto disk as text or as raw bytes, come back as lists by kind in
// the order of the filters given, and are compared with expected names. A listing is taken once
// with listingOf and can then be filtered repeatedly, while findFiles given a path reads the
// directory at that call. The codec tests need no disk: they follow a name from bytes to its
// decoded, displayed, stored and shown forms and back. Each test slot makes its own directories,
// so the slots share no state.
class TestDiscovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsRegularFilesByKind();
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void order_data();
    void order();
    void missingDirectory();
    void unreadableFileIsListed();
    void temporaryNamesMatchNoPattern();
    void readingRefusesWhatIsNotARegularFile();
    void namesAsBytes_data();
    void namesAsBytes();
    void codecRoundTrips_data();
    void codecRoundTrips();
    void everyByteAndPairRoundTrips();
    void storedFormRejectsWhatItNeverWrites_data();
    void storedFormRejectsWhatItNeverWrites();
    void oneListingFilteredManyTimes();
    void manyFilesFoundInListingOrder();
};

namespace {

using fx::RawDir;

QString units(std::initializer_list<char16_t> codeUnits)
{
    QString s;
    for (char16_t c : codeUnits)
        s += QChar(c);
    return s;
}

} // namespace

void TestDiscovery::listsRegularFilesByKind()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir d(tmp.path());
    // B.5XE must match *.5xe although its case differs. c.5xe.bak has the extension in the middle
    // only, x5xe lacks the dot, .hidden.5xe is hidden, and Lead.h5e fits none of the three filters
    // of the first search.
    for (const char *name : {"a.5xe", "B.5XE", ".hidden.5xe", "Set.5xb", "List.5xs", "Lead.h5e", "c.5xe.bak", "x5xe"})
        fx::writeFile(d.filePath(QLatin1String(name)), "x");
    // A directory whose name fits the pattern: it must be left out for its type, since its name
    // alone would be accepted.
    QVERIFY(d.mkdir(QStringLiteral("c.5xe")));
    QVERIFY(d.mkdir(QStringLiteral("sub")));
    // Fits the pattern one level down, so the result also shows that the search does not descend.
    fx::writeFile(d.filePath(QStringLiteral("sub/deep.5xe")), "x");
    // The link points to a regular file that is itself listed; it must still be left out, which
    // shows that links are not followed to decide the type.
    QVERIFY(QFile::link(d.filePath(QStringLiteral("a.5xe")), d.filePath(QStringLiteral("link.5xe"))));
    QCOMPARE(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("pipe.5xe"))).constData(), 0644), 0);

    const FoundFiles found = findFiles(tmp.path(), {{"*.5xe"}, {"*.5xb"}, {"*.5xs"}});
    QCOMPARE(found[0].toStringList(), (QStringList{"a.5xe", "B.5XE"}));
    QCOMPARE(found[1].toStringList(), QStringList{"Set.5xb"});
    QCOMPARE(found[2].toStringList(), QStringList{"List.5xs"});

    // A relative directory is listed as the absolute one.
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp.path()));
    const DirectoryListing relative = listingOf(QStringLiteral("."));
    // The current directory belongs to the whole process. It is put back before the comparisons
    // because a failing QCOMPARE returns at once, which would leave later tests inside a temporary
    // directory that has been removed.
    QDir::setCurrent(cwd);
    // Compared with the canonical path because the temporary path may itself run through a
    // symbolic link, which the system resolves when it reports the current directory.
    QCOMPARE(relative.directory, QDir(tmp.path()).canonicalPath());
    QCOMPARE(findFiles(relative, {{"*.h5e"}, {}, {}})[0].toStringList(), QStringList{"Lead.h5e"});
}

void TestDiscovery::order_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case ignored") << QStringList{"b.hre", "A.hre", "c.HRE"} << QStringList{"A.hre", "b.hre", "c.HRE"};
    // Names compare character by character, not as numbers, so 10 comes before 2. The underscore
    // (0x5F) sorts before z (0x7A) but would come after Z (0x5A), so this row also fixes that case
    // is ignored by folding to lower case.
    QTest::newRow("digits and letters") << QStringList{"z.hre", "10.hre", "2.hre", "_x.hre"}
                                        << QStringList{"10.hre", "2.hre", "_x.hre", "z.hre"};
    // The dot (0x2E) sorts before the digit 1 (0x31), so lead.hre precedes LEAD1.hre. With case
    // respected, both names starting with a capital would come before lead.hre.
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
    QCOMPARE(found[0].toStringList(), expected);
}

void TestDiscovery::missingDirectory()
{
    QTemporaryDir tmp;
    // By path, a directory that is not there gives three empty lists and no error; a caller who
    // must tell missing from empty needs the error held by listingOf.
    const FoundFiles found = findFiles(tmp.filePath("nowhere"), {{"*.h5e"}, {"*.h5b"}, {"*.h5s"}});
    for (const FileList &l : found)
        QVERIFY(l.isEmpty());
    fx::writeFile(tmp.filePath("file.h5e"), "x");
    // A file given as the directory lists nothing either.
    QVERIFY(findFiles(tmp.filePath("file.h5e"), {{"*"}, {}, {}})[0].isEmpty());
}

void TestDiscovery::unreadableFileIsListed()
{
    // Permission bits do not stop the superuser from reading, so the file closed below would not
    // be unreadable and the test would show nothing.
    if (::geteuid() == 0)
        QSKIP("the superuser reads every file");
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("closed.h5e"), "x");
    fx::writeFile(tmp.filePath("open.h5e"), "x");
    // Leaves the owner write permission only. Removing the file depends on the permissions of its
    // directory, so the temporary directory can still be cleaned up.
    QVERIFY(QFile::setPermissions(tmp.filePath("closed.h5e"), QFileDevice::WriteOwner));
    // Listed, so that the Run reports it cannot be read instead of passing over it.
    QCOMPARE(findFiles(tmp.path(), {{"*.h5e"}, {}, {}})[0].toStringList(), (QStringList{"closed.h5e", "open.h5e"}));
}

void TestDiscovery::temporaryNamesMatchNoPattern()
{
    QTemporaryDir tmp;
    // The file to be linked lives in a second directory, so that tmp holds hidden links and
    // nothing else when its entries are counted.
    QTemporaryDir names;
    QList<QStringList> all;
    const QString file = names.filePath(QStringLiteral("Lead.h5e"));
    fx::writeFile(file, "data");
    for (DeviceVariant v : {DeviceVariant::Hd500, DeviceVariant::Hd500X, DeviceVariant::Desktop, DeviceVariant::Pro,
                            DeviceVariant::ProX, DeviceVariant::Hd300, DeviceVariant::Hd400}) {
        // One link is made for each filter list of each variant, and every list is kept to be
        // tried against all the links at the end.
        for (const QStringList &f : filterList(v)) {
            all << f;
            // The hidden names a Run gives files on their way into place.
            const Result<QString> hidden = fs::hiddenLink(file, tmp.path());
            QVERIFY2(hidden, qPrintable(hidden ? QString() : hidden.error().reason));
            QVERIFY(fs::isTemporaryName(QFileInfo(*hidden).fileName()));
        }
    }
    // Each call must have left an entry of its own. If two calls had ended up with one name, the
    // count would fall short of the number of filter lists.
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
    // A blocking open of a FIFO for reading waits until a writer opens the other end, and here
    // none does. The bound is wide so that a slow machine does not fail the test.
    QVERIFY(t.elapsed() < 5000);
    QVERIFY(!pipe);
    QCOMPARE(pipe.error().reason, QStringLiteral("is not a regular file"));
    const Result<fs::FileContents> link = fs::readRegularFile(tmp.filePath("link.h5e"));
    QVERIFY(!link);
    QVERIFY(link.error().reason.contains("symbolic link"));
    // For a directory and a missing file only the refusal is fixed, not the wording of the reason.
    QVERIFY(!fs::readRegularFile(tmp.filePath("dir.h5e")).ok());
    QVERIFY(!fs::readRegularFile(tmp.filePath("missing.h5e")).ok());
}

void TestDiscovery::namesAsBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Latin-1 byte") << QByteArray("Caf\xe9.h5e");
    QTest::newRow("lone continuation byte") << QByteArray("x\x80y.h5e");
    // 0xE2 announces a sequence of three bytes, but the dot follows after two.
    QTest::newRow("truncated sequence") << QByteArray("ab\xe2\x82.h5e");
    // 0xC0 0xAF is a two-byte spelling of the slash, which UTF-8 forbids. It must stay two odd
    // bytes and never turn into a path separator.
    QTest::newRow("overlong form") << QByteArray("\xc0\xafs.h5e");
    QTest::newRow("valid UTF-8") << QByteArray("Caf\xc3\xa9.h5e");
    // The name holds a real backslash and the digits 351, the same text that displays the byte
    // 0xE9. The two must not be confused.
    QTest::newRow("backslash") << QByteArray("a\\351.h5e");
    // 0xFF occurs nowhere in UTF-8; the capital extension shows that patterns ignore case beside
    // such a byte too.
    QTest::newRow("extension in capitals") << QByteArray("\xff.H5E");
}

void TestDiscovery::namesAsBytes()
{
    QFETCH(QByteArray, name);
    RawDir d;
    QVERIFY(d.put(name));
    QVERIFY(d.put("Lead.h5e"));
    QVERIFY(d.put(name + ".bak"));       // not the extension
    QVERIFY(d.put("." + name));          // hidden
    // Every row ends in an extension of four bytes, so dropping four leaves the bare name:
    // Caf\xe9.h5e gives Caf\xe9.h5b.
    QVERIFY(d.put(name.chopped(4) + ".h5b")); // another kind
    const FoundFiles found = findFiles(d.path(), {{"*.h5e"}, {"*.h5b"}, {}});
    // The row's name and Lead.h5e. Which comes first depends on the row, so the lookup below takes
    // the entry that is not Lead.h5e.
    QCOMPARE(found[0].size(), 2);
    QCOMPARE(found[1].size(), 1);
    // The listed name is the name's own bytes: it opens the file.
    const QString listedName = found[0].at(found[0].at(0) == QLatin1String("Lead.h5e") ? 1 : 0).toString();
    QCOMPARE(encodeFileName(listedName), name);
    const QString listed = d.path() + QLatin1Char('/') + listedName;
    QVERIFY(fs::readRegularFile(listed));
    QCOMPARE(fs::pathKind(listed), fs::PathKind::Regular);
}

void TestDiscovery::codecRoundTrips_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("display");
    // A byte outside valid UTF-8 decodes to the code unit 0xDC00 plus the byte, and is written as
    // a backslash with three octal digits: 0xE9 becomes 0xDCE9 and \351. The displayed and stored
    // forms differ only in the row with control characters.
    QTest::addColumn<QString>("stored");
    QTest::newRow("ASCII") << QByteArray("Lead.h5e") << QStringLiteral("Lead.h5e") << QStringLiteral("Lead.h5e")
                           << QStringLiteral("Lead.h5e");
    // The last character, U+1F3B8, becomes the surrogate pair D83C DFB8. Its low half lies outside
    // 0xDC80 to 0xDCFF, so it cannot be taken for an escaped byte.
    QTest::newRow("valid two, three and four bytes")
        << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8") << QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8")
        << QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8") << QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8");
    QTest::newRow("Latin-1 byte") << QByteArray("Caf\xe9") << QStringLiteral("Caf") + units({0xDCE9})
                                  << QStringLiteral("Caf\\351") << QStringLiteral("Caf\\351");
    QTest::newRow("lone continuation byte") << QByteArray("\x80") << units({0xDC80}) << QStringLiteral("\\200")
                                            << QStringLiteral("\\200");
    // Each byte of the unfinished sequence is escaped by itself, and the ASCII letter after it is
    // kept.
    QTest::newRow("truncated sequence, then ASCII")
        << QByteArray("\xe2\x82x") << units({0xDCE2, 0xDC82, u'x'}) << QStringLiteral("\\342\\202x")
        << QStringLiteral("\\342\\202x");
    QTest::newRow("truncated at the end") << QByteArray("\xf0\x9f\x8e") << units({0xDCF0, 0xDC9F, 0xDC8E})
                                          << QStringLiteral("\\360\\237\\216") << QStringLiteral("\\360\\237\\216");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << units({0xDCC0, 0xDCAF}) << QStringLiteral("\\300\\257")
                                    << QStringLiteral("\\300\\257");
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << units({0xDCE0, 0xDC80, 0xDCAF})
                                          << QStringLiteral("\\340\\200\\257") << QStringLiteral("\\340\\200\\257");
    // These three bytes would spell U+DCE9, the very unit that stands for the single byte 0xE9.
    // Were they accepted as that, two different names would decode alike and encoding could not
    // tell them apart, so each byte is escaped instead.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << units({0xDCED, 0xDCB3, 0xDCA9})
                                       << QStringLiteral("\\355\\263\\251") << QStringLiteral("\\355\\263\\251");
    // Would be U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})
                                     << QStringLiteral("\\364\\220\\200\\200")
                                     << QStringLiteral("\\364\\220\\200\\200");
    // 0xC3 cannot continue the sequence begun by 0xE2, so only 0xE2 is escaped and decoding starts
    // again at 0xC3 0xA9, a valid character.
    QTest::newRow("bad byte before a valid sequence")
        << QByteArray("\xe2\xc3\xa9") << QStringLiteral("%1\u00e9").arg(QChar(0xDCE2)) << QStringLiteral("\\342\u00e9")
        << QStringLiteral("\\342\u00e9");
    // A real backslash is doubled in both written forms, which keeps it apart from the one that
    // begins an octal escape.
    QTest::newRow("backslashes") << QByteArray("a\\351\\\\") << QStringLiteral("a\\351\\\\")
                                 << QStringLiteral("a\\\\351\\\\\\\\") << QStringLiteral("a\\\\351\\\\\\\\");
    // Display escapes control characters, so a newline becomes \012 and cannot break a line of
    // output; the stored form keeps them as they are.
    QTest::newRow("control characters") << QByteArray("a\nb\x1b\x7f") << QStringLiteral("a\nb\x1b\x7f")
                                        << QStringLiteral("a\\012b\\033\\177") << QStringLiteral("a\nb\x1b\x7f");
}

void TestDiscovery::codecRoundTrips()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    QFETCH(QString, display);
    QFETCH(QString, stored);
    QCOMPARE(decodeFileName(bytes), decoded);
    QCOMPARE(encodeFileName(decoded), bytes);
    QCOMPARE(displayName(decoded), display);
    QCOMPARE(storedName(decoded), stored);
    QCOMPARE(nameFromStored(stored), std::optional<QString>(decoded));
    // The reader of stored names takes the displayed form as well, since it accepts an octal
    // escape for a control character too.
    QCOMPARE(nameFromStored(display), std::optional<QString>(decoded));
    // The window's look is QFile::decodeName's: one U+FFFD for each byte it cannot show.
    QString shown = decoded;
    for (QChar &c : shown) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            c = QChar(0xFFFD);
    }
    QCOMPARE(shownName(decoded), shown);
}

void TestDiscovery::everyByteAndPairRoundTrips()
{
    // Starts at 0x80 because lower bytes are ASCII. None of these bytes is valid UTF-8 when it
    // stands alone, so each must take the escaped form.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const QByteArray one(1, char(b));
        const QString decoded = decodeFileName(one);
        QCOMPARE(decoded, QString(QChar(char16_t(0xDC00 + b))));
        QCOMPARE(encodeFileName(decoded), one);
        QCOMPARE(displayName(decoded), QStringLiteral("\\%1").arg(b, 3, 8, QLatin1Char('0')));
        QCOMPARE(nameFromStored(storedName(decoded)), std::optional<QString>(decoded));
    }
    // Every two-byte string: valid UTF-8 decodes as Qt decodes it, everything comes back as it was.
    for (int hi = 0; hi < 256; ++hi) {
        for (int lo = 0; lo < 256; ++lo) {
            const QByteArray two{char(hi), char(lo)};
            if (two.contains('\0'))
                continue; // a name holds no NUL
            const QString decoded = decodeFileName(two);
            // True only for valid UTF-8: fromUtf8 puts U+FFFD in place of bad input, which encodes
            // to three other bytes and so cannot equal the two given.
            if (QString::fromUtf8(two).toUtf8() == two)
                QCOMPARE(decoded, QString::fromUtf8(two));
            if (encodeFileName(decoded) != two || nameFromStored(storedName(decoded)) != decoded ||
                nameFromStored(displayName(decoded)) != decoded)
                QFAIL(qPrintable(QStringLiteral("%1 %2").arg(hi, 2, 16).arg(lo, 2, 16)));
        }
    }
}

void TestDiscovery::storedFormRejectsWhatItNeverWrites_data()
{
    QTest::addColumn<QString>("stored");
    // A backslash must be followed by another backslash or by three octal digits. Anything else
    // makes the whole name unreadable: the result is nullopt, not the part before the fault.
    QTest::newRow("lone backslash at the end") << QStringLiteral("a\\");
    QTest::newRow("unknown escape") << QStringLiteral("a\\x41");
    QTest::newRow("two digits") << QStringLiteral("a\\35");
    // Octal 400 is 256, one more than a byte can hold.
    QTest::newRow("above 377") << QStringLiteral("\\400");
    QTest::newRow("not octal") << QStringLiteral("\\389");
}

void TestDiscovery::storedFormRejectsWhatItNeverWrites()
{
    QFETCH(QString, stored);
    QCOMPARE(nameFromStored(stored), std::nullopt);
}

void TestDiscovery::oneListingFilteredManyTimes()
{
    RawDir d;
    for (const QByteArray &name : {QByteArray("b\xe9.5xe"), QByteArray("A.h5e"), QByteArray("c.5XB"), QByteArray("sub")})
        QVERIFY(d.put(name));
    QCOMPARE(::unlink((d.bytes() + "/sub").constData()), 0);
    // A directory with a matching name, as in the first test, but here its type must already be
    // recorded in the listing that is filtered later.
    QCOMPARE(::mkdir((d.bytes() + "/sub.h5e").constData(), 0755), 0);
    // A relative target is resolved from the link's own directory, so this link does lead to a
    // regular file and must be left out for being a link.
    QCOMPARE(::symlink("A.h5e", (d.bytes() + "/link.h5e").constData()), 0);
    const DirectoryListing listing = listingOf(d.path());
    QVERIFY(!listing.error);
    // Taken once: files added afterwards are not in it.
    QVERIFY(d.put("late.h5e"));
    const QList<QStringList> hd500{{"*.h5e"}, {"*.h5b"}, {"*.h5s"}};
    const QList<QStringList> hd500x{{"*.5xe"}, {"*.5xb"}, {"*.5xs"}};
    QCOMPARE(findFiles(listing, hd500)[0].toStringList(), QStringList{"A.h5e"});
    const FoundFiles x = findFiles(listing, hd500x);
    QCOMPARE(x[0].toStringList(), QStringList{QStringLiteral("b") + QChar(0xDCE9) + ".5xe"});
    QCOMPARE(x[1].toStringList(), QStringList{"c.5XB"});
    // Given the path, findFiles reads the directory again and so sees the file added after the
    // listing was taken.
    QCOMPARE(findFiles(d.path(), hd500)[0].toStringList(), (QStringList{"A.h5e", "late.h5e"}));

    const DirectoryListing missing = listingOf(d.path() + "/nowhere");
    // The listing keeps the system's error code, which tells a missing directory from an empty
    // one.
    QVERIFY(missing.error);
    QCOMPARE(missing.error->code, ENOENT);
}

void TestDiscovery::manyFilesFoundInListingOrder()
{
    // More files of a kind than a piece of the found list holds, among files of other kinds.
    DirectoryListing listing;
    // No such directory is needed: filtering a listing has to work from the names and types it
    // holds, without going to disk.
    listing.directory = QStringLiteral("/somewhere");
    QStringList expected;
    for (int i = 0; i < 3 * int(FileList::kPieceNames); ++i) {
        const QChar last = i % 7 == 0 ? QChar(0x00E9) : QChar(u'x');
        // Five digits with leading zeros make the order by name equal the order by number, Tone
        // 00009x before Tone 00010x, so expected can be filled in loop order.
        const QString name = QStringLiteral("Tone %1%2").arg(i, 5, 10, QLatin1Char('0')).arg(last);
        // .hre fits none of the filters used below, so its entries must be passed over between
        // matching ones.
        for (const QString &ext : {QStringLiteral(".h5e"), QStringLiteral(".h5b"), QStringLiteral(".hre")}) {
            listing.names << name + ext;
            // names and types run in parallel, entry for entry, so each name added needs its type
            // added too.
            listing.types.push_back(DT_REG);
        }
        expected << name + QStringLiteral(".h5e");
    }
    // For one number the loop adds .h5e before .h5b, which is not name order, so the listing is
    // sorted before it is searched.
    sortListing(listing);
    const FoundFiles found = findFiles(listing, {{"*.h5e"}, {"*.h5b"}, {"*.h5s"}});
    QCOMPARE(found[0].size(), expected.size());
    QCOMPARE(found[0].toStringList(), expected);
    QCOMPARE(found[1].size(), expected.size());
    QVERIFY(found[2].isEmpty());
}

// Provides a main with a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDiscovery)
#include "tst_discovery.moc"
