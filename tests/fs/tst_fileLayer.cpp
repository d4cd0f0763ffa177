// SPDX-License-Identifier: GPL-3.0-or-later
// The platform calls and the file layer on them: failed calls described by their errno, owned
// descriptors closed once, and staged files that leave nothing behind unless put in place.

#include "fixtures.h"
#include "fs/fileAccess.h"
#include "fs/platform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pm;

namespace {

// Works on real files in temporary directories and checks three things: what a failed call
// reports, when a descriptor is closed, and what a staged file leaves in its directory. The
// helpers look from outside the owning objects: fcntl asks the kernel whether a number is open,
// and a directory listing shows leftovers. The inner blocks matter, because destruction at the
// closing brace is the event under test and the checks after it look at the result.
bool isOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Every entry of the directory, hidden ones included.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name | QDir::IgnoreCase);
}

// Success becomes an empty string, so comparing with QString() prints the error's own reason when
// a call fails unexpectedly.
QString reasonOf(const Result<void> &r)
{
    return r ? QString() : r.error().reason;
}

} // namespace

class TestFileLayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The _data slot fills the table; QTest then runs the slot of the same name once per row.
    void failedCallsAreDescribedByTheirErrno_data();
    void failedCallsAreDescribedByTheirErrno();
    void descriptorIsClosedOnceByItsOwner();
    void stagedFileIsRemovedUnlessPutInPlace();
    void placingNeverReplacesATakenName();
};

void TestFileLayer::failedCallsAreDescribedByTheirErrno_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("context");
    QTest::newRow("remove a missing file") << "remove" << ENOENT << "cannot be removed: ";
    QTest::newRow("open a missing file") << "read" << ENOENT << "cannot be opened: ";
    // The parent of file/sub is a regular file, so the system answers ENOTDIR and not ENOENT.
    QTest::newRow("directory under a file") << "mkdir" << ENOTDIR << "cannot create ";
}

void TestFileLayer::failedCallsAreDescribedByTheirErrno()
{
    QFETCH(QString, operation);
    QFETCH(int, code);
    QFETCH(QString, context);
    QTemporaryDir tmp;
    fx::writeFile(tmp.filePath("file"), "x");
    Error error;
    // error() is taken without asking first whether the call failed: if one of these worked, the
    // process would abort here.
    if (operation == QLatin1String("remove"))
        error = fs::removeFile(tmp.filePath("missing")).error();
    else if (operation == QLatin1String("read"))
        error = fs::readRegularFile(tmp.filePath("missing")).error();
    else
        error = fs::ensureDirectory(tmp.filePath("file/sub")).error();
    QCOMPARE(error.code, code);
    QVERIFY2(error.reason.startsWith(context), qPrintable(error.reason));
    QVERIFY2(error.reason.endsWith(QString::fromLocal8Bit(std::strerror(code))), qPrintable(error.reason));

    // Set by hand right before lastError() reads it, since a library call in between could
    // overwrite errno.
    errno = EACCES;
    const Error last = platform::lastError();
    QCOMPARE(last.code, EACCES);
    QCOMPARE(last.reason, QString::fromLocal8Bit(std::strerror(EACCES)));
    QCOMPARE(last.prefixed(QStringLiteral("cannot: ")).reason, QStringLiteral("cannot: ") + last.reason);
}

