// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli convert, edit and info on files that are not what their names say: wrong lengths,
// random bytes, identification bytes of no model; on awkward names; and on entries named like a
// preset that are no regular file (a directory, a FIFO, links). Nothing may hang, crash, grow or
// cut a file, and whatever is not changed is reported.
//
// Links are not followed: discovery lists regular files only, so a link named like a preset is not
// selected, not counted, and neither the link nor the file it points to is changed (a link to a
// file of the directory leaves that file to be handled under its own name).

#include "reliability_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rel;

Q_DECLARE_METATYPE(pm::FileKind)

namespace {

constexpr qsizetype kInZ = 3578;
constexpr std::uint8_t kInZ35M = 8;

// The HD 500 identification written by a conversion on its tab (39, 2, 1, 48 in records; 2, 1,
// 48, 39 in headers; 2, 33 at 12, 13 of a preset), within the first `size` bytes only.
QByteArray stampedForHd500(QByteArray b, FileKind k)
{
    const auto put = [&](qsizetype pos, std::uint8_t v) {
        if (pos < b.size() && pos < sizeOf(k))
            b[pos] = char(v);
    };
    for (qsizetype h : fx::headerStarts(k)) {
        put(h + 11, 2);
        put(h + 12, 1);
        put(h + 13, 48);
        put(h + 23, 39);
    }
    for (qsizetype r : recordStarts(k)) {
        put(r + 11, 39);
        put(r + 19, 2);
        put(r + 20, 1);
        put(r + 21, 48);
    }
    if (k == FileKind::Preset) {
        put(12, 2);
        put(13, 33);
    }
    return b;
}

QString kindWord(FileKind k)
{
    return k == FileKind::Preset ? QStringLiteral("preset") : k == FileKind::Bundle ? QStringLiteral("bundle") : QStringLiteral("setlist");
}

bool reports(const ChildResult &r, const QString &path, const QString &part)
{
    for (const QString &line : r.err.split(QLatin1Char('\n'))) {
        if (line.startsWith(path + QStringLiteral(": ")) && line.contains(part))
            return true;
    }
    return false;
}

QString ok(const ChildResult &r)
{
    return QStringLiteral("exit %1 signal %2 timed out %3\n%4").arg(r.exitCode).arg(r.signal).arg(r.timedOut).arg(r.err.left(3000));
}

} // namespace

class TstBadInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lengths_data();
    void lengths();
    void sparseGiantsAreNotRead();
    void contentOfNoModel_data();
    void contentOfNoModel();
    void awkwardNames_data();
    void awkwardNames();
    void entriesThatAreNoRegularFile();
    void hardLinkedNames();
};

// Files of length 0, 1, size - 1, size + 1 and three times the size, beside one of the right size:
// the short ones are reported and left as they are, the longer ones reported by their size and left
// as they are too, and info shows each without failing on the longer ones.
void TstBadInput::lengths_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("convert");
    for (FileKind k : pm::kAllKinds) {
        QTest::addRow("convert %s", qPrintable(kindWord(k))) << k << true;
        QTest::addRow("edit %s", qPrintable(kindWord(k))) << k << false;
    }
}

