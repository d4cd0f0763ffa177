// SPDX-License-Identifier: GPL-3.0-or-later
// Names that are not valid UTF-8, on the command line end to end: created with raw bytes, given
// as raw argv bytes, each is found, converted or edited under its own bytes (the new name is the
// same bytes and the new extension), backed up, and shown escaped ("\351") in text and JSON.

#include "fixtures.h"
#include "rawDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the command line on files whose names are raw bytes and checks both what lies on disk and
// what is printed. Files are made, read and listed through POSIX calls on QByteArray paths,
// because a name that passed through QString could lose the bytes under test. Most tests take
// their names from one shared table that pairs the bytes of a name with its printed form: the
// bytes are used for paths on disk, the printed form for text and JSON. Each test works in its own
// temporary directory, and the steps in it build on each other, as when undo takes back the
// conversion before it.
extern char **environ;

namespace {

using enum pm::FileKind;

// What a finished process left behind. The code stays -1, with both outputs empty, when the
// program could not be started or did not end by exiting, so comparing the code with an expected
// status fails then too.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The whole content of a file, or nothing when it cannot be opened. A missing file and an empty
// one look alike here, so tests that care about the difference also call exists().
QByteArray slurp(const QByteArray &path)
{
    QByteArray all;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return all;
    char buffer[65536];
    // read() may return fewer bytes than asked for, so the loop goes on until it gives 0 at the
    // end of the file or -1 on an error.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, qsizetype(n));
    ::close(fd);
    return all;
}

// The command line started with `args` as they are, byte for byte (QProcess would encode them
// from QString, which cannot hold such names), in `workingDirectory` when one is given.
Run cli(const QList<QByteArray> &args, const QByteArray &workingDirectory = {})
{
    // The outputs go to a directory of their own, so they never show up among the files under
    // test. It is removed on return, so both files must be read before that.
    QTemporaryDir outputs;
    const QByteArray outPath = QFile::encodeName(outputs.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(outputs.filePath(QStringLiteral("err")));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files and not pipes: the child can write as much as it likes while waitpid() blocks, where a
    // full pipe would leave both waiting for each other.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Changes the directory in the child only; the test process keeps its own.
    if (!workingDirectory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.constData());
    // posix_spawn() wants pointers to writable characters, so the program's path and the arguments
    // are copied into arrays this function owns.
    QByteArray program(PATCHMORPH_CLI_PATH);
    std::vector<char *> argv{program.data()};
    // The pointers in argv lead into these copies, which must live and stay unchanged until the
    // process has been started.
    QList<QByteArray> copies = args;
    for (QByteArray &a : copies)
        argv.push_back(a.data());
    // The list must end with a null pointer; that is how the called program finds its end.
    argv.push_back(nullptr);
    Run r;
    pid_t pid = 0;
    // The path is used as it is, without a search through PATH. Failure is told by the return
    // value and not by errno.
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int status = 0;
    // A program ended by a signal has no exit status, so it is left at -1 and not mistaken for an
    // ordinary failure.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return r;
    r.code = WEXITSTATUS(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

// Creates a new file and fails if the name is taken, so no test writes over a file by mistake. The
// checks return only from this function: after a failure the calling test is marked as failed but
// goes on.
void writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    QCOMPARE(::close(fd), 0);
}

// lstat() does not follow links, so a link whose target is gone still counts as present.
bool exists(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// Every name directly in the directory, as bytes, sorted bytewise.
QList<QByteArray> namesIn(const QByteArray &directory)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(directory.constData());
    // A directory that cannot be opened gives an empty list, which fails any comparison that
    // expects names.
    if (!dir)
        return names;
    while (const dirent *e = ::readdir(dir)) {
        // Copied at once, because the next readdir() may overwrite the entry.
        const QByteArray name(e->d_name);
        // Other names that begin with a dot are kept, so the journal's .patchmorph is listed too.
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

using fx::RawDir;

// Output that is not a JSON object gives an empty one, and the lookups that follow find nothing.
QJsonObject json(const Run &r)
{
    return QJsonDocument::fromJson(r.out).object();
}

// A value that is not an array gives an empty list.
QStringList strings(const QJsonValue &v)
{
    QStringList s;
    for (const QJsonValue &e : v.toArray())
        s << e.toString();
    return s;
}

} // namespace

// Three of the tests run once for each name in addNames(); their _data slots only forward to it,
// since Qt Test looks for a data function named after each test. The other two make their own
// names.
class TestFileNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertKeepsTheBytes_data() { addNames(); }
    void convertKeepsTheBytes();
    void editKeepsTheNameAndNumbersBackups_data() { addNames(); }
    void editKeepsTheNameAndNumbersBackups();
    void infoShowsTheFile_data() { addNames(); }
    void infoShowsTheFile();
    void directoryNamedWithoutUtf8();
    void extensionsComparedOnBytes();

private:
    // Not a slot, so Qt Test does not run it as a test.
    static void addNames();
};

void TestFileNames::addNames()
{
    // The stem of a name as bytes, and how the command line shows it.
    QTest::addColumn<QByteArray>("stem");
    QTest::addColumn<QString>("shown");
    // The escape is the byte in three octal digits: 0xE9 is 233, or 3 * 64 + 5 * 8 + 1, hence
    // \351.
    QTest::newRow("Latin-1 byte") << QByteArray("Caf\xe9") << QStringLiteral("Caf\\351");
    QTest::newRow("lone continuation byte") << QByteArray("x\x80y") << QStringLiteral("x\\200y");
    // 0xE2 announces three bytes, but only one follows it, so both are escaped one by one.
    QTest::newRow("truncated sequence") << QByteArray("ab\xe2\x82") << QStringLiteral("ab\\342\\202");
    // These two bytes are a slash in a longer form than UTF-8 allows. A lenient decoder would turn
    // them into a path separator. The letter after them must not be a hex digit, or the C++ escape
    // would take it in.
    QTest::newRow("overlong form") << QByteArray("\xc0\xafs") << QStringLiteral("\\300\\257s");
    // The three bytes encode U+D800, a surrogate, which is not allowed in UTF-8 although the
    // pattern of the bytes is right.
    QTest::newRow("encoded surrogate") << QByteArray("s\xed\xa0\x80") << QStringLiteral("s\\355\\240\\200");
    QTest::newRow("valid UTF-8") << QByteArray("Caf\xc3\xa9") << QString::fromUtf8("Caf\xc3\xa9");
    // A backslash in a name is doubled. Otherwise this name, which really contains the characters
    // \351, would print like one with the byte 0xE9.
    QTest::newRow("backslash") << QByteArray("a\\351") << QStringLiteral("a\\\\351");
    // Valid UTF-8, but escaped all the same, so a name cannot break a line of the output in two.
    QTest::newRow("line break") << QByteArray("two\nlines") << QStringLiteral("two\\012lines");
}

// Takes one name through a dry run, a conversion and an undo. The file with a plain name beside it
// shows that both kinds are handled in the same Run.
void TestFileNames::convertKeepsTheBytes()
{
    QFETCH(QByteArray, stem);
    QFETCH(QString, shown);
    RawDir tmp;
    const QByteArray dir = tmp.bytes();
    const QByteArray original = fx::familyFile(Preset, fx::H5, 7);
    writeRaw(dir + '/' + stem + ".h5e", original);
    writeRaw(dir + "/Plain.h5e", fx::familyFile(Preset, fx::H5, 8));

    const Run dry = cli({"convert", dir, "--to", "500X", "--dry-run"});
    QCOMPARE(dry.code, 0);
    QVERIFY2(dry.out.contains((tmp.path() + QLatin1Char('/') + shown + QStringLiteral(".h5e: ")).toUtf8()),
             dry.out.constData());
    // The dry run has named the file but must leave it in place for the conversion that follows.
    QVERIFY(exists(dir + '/' + stem + ".h5e"));

    const Run r = cli({"convert", dir, "--to", "500X", "--json"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    // Converted under its own bytes, the old name backed up with the original bytes.
    QVERIFY(!exists(dir + '/' + stem + ".h5e"));
    const QByteArray converted = slurp(dir + '/' + stem + ".5xe");
    QVERIFY(fx::hasIdentity(converted, Preset, fx::X5));
    QCOMPARE(slurp(dir + "/backup/" + stem + ".h5e"), original);
    QList<QByteArray> expected{".patchmorph", "Plain.5xe", "backup", stem + ".5xe"};
    // Sorted here because the place of the stem depends on the row: a name starting with 'a' comes
    // before "backup", one starting with 0xC0 after it.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(namesIn(dir), expected);

    const QJsonObject o = json(r);
    QCOMPARE(o.value("converted").toInt(), 2);
    const QString shownPath = tmp.path() + QLatin1Char('/') + shown;
    QVERIFY2(strings(o.value("written")).contains(shownPath + QStringLiteral(".5xe")), r.out.constData());
    QVERIFY(strings(o.value("backedUp")).contains(tmp.path() + QStringLiteral("/backup/") + shown + ".h5e"));
    bool renamed = false;
    // Old and new name must stand in the same entry; finding each somewhere in the list would not
    // show that they belong together.
    for (const QJsonValue &v : o.value("renamed").toArray())
        renamed = renamed || (v["from"].toString() == shownPath + ".h5e" && v["to"].toString() == shownPath + ".5xe");
    QVERIFY(renamed);

    // The journal keeps the name's bytes: undo puts the file back under them.
    const Run undo = cli({"undo", dir});
    QVERIFY2(undo.code == 0, undo.err.constData());
    QCOMPARE(slurp(dir + '/' + stem + ".h5e"), original);
    QVERIFY(!exists(dir + '/' + stem + ".5xe"));
}

// The new backup takes the plain name, and the copy that had it moves to a number. With ~1~
// already taken, the older copy must become ~2~, and the oldest must not be overwritten.
void TestFileNames::editKeepsTheNameAndNumbersBackups()
{
    QFETCH(QByteArray, stem);
    QFETCH(QString, shown);
    RawDir tmp;
    const QByteArray dir = tmp.bytes();
    const QByteArray name = stem + ".5xe";
    const QByteArray original = fx::familyFile(Preset, fx::X5, 9);
    writeRaw(dir + '/' + name, original);
    // Older copies of the same name: the newest is numbered above the highest number found.
    QCOMPARE(::mkdir((dir + "/backup").constData(), 0755), 0);
    writeRaw(dir + "/backup/" + name, "older copy");
    writeRaw(dir + "/backup/" + name + ".~1~", "oldest copy");

    const Run r = cli({"edit", dir, "--model", "500X", "--amp1", "flip top"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QByteArray edited = slurp(dir + '/' + name);
    QCOMPARE(edited.size(), original.size());
    QVERIFY(edited != original);
    QCOMPARE(slurp(dir + "/backup/" + name), original);
    QCOMPARE(slurp(dir + "/backup/" + name + ".~2~"), QByteArray("older copy"));
    QCOMPARE(slurp(dir + "/backup/" + name + ".~1~"), QByteArray("oldest copy"));
    // Exactly these three, so no further copy was made under a differently encoded name.
    QCOMPARE(namesIn(dir + "/backup").size(), 3);

    // A file the Run cannot read is reported under its shown name.
    if (::geteuid() != 0) {
        // Mode 0200 lets the owner write but not read. Root can read regardless of the mode, so
        // the step is left out when running as root.
        QCOMPARE(::chmod((dir + '/' + name).constData(), 0200), 0);
        const Run failed = cli({"edit", dir, "--model", "500X", "--amp1", "flip top"});
        QCOMPARE(failed.code, 1);
        const QString line = tmp.path() + QLatin1Char('/') + shown + QStringLiteral(".5xe: cannot be read: ");
        QVERIFY2(QString::fromUtf8(failed.err).startsWith(line), failed.err.constData());
    }
}

void TestFileNames::infoShowsTheFile()
{
    QFETCH(QByteArray, stem);
    QFETCH(QString, shown);
    RawDir tmp;
    const QByteArray dir = tmp.bytes();
    writeRaw(dir + '/' + stem + ".5xe", fx::familyFile(Preset, fx::X5, 3));
    writeRaw(dir + "/Other.h5e", fx::familyFile(Preset, fx::H5, 4));

    const Run one = cli({"info", dir + '/' + stem + ".5xe"});
    QCOMPARE(one.code, 0);
    const QString head = tmp.path() + QLatin1Char('/') + shown + QStringLiteral(".5xe\n  kind: preset");
    QVERIFY2(QString::fromUtf8(one.out).startsWith(head), one.out.constData());
    // Named relative to the working directory: the same absolute path, its bytes escaped alike.
    const Run relative = cli({"info", stem + ".5xe"}, dir);
    QCOMPARE(relative.code, 0);
    QVERIFY2(QString::fromUtf8(relative.out).startsWith(head), relative.out.constData());
    const Run relativeJson = cli({"info", "--json", stem + ".5xe"}, dir);
    // The single path is wrapped in an array so that strings() can unpack it. If the list of files
    // is empty, at(0) is undefined and the comparison fails.
    QCOMPARE(strings(QJsonArray{json(relativeJson).value("files").toArray().at(0)["path"]}),
             QStringList{tmp.path() + QLatin1Char('/') + shown + ".5xe"});

    const Run all = cli({"info", "--json", dir});
    QCOMPARE(all.code, 0);
    QStringList paths;
    for (const QJsonValue &f : json(all).value("files").toArray())
        paths << f["path"].toString();
    QVERIFY2(paths.contains(tmp.path() + QLatin1Char('/') + shown + ".5xe"), all.out.constData());
    // Both files and nothing else, so the name is not listed a second time in another form.
    QCOMPARE(paths.size(), 2);

    const Run missing = cli({"info", dir + '/' + stem + ".h5e"});
    // A file that is missing gives status 1 here, while convert below answers a missing directory
    // with 2.
    QCOMPARE(missing.code, 1);
    QVERIFY2(QString::fromUtf8(missing.err).contains(shown + QStringLiteral(".h5e: no such file or directory")),
             missing.err.constData());
    const Run missingJson = cli({"info", "--json", stem + ".h5e"}, dir);
    QCOMPARE(missingJson.code, 1);
    // The missing file still has an entry in the JSON, with its absolute path escaped in the same
    // way.
    QCOMPARE(strings(QJsonArray{json(missingJson).value("files").toArray().at(0)["path"]}),
             QStringList{tmp.path() + QLatin1Char('/') + shown + ".h5e"});
}

void TestFileNames::directoryNamedWithoutUtf8()
{
    RawDir tmp;
    // The byte 0xFF occurs nowhere in UTF-8, so no decoding can carry this directory's name
    // unchanged. It is printed as \377.
    const QByteArray dir = tmp.bytes() + "/Sets \xff";
    QCOMPARE(::mkdir(dir.constData(), 0755), 0);
    const QByteArray original = fx::familyFile(Preset, fx::H5, 11);
    writeRaw(dir + "/Lead.h5e", original);

    const Run r = cli({"convert", dir, "--to", "500X", "--json"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    QVERIFY(fx::hasIdentity(slurp(dir + "/Lead.5xe"), Preset, fx::X5));
    QCOMPARE(slurp(dir + "/backup/Lead.h5e"), original);
    QCOMPARE(strings(json(r).value("written")), QStringList{tmp.path() + QStringLiteral("/Sets \\377/Lead.5xe")});
    // Nothing was made in a directory of the lossily decoded name.
    QCOMPARE(namesIn(tmp.bytes()), QList<QByteArray>{"Sets \xff"});
    // Its journal is found there: the history lists the Run, and undo takes it back.
    const Run history = cli({"history", dir, "--json"});
    QCOMPARE(history.code, 0);
    QCOMPARE(json(history).value("runs").toArray().size(), 1);
    const Run undo = cli({"undo", dir});
    QVERIFY2(undo.code == 0, undo.err.constData());
    QCOMPARE(slurp(dir + "/Lead.h5e"), original);

    const Run missing = cli({"convert", dir + "/nowhere \xfe", "--to", "500X"});
    QCOMPARE(missing.code, 2);
    QVERIFY2(QString::fromUtf8(missing.err).contains(QStringLiteral("nowhere \\376: no such directory")),
             missing.err.constData());
}

// Of three similar names only the first may be converted, and the other two must still be there
// afterwards.
void TestFileNames::extensionsComparedOnBytes()
{
    // The extension is compared on the last bytes of the name, letters without regard to case;
    // a hidden name and one with a byte after the extension are not the model's files.
    RawDir tmp;
    const QByteArray dir = tmp.bytes();
    writeRaw(dir + "/Caf\xe9.H5E", fx::familyFile(Preset, fx::H5, 1));
    writeRaw(dir + "/Caf\xe9.h5e\xe9", fx::familyFile(Preset, fx::H5, 2));
    writeRaw(dir + "/.Caf\xe9.h5e", fx::familyFile(Preset, fx::H5, 3));
    const Run r = cli({"convert", dir, "--to", "500X", "--json"});
    QCOMPARE(r.code, 0);
    QCOMPARE(json(r).value("converted").toInt(), 1);
    // The extension was written in capitals, but the new one is in small letters.
    QCOMPARE(strings(json(r).value("written")), QStringList{tmp.path() + QStringLiteral("/Caf\\351.5xe")});
    QVERIFY(exists(dir + "/Caf\xe9.h5e\xe9"));
    QVERIFY(exists(dir + "/.Caf\xe9.h5e"));
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_fileNames.moc"