void TestFileLayer::descriptorIsClosedOnceByItsOwner()
{
    QTemporaryDir tmp;
    // Declared outside the block so the number can still be asked about once its owners are gone.
    int raw = -1;
    {
        Result<platform::FileDescriptor> fd = platform::open(platform::at(tmp.path()), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd);
        raw = fd->get();
        QVERIFY(isOpenDescriptor(raw));
        platform::FileDescriptor moved = std::move(*fd);
        QVERIFY(!fd->isOpen());
        QCOMPARE(moved.get(), raw);
        QVERIFY(isOpenDescriptor(raw)); // the moved-from owner did not close it
    }
    // Both owners are destroyed by now; moved held the number last and must have closed it.
    QVERIFY(!isOpenDescriptor(raw));

    Result<platform::FileDescriptor> fd = platform::open(platform::at(tmp.path()), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd);
    raw = fd->get();
    QVERIFY(fd->close());
    QVERIFY(!fd->isOpen());
    QVERIFY(!isOpenDescriptor(raw));
    // A descriptor opened since may reuse the number: the closed owner must not touch it.
    Result<platform::FileDescriptor> other = platform::open(platform::at(tmp.path()), O_RDONLY | O_DIRECTORY);
    QVERIFY(other);
    // open gives the lowest free number, so other normally receives the one just closed. Assigning
    // an empty owner makes fd let go of what it holds; a close() that kept the number would shut
    // other here.
    fd = platform::FileDescriptor();
    QVERIFY(isOpenDescriptor(other->get()));
}

void TestFileLayer::stagedFileIsRemovedUnlessPutInPlace()
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath("Lead.h5e");
    {
        Result<fs::StagedFile> dropped = fs::StagedFile::write(target, "new", 0640u);
        QVERIFY(dropped);
        QVERIFY(dropped->isPending());
        // Staged with no name: a Run killed now leaves nothing in the directory.
        QCOMPARE(entries(tmp.path()), QStringList());
        fs::StagedFile moved = std::move(*dropped);
        QVERIFY(!dropped->isPending());
        QVERIFY(moved.isPending()); // moving hands it over, it does not drop it
        QCOMPARE(reasonOf(moved.placeIfFree(target)), QString());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The mask drops the file type that st_mode also carries and leaves the permission bits.
        QCOMPARE(st.st_mode & 07777, 0640u);
        QCOMPARE(fx::readFile(target), QByteArray("new"));
        // Clears the placed file away, so the empty listing after the block speaks for unplaced
        // alone.
        QVERIFY(QFile::remove(target));
        Result<fs::StagedFile> unplaced = fs::StagedFile::write(target, "dropped", 0640u);
        QVERIFY(unplaced);
    }
    QCOMPARE(entries(tmp.path()), QStringList());

    fx::writeFile(target, "old");
    {
        Result<fs::StagedFile> placed = fs::StagedFile::write(target, "new", std::nullopt);
        QVERIFY(placed);
        QCOMPARE(reasonOf(placed->replace(target)), QString());
        QVERIFY(!placed->isPending());
    }
    // A single name shows that replace() took over the old file and left no second one beside it.
    QCOMPARE(entries(tmp.path()), QStringList{"Lead.h5e"});
    QCOMPARE(fx::readFile(target), QByteArray("new"));
}

void TestFileLayer::placingNeverReplacesATakenName()
{
    QTemporaryDir tmp;
    const QString taken = tmp.filePath("Lead.h5e");
    fx::writeFile(taken, "user's");
    {
        Result<fs::StagedFile> staged = fs::StagedFile::write(taken, "new", std::nullopt);
        QVERIFY(staged);
        const Result<void> placed = staged->placeIfFree(taken);
        QCOMPARE(reasonOf(placed), QStringLiteral("name taken: ") + taken);
        QCOMPARE(placed.error().code, EEXIST);
        // A refused placement keeps the staged bytes, so the same object can still go to a free
        // name.
        QVERIFY(staged->isPending());
        QCOMPARE(reasonOf(staged->placeIfFree(tmp.filePath("Free.h5e"))), QString());
    }
    QCOMPARE(fx::readFile(taken), QByteArray("user's"));
    QCOMPARE(fx::readFile(tmp.filePath("Free.h5e")), QByteArray("new"));
    QCOMPARE(entries(tmp.path()), (QStringList{"Free.h5e", "Lead.h5e"}));
}

QTEST_GUILESS_MAIN(TestFileLayer)
#include "tst_fileLayer.moc"