void TstBadInput::lengths()
{
    QFETCH(FileKind, kind);
    QFETCH(bool, convert);
    QTemporaryDir tmp;
    const DeviceVariant model = convert ? X5 : H5;
    const qsizetype size = sizeOf(kind);
    const QList<qsizetype> lengths{0, 1, size - 1, size, size + 1, 3 * size};
    const QByteArray full = familyFile(kind, model, 42);
    QMap<QString, QByteArray> before;
    for (qsizetype n : lengths) {
        const QString name = QStringLiteral("L%1").arg(n) + extensionOf(model, kind);
        // Longer files keep the family file at their start and something recognisable after it.
        QByteArray bytes = n <= size ? full.left(n) : full + QByteArray(n - size, '\x7e');
        writeFile(tmp.filePath(name), bytes);
        before.insert(name, bytes);
    }
    const QStringList args = convert ? QStringList{QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500"),
                                                   QStringLiteral("--no-backup")}
                                     : QStringList{QStringLiteral("edit"), tmp.path(), QStringLiteral("--model"), QStringLiteral("500"),
                                                   QStringLiteral("--inz"), QStringLiteral("3.5M"), QStringLiteral("--no-backup")};
    const ChildResult r = runCli(args);
    QVERIFY2(r.exited && r.exitCode == 1, qPrintable(ok(r)));
    // Only the file of its kind's size is handled; the others are reported.
    QVERIFY2(r.out.contains(QStringLiteral("Done: 1 file")), qPrintable(r.out));

    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const qsizetype n = it.value().size();
        const QString path = tmp.filePath(it.key());
        if (n < size) {
            QVERIFY2(reports(r, path, QStringLiteral("shorter than a %1 file (%2 of %3 bytes)").arg(kindWord(kind)).arg(n).arg(size)),
                     qPrintable(r.err));
            QCOMPARE(readFile(path), it.value());
            continue;
        }
        if (n > size) {
            QVERIFY2(reports(r, path,
                             QStringLiteral("size %1 is not a %2's %3 bytes, left unchanged")
                                 .arg(n)
                                 .arg(kindWord(kind))
                                 .arg(size)),
                     qPrintable(r.err));
            QCOMPARE(readFile(path), it.value());
            continue;
        }
        const QString donePath = convert ? tmp.filePath(QStringLiteral("L%1.h5").arg(n) + it.key().back()) : path;
        const QByteArray now = readFile(donePath);
        QCOMPARE(now.size(), n);
        if (convert) {
            QCOMPARE(now, stampedForHd500(it.value(), kind)); // same input family: identity only
            QVERIFY(!QFileInfo::exists(path));
        } else {
            for (qsizetype rec : recordStarts(kind))
                QCOMPARE(std::uint8_t(now[rec + kInZ]), kInZ35M);
        }
    }
    const ChildResult info = runCli({QStringLiteral("info"), tmp.path()});
    QVERIFY2(info.exited && info.exitCode == 1, qPrintable(ok(info))); // the short ones fail
    QVERIFY(!info.out.isEmpty());
}

// Two sparse files of a gigabyte named like presets (a few KB on disk): the edit tells them by
// their size alone, so its peak memory is that of the same edit without them, nothing of them is
// copied into backup/, and they keep their size and their few blocks.
void TstBadInput::sparseGiantsAreNotRead()
{
    constexpr qint64 kGiant = qint64(1) << 30;
    QTemporaryDir plain;
    QTemporaryDir giants;
    for (QTemporaryDir *dir : {&plain, &giants}) {
        for (int i = 0; i < 4; ++i)
            writeFile(dir->filePath(QStringLiteral("P%1.h5e").arg(i)),
                      familyFile(FileKind::Preset, H5, std::uint32_t(90 + i)));
    }
    for (const char *name : {"Giant1.h5e", "Giant2.h5e"}) {
        const QByteArray path = QFile::encodeName(giants.filePath(QLatin1String(name)));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(::pwrite(fd, "x", 1, kGiant - 1) == 1);
        ::close(fd);
    }
    const auto edit = [](const QString &dir) {
        ChildOptions o;
        o.smallSanitizerQuarantine = true;
        return runCli({QStringLiteral("edit"), dir, QStringLiteral("--model"), QStringLiteral("500"),
                       QStringLiteral("--inz"), QStringLiteral("3.5M")},
                      o);
    };
    const ChildResult baseline = edit(plain.path());
    QVERIFY2(baseline.exited && baseline.exitCode == 0, qPrintable(ok(baseline)));
    const ChildResult r = edit(giants.path());
    QVERIFY2(r.exited && r.exitCode == 1, qPrintable(ok(r)));
    QVERIFY2(r.out.contains(QStringLiteral("Done: 4 files")), qPrintable(r.out));
    for (const char *name : {"Giant1.h5e", "Giant2.h5e"}) {
        const QString path = giants.filePath(QLatin1String(name));
        QVERIFY2(reports(r, path, QStringLiteral("size 1073741824 is not a preset's 4136 bytes, left unchanged")),
                 qPrintable(r.err));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(qint64(st.st_size), kGiant);
        QVERIFY2(st.st_blocks < 1024, qPrintable(QString::number(st.st_blocks))); // still sparse
        QVERIFY(!QFileInfo::exists(giants.filePath(QStringLiteral("backup/") + QLatin1String(name))));
    }
    // Reading either giant whole would add a gigabyte; the edit of the same presets is the measure.
    QVERIFY2(
        r.maxRssKb < baseline.maxRssKb + 64 * 1024,
        qPrintable(QStringLiteral("%1 KB against %2 KB without the giants").arg(r.maxRssKb).arg(baseline.maxRssKb)));
}

