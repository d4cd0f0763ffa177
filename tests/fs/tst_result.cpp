// SPDX-License-Identifier: GPL-3.0-or-later
// Taking the value of a failed Result (or the error of one that worked) is a fault of its caller:
// in every build it says where and why, then aborts, instead of reading a value that is not there.

#include "fs/result.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace pm;

namespace {

// Runs `misuse` in a child; gives what it wrote on stderr and how it ended.
struct Ended {
    QByteArray err;
    int signal = 0;
};

template <typename F>
Ended inChild(F misuse)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        misuse();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Ended ended;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        ended.err.append(buffer, qsizetype(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ended;
}

} // namespace

class TstResult : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void misuseAborts_data();
    void misuseAborts();
    void valuesAndErrors();
};

void TstResult::misuseAborts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("value of a failure") << 0 << QByteArray("the value of a failed Result");
    QTest::newRow("operator-> of a failure") << 1 << QByteArray("the value of a failed Result");
    QTest::newRow("error of a value") << 2 << QByteArray("the error of a Result that holds a value");
    QTest::newRow("error of a void that worked") << 3 << QByteArray("the error of a Result that worked");
}

void TstResult::misuseAborts()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, said);
    const Ended ended = inChild([kind] {
        const Result<QString> failed = Error{QStringLiteral("cannot be opened: No such file"), ENOENT};
        const Result<QString> worked = QStringLiteral("bytes");
        const Result<void> done;
        if (kind == 0)
            (void)failed.value().size();
        else if (kind == 1)
            (void)failed->size();
        else if (kind == 2)
            (void)worked.error();
        else
            (void)done.error();
    });
    QCOMPARE(ended.signal, SIGABRT);
    QVERIFY2(ended.err.contains(said), ended.err.constData());
    if (kind != 1) // operator-> names itself; the frames below it name the caller
        QVERIFY2(ended.err.contains("tst_result.cpp"), ended.err.constData());
    if (kind < 2)
        QVERIFY2(ended.err.contains("cannot be opened: No such file"), ended.err.constData());
}

void TstResult::valuesAndErrors()
{
    Result<QString> r = QStringLiteral("x");
    QVERIFY(r.ok());
    QCOMPARE(*r, QStringLiteral("x"));
    Result<QString> e = Error{QStringLiteral("why"), EIO};
    QVERIFY(!e);
    QCOMPARE(e.error().reason, QStringLiteral("why"));
    QCOMPARE(e.error().code, EIO);
}

QTEST_GUILESS_MAIN(TstResult)
#include "tst_result.moc"
