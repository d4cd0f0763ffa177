// SPDX-License-Identifier: GPL-3.0-or-later
// Another program saves presets while an edit runs over them, at random moments, by rename (a new
// file put over the old one) or in place (the file truncated and written again). No save is lost:
// each file ends holding the last version saved, as it was or with the edit applied to it, and a
// save the Run did not take in is reported.
//
// PATCHMORPH_CRASH_SEED repeats a run; the long mode (PATCHMORPH_LONG=1) saves 4,000 times over
// 4,000 presets, the short one 600 times over 1,000.

#include "reliability_support.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace rel;

namespace {

constexpr qsizetype kInZ = 3578;     // guitar input impedance, record offset
constexpr std::uint8_t kInZ35M = 8;  // "3.5M", what the edit writes
constexpr qsizetype kNameField = 40; // a byte of the preset's name: what a save changes

QString nameOf(int i)
{
    return QStringLiteral("Save %1.h5e").arg(i, 5, 10, QLatin1Char('0'));
}

bool writeAllTo(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A save as an editor makes it: a new file renamed over the old one, or the old one rewritten.
bool save(const QString &path, const QByteArray &bytes, bool byRename)
{
    const QByteArray target = QFile::encodeName(path);
    if (byRename) {
        const QByteArray temporary = target + ".saving";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = writeAllTo(fd, bytes);
        ::close(fd);
        return written && ::rename(temporary.constData(), target.constData()) == 0;
    }
    const int fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAllTo(fd, bytes);
    ::close(fd);
    return written;
}

} // namespace

class TstSaveRace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savesDuringEdit_data();
    void savesDuringEdit();
};

void TstSaveRace::savesDuringEdit_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::addColumn<bool>("backup");
    QTest::newRow("saves by rename, with backups") << true << true;
    QTest::newRow("saves by rename, no backup") << true << false;
    QTest::newRow("saves in place, with backups") << false << true;
    QTest::newRow("saves in place, no backup") << false << false;
}

void TstSaveRace::savesDuringEdit()
{
    QFETCH(bool, byRename);
    QFETCH(bool, backup);
    const bool longMode = qEnvironmentVariableIntValue("PATCHMORPH_LONG") != 0;
    const int files = longMode ? 4000 : 1000;
    const int saves = longMode ? 4000 : 600;
    const std::uint32_t seed = seedFromEnvironment("PATCHMORPH_CRASH_SEED");
    QRandomGenerator random(seed);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QList<QByteArray> last; // the last version saved of each file (or the first one)
    for (int i = 0; i < files; ++i) {
        last << familyFile(FileKind::Preset, H5, std::uint32_t(i));
        last.back()[kInZ] = 0;
        writeFile(tmp.filePath(nameOf(i)), last.back());
    }
    QStringList args{QStringLiteral("edit"),    tmp.path(),
                     QStringLiteral("--model"), QStringLiteral("500"),
                     QStringLiteral("--inz"),   QStringLiteral("3.5M")};
    if (!backup)
        args << QStringLiteral("--no-backup");

    Child child;
    QVERIFY(child.start(args));
    int made = 0;
    QSet<int> saved;
    // Saves go on while the Run does, a few each millisecond, each a new version of a random file.
    while (!child.hasEnded() && made < saves) {
        const int i = int(random.bounded(quint32(files)));
        QByteArray bytes = last.at(i);
        bytes[kNameField] = char(bytes[kNameField] + 1);
        bytes[kInZ] = 0; // a save the edit has not seen holds no 3.5M
        if (save(tmp.filePath(nameOf(i)), bytes, byRename)) {
            last[i] = bytes;
            saved << i;
            ++made;
        }
        if (random.bounded(4) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(400)));
    }
    const ChildResult r = child.wait(600000);
    QVERIFY2(r.exited, qPrintable(r.err.left(1000)));
    QVERIFY2(made > 50, "the Run ended before the saves could start");

    int lost = 0;
    int keptAsSaved = 0;
    for (int i : std::as_const(saved)) {
        const QByteArray now = readFile(tmp.filePath(nameOf(i)));
        QByteArray edited = last.at(i);
        edited[kInZ] = char(kInZ35M);
        if (now == last.at(i))
            ++keptAsSaved;
        else if (now != edited)
            ++lost;
    }
    std::printf("seed %u: %d saves during the Run (%s), %d files saved, %d kept as saved, %d lost\n", seed, made,
                byRename ? "by rename" : "in place", int(saved.size()), keptAsSaved, lost);
    std::fflush(stdout);
    QCOMPARE(lost, 0);
    // A save the Run found in its way is reported with the file.
    if (r.err.contains(QLatin1String("changed by another program")))
        QVERIFY(r.exitCode == 1);
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.pm-")).size(), 0);
}

QTEST_GUILESS_MAIN(TstSaveRace)
#include "tst_saveRace.moc"