// Random bytes of the right size, and identification bytes of no model: the kind comes from the
// extension, so the file converts and edits like any other, and info names its model "unknown".
void TstBadInput::contentOfNoModel_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("random");
    for (FileKind k : pm::kAllKinds) {
        QTest::addRow("random %s", qPrintable(kindWord(k))) << k << true;
        QTest::addRow("%s of no model", qPrintable(kindWord(k))) << k << false;
    }
}

void TstBadInput::contentOfNoModel()
{
    QFETCH(FileKind, kind);
    QFETCH(bool, random);
    QTemporaryDir tmp;
    QByteArray bytes = random ? fx::randomBytes(sizeOf(kind), 77) : familyFile(kind, X5, 78);
    if (!random) {
        // 0xFF at every identification position (those the HD 500 stamp marks): no model has it.
        const QByteArray marks = stampedForHd500(QByteArray(sizeOf(kind), '\0'), kind);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (marks[i] != 0)
                bytes[i] = char(0xFF);
        }
    }
    const QString name = QStringLiteral("Odd") + extensionOf(X5, kind);
    writeFile(tmp.filePath(name), bytes);

    const ChildResult info = runCli({QStringLiteral("info"), QStringLiteral("--json"), tmp.filePath(name)});
    QVERIFY2(info.exited && info.exitCode == 0, qPrintable(ok(info)));
    if (!random)
        QVERIFY2(info.out.contains(QStringLiteral("\"model\": \"unknown\"")), qPrintable(info.out.left(500)));

    const ChildResult r = runCli({QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500")});
    QVERIFY2(r.exited && r.exitCode == 0, qPrintable(ok(r)));
    const QString converted = tmp.filePath(QStringLiteral("Odd.h5") + name.back());
    QCOMPARE(readFile(converted), stampedForHd500(bytes, kind));
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("backup/") + name)), bytes);

    const ChildResult e = runCli({QStringLiteral("edit"), tmp.path(), QStringLiteral("--model"), QStringLiteral("500"),
                                  QStringLiteral("--inz"), QStringLiteral("3.5M"), QStringLiteral("--amps-to-preamps")});
    QVERIFY2(e.exited && e.exitCode == 0, qPrintable(ok(e)));
    const QByteArray edited = readFile(converted);
    QCOMPARE(edited.size(), bytes.size());
    for (qsizetype rec : recordStarts(kind))
        QCOMPARE(std::uint8_t(edited[rec + kInZ]), kInZ35M);
}

// Names a user may well give: each is converted under the name the rules give it (the part
// before the last dot and the target's extension) and found again by edit.
void TstBadInput::awkwardNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("converted");
    QTest::newRow("spaces") << "My Clean Tone.5xe" << "My Clean Tone.h5e";
    QTest::newRow("non-ASCII letters") << "Crème Ünïcødé Ω.5xe" << "Crème Ünïcødé Ω.h5e";
    QTest::newRow("several dots") << "Lead.Solo.v2.5xe" << "Lead.Solo.v2.h5e";
    QTest::newRow("leading dash") << "-rf.5xe" << "-rf.h5e";
    QTest::newRow("leading dashes and an equals sign") << "--to=500.5xe" << "--to=500.h5e";
    QTest::newRow("upper-case extension") << "LOUD.5XE" << "LOUD.h5e";
    QTest::newRow("mixed-case extension") << "Mixed.5xB" << "Mixed.h5b";
    QTest::newRow("a newline") << "two\nlines.5xe" << "two\nlines.h5e";
    QTest::newRow("a backslash and quotes") << "back\\slash \"q\".5xs" << "back\\slash \"q\".h5s";
    QTest::newRow("two dots before the extension") << "x..5xe" << "x..h5e";
}

void TstBadInput::awkwardNames()
{
    QFETCH(QString, name);
    QFETCH(QString, converted);
    QTemporaryDir tmp;
    const QChar letter = name.back().toLower();
    const FileKind kind = letter == QLatin1Char('e') ? FileKind::Preset : letter == QLatin1Char('b') ? FileKind::Bundle : FileKind::Setlist;
    const QByteArray bytes = familyFile(kind, X5, 5);
    writeFile(tmp.filePath(name), bytes);
    writeFile(tmp.filePath(QStringLiteral(".hidden.5xe")), bytes); // hidden: never found

    const ChildResult r = runCli({QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500")});
    QVERIFY2(r.exited && r.exitCode == 0, qPrintable(ok(r)));
    QVERIFY2(r.out.endsWith(QStringLiteral("Done: 1 file patched and renamed. Backup created.\n")), qPrintable(r.out));
    QCOMPARE(readFile(tmp.filePath(converted)), stampedForHd500(bytes, kind));
    QVERIFY(!QFileInfo::exists(tmp.filePath(name)));
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("backup/") + name)), bytes);
    QCOMPARE(readFile(tmp.filePath(QStringLiteral(".hidden.5xe"))), bytes);

    const ChildResult e = runCli({QStringLiteral("edit"), tmp.path(), QStringLiteral("--model"), QStringLiteral("500"),
                                  QStringLiteral("--inz"), QStringLiteral("3.5M"), QStringLiteral("--json")});
    QVERIFY2(e.exited && e.exitCode == 0, qPrintable(ok(e)));
    QVERIFY2(e.out.contains(QStringLiteral("\"modified\": 1")), qPrintable(e.out));
    const QByteArray edited = readFile(tmp.filePath(converted));
    for (qsizetype rec : recordStarts(kind))
        QCOMPARE(std::uint8_t(edited[rec + kInZ]), kInZ35M);
}

// A sub-directory, a FIFO, a dangling link, a link to a file outside the directory and a link to a
// file inside it, each named like a preset, beside one real preset. None is selected or changed,
// nothing hangs (a FIFO opened for reading would block), and info on each path answers at once.
void TstBadInput::entriesThatAreNoRegularFile()
{
    QTemporaryDir tmp;
    QTemporaryDir outside;
    const QByteArray real = familyFile(FileKind::Preset, X5, 9);
    const QByteArray theirs = familyFile(FileKind::Preset, X5, 10);
    writeFile(tmp.filePath(QStringLiteral("Real.5xe")), real);
    writeFile(outside.filePath(QStringLiteral("Elsewhere.5xe")), theirs);
    QVERIFY(QDir().mkdir(tmp.filePath(QStringLiteral("Folder.5xe"))));
    QVERIFY(::mkfifo(QFile::encodeName(tmp.filePath(QStringLiteral("Pipe.5xe"))).constData(), 0644) == 0);
    QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Nowhere.5xe")), tmp.filePath(QStringLiteral("Dangling.5xe"))));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Elsewhere.5xe")), tmp.filePath(QStringLiteral("Outside.5xe"))));
    QVERIFY(QFile::link(tmp.filePath(QStringLiteral("Real.5xe")), tmp.filePath(QStringLiteral("Inside.5xe"))));
    // A name that is not UTF-8 is a file like any other: found, and changed under its own bytes.
    const QByteArray rawStem = QFile::encodeName(tmp.path()) + "/\xff\xfeLatin1 \xe9";
    const QByteArray rawName = rawStem + ".5xe";
    {
        const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, real.constData(), size_t(real.size())), ssize_t(real.size()));
        ::close(fd);
    }
    const QStringList odd{"Dangling.5xe", "Folder.5xe", "Inside.5xe", "Outside.5xe", "Pipe.5xe"};
    const QMap<QString, QString> oddBefore = [&] {
        QMap<QString, QString> m = fullState(tmp.path());
        m.remove(QStringLiteral("Real.5xe"));
        return m;
    }();

    for (const QString &command : {QStringLiteral("convert"), QStringLiteral("edit")}) {
        const QStringList args = command == QLatin1String("convert")
                                     ? QStringList{command, tmp.path(), QStringLiteral("--to"), QStringLiteral("500"), QStringLiteral("--no-backup")}
                                     : QStringList{command, tmp.path(), QStringLiteral("--model"), QStringLiteral("500"),
                                                   QStringLiteral("--inz"), QStringLiteral("3.5M"), QStringLiteral("--no-backup")};
        const ChildResult r = runCli(args, {}, 30000);
        QVERIFY2(r.exited && r.exitCode == 0, qPrintable(ok(r)));
        QVERIFY2(r.out.endsWith(command == QLatin1String("convert") ? QStringLiteral("Done: 2 files patched and renamed.\n")
                                                                     : QStringLiteral("Done: 2 files edited.\n")),
                 qPrintable(r.out));
    }
    QMap<QString, QString> oddAfter = fullState(tmp.path());
    oddAfter.remove(QStringLiteral("Real.h5e"));
    QCOMPARE(oddAfter, oddBefore); // every odd entry as it was, the real file converted away
    QCOMPARE(readFile(outside.filePath(QStringLiteral("Elsewhere.5xe"))), theirs);
    const QByteArray done = readFile(tmp.filePath(QStringLiteral("Real.h5e")));
    QVERIFY(::access(rawName.constData(), F_OK) != 0);
    {
        // The same bytes as Real.5xe, so the same result under the new extension.
        const int fd = ::open((rawStem + ".h5e").constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QByteArray back(done.size() + 1, '\0');
        QCOMPARE(::read(fd, back.data(), size_t(back.size())), ssize_t(done.size()));
        ::close(fd);
        QCOMPARE(back.left(done.size()), done);
    }
    QCOMPARE(done.left(kInZ), stampedForHd500(real, FileKind::Preset).left(kInZ));
    QCOMPARE(std::uint8_t(done[kInZ]), kInZ35M);

    // info is asked about each entry by name: it follows links (it only reads), lists what a
    // directory holds, and refuses the rest (the link inside now points at the converted-away name).
    const QStringList shown{"Folder.5xe", "Outside.5xe"};
    for (const QString &name : odd) {
        const ChildResult r = runCli({QStringLiteral("info"), tmp.filePath(name)}, {}, 30000);
        QVERIFY2(r.exited && !r.timedOut, qPrintable(name + QLatin1Char(' ') + ok(r)));
        QCOMPARE(r.exitCode, shown.contains(name) ? 0 : 1);
    }
    // A directory is one line a file: the two regular files, the name that is not UTF-8 escaped.
    const ChildResult all = runCli({QStringLiteral("info"), tmp.path()}, {}, 30000);
    QVERIFY2(all.exited && all.exitCode == 0, qPrintable(ok(all)));
    QVERIFY2(all.out.startsWith(tmp.filePath(QStringLiteral("Real.h5e")) + QStringLiteral(": preset of the HD 500")),
             qPrintable(all.out));
    QVERIFY2(all.out.contains(tmp.path() + QStringLiteral("/\\377\\376Latin1 \\351.h5e: preset of the HD 500")),
             qPrintable(all.out));
    QCOMPARE(all.out.count(QLatin1Char('\n')), 2);
    ::unlink((rawStem + ".h5e").constData()); // QTemporaryDir cannot remove it by its decoded name
}

// Two names of one file (hard links): each name is a file of the directory and is handled, the
// change of one name does not make the other count as changed by someone else.
void TstBadInput::hardLinkedNames()
{
    QTemporaryDir tmp;
    const QByteArray x5 = familyFile(FileKind::Setlist, X5, 31);
    const QByteArray h5 = familyFile(FileKind::Setlist, H5, 32);
    writeFile(tmp.filePath(QStringLiteral("A.5xs")), x5);
    writeFile(tmp.filePath(QStringLiteral("C.h5s")), h5);
    for (const char *pair : {"A.5xs B.5xs", "C.h5s D.h5s"}) {
        const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(' '));
        QVERIFY(::link(QFile::encodeName(tmp.filePath(names[0])).constData(),
                       QFile::encodeName(tmp.filePath(names[1])).constData()) == 0);
    }
    const ChildResult c = runCli({QStringLiteral("convert"), tmp.path(), QStringLiteral("--to"), QStringLiteral("500")});
    QVERIFY2(c.exited && c.exitCode == 0, qPrintable(ok(c)));
    for (const char *name : {"A.h5s", "B.h5s"})
        QCOMPARE(readFile(tmp.filePath(QLatin1String(name))), stampedForHd500(x5, FileKind::Setlist));
    const ChildResult e = runCli({QStringLiteral("edit"), tmp.path(), QStringLiteral("--model"), QStringLiteral("500"),
                                  QStringLiteral("--inz"), QStringLiteral("3.5M")});
    QVERIFY2(e.exited && e.exitCode == 0, qPrintable(ok(e)));
    for (const char *name : {"A.h5s", "B.h5s", "C.h5s", "D.h5s"}) {
        const QByteArray now = readFile(tmp.filePath(QLatin1String(name)));
        for (qsizetype rec : recordStarts(FileKind::Setlist))
            QCOMPARE(std::uint8_t(now[rec + kInZ]), kInZ35M);
    }
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("backup/C.h5s"))), h5);
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("backup/D.h5s"))), h5);
}

QTEST_GUILESS_MAIN(TstBadInput)
#include "tst_badInput.moc"
