// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliProcess.h"

#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the CLI as a forked child and collects how it ended. start() prepares arguments,
// environment and two output files, then forks; wait() polls until it has reaped the child,
// sampling its memory on the way, and reads the files back. The pid is the state they share: it is
// above zero from a successful start() until wait() reaps the child, and kill(), hasEnded() and
// the destructor act on the process only then.
extern char **environ;

namespace fx {

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

namespace {

// The peak resident set of the CLI's own memory: VmHWM belongs to the memory of the program now
// running in the process, so it is read only once the child runs the CLI (the peak of a forked
// copy of this test, which the rusage of the child would include, is not the CLI's).
long cliPeakKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    // The kernel keeps 15 characters of a program's name, so a longer file name is cut to match.
    // Before exec the line still holds the test's own name, and the sample counts as 0.
    static const QByteArray cliName = QFileInfo(QStringLiteral(PATCHMORPH_CLI_PATH)).fileName().left(15).toUtf8();
    if (!text.startsWith("Name:\t" + cliName + '\n'))
        return 0;
    const qsizetype at = text.indexOf("\nVmHWM:");
    if (at < 0)
        return 0;
    // The pattern is 7 characters long, so at + 8 also skips the tab behind it; a line "VmHWM:
    // 5120 kB" is trimmed to "5120 kB" and gives 5120.
    return text.mid(at + 8, text.indexOf('\n', at + 1) - at - 8).trimmed().split(' ').value(0).toLong();
}

} // namespace

Child::~Child()
{
    // SIGKILL cannot be caught, so the blocking waitpid ends, and no zombie is left.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (!m_outPath.isEmpty())
        QFile::remove(m_outPath);
    if (!m_errPath.isEmpty())
        QFile::remove(m_errPath);
}

bool Child::start(const QStringList &args, const ChildOptions &options)
{
    static int serial = 0;
    const QString stem = QDir::tempPath() + QStringLiteral("/pm-rel-%1-%2").arg(::getpid()).arg(++serial);
    m_outPath = stem + QStringLiteral(".out");
    m_errPath = stem + QStringLiteral(".err");

    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    std::vector<QByteArray> argBytes;
    argBytes.push_back(QByteArrayLiteral(PATCHMORPH_CLI_PATH));
    for (const QString &a : args)
        argBytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    // The pointers lead into argBytes, which therefore must stay unchanged until execve.
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    const auto setHere = [&options](const char *e) {
        for (const QString &mine : options.environment) {
            // The '=' is part of the comparison, so FOO=1 replaces FOO but not FOOBAR.
            const QByteArray name = mine.section(QLatin1Char('='), 0, 0).toLocal8Bit() + '=';
            if (qstrncmp(e, name.constData(), uint(name.size())) == 0)
                return true;
        }
        return false;
    };
    for (char **e = environ; *e; ++e) {
        // Entries set again below are left out here, since getenv() commonly finds the first of
        // two with one name.
        if (!(options.smallSanitizerQuarantine && qstrncmp(*e, "ASAN_OPTIONS=", 13) == 0) && !setHere(*e))
            envBytes.emplace_back(*e);
    }
    if (options.smallSanitizerQuarantine) {
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        envBytes.push_back("ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") +
                           "quarantine_size_mb=1:thread_local_quarantine_size_kb=64");
    }
    for (const QString &e : options.environment)
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray outPath = QFile::encodeName(m_outPath);
    const QByteArray errPath = QFile::encodeName(m_errPath);
    // Only root needs to become nobody for file modes to apply.
    const bool dropPrivileges = options.asNobody && ::geteuid() == 0;
    uid_t uid = 0;
    gid_t gid = 0;
    if (dropPrivileges) {
        // Looked up before the fork because getpwnam() is not async-signal-safe. Without such a
        // user the start fails rather than running the CLI as root.
        const passwd *pw = ::getpwnam("nobody");
        if (!pw)
            return false;
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    // The child inherits these already open, so it can write to them even as nobody; dup2 clears
    // close-on-exec on its copies, and the originals close at exec.
    const int outFd = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (outFd < 0 || errFd < 0)
        return false;

    m_startedAt = monotonicSeconds();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        const int nullFd = ::open("/dev/null", O_RDONLY);
        if (nullFd >= 0)
            ::dup2(nullFd, STDIN_FILENO);
        if (options.fileSizeLimit) {
            // An ignored SIGXFSZ stays ignored across exec, so writes past the limit fail with EFBIG.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit lim{rlim_t(*options.fileSizeLimit), rlim_t(*options.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
                ::_exit(125);
        }
        if (options.openFilesLimit) {
            const rlimit lim{rlim_t(*options.openFilesLimit), rlim_t(*options.openFilesLimit)};
            if (::setrlimit(RLIMIT_NOFILE, &lim) != 0)
                ::_exit(125);
        }
        // The user id goes last: once root is given up, the groups could no longer be changed.
        if (dropPrivileges &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outFd);
    ::close(errFd);
    m_pid = pid;
    return pid > 0;
}

void Child::kill(int signal)
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

ChildResult Child::wait(int timeoutMs)
{
    ChildResult r;
    if (m_pid <= 0)
        return r;
    r.started = true;
    int status = 0;
    const double deadline = monotonicSeconds() + timeoutMs / 1000.0;
    for (;;) {
        // Sampled before waitpid, because a reaped child has no /proc entry left.
        r.maxRssKb = std::max(r.maxRssKb, cliPeakKb(m_pid));
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid)
            break;
        if (got < 0 && errno != EINTR)
            return r;
        if (monotonicSeconds() > deadline && !r.timedOut) {
            // The loop goes on after the kill to reap the child, and this flag keeps the signal
            // from being sent twice.
            r.timedOut = true;
            ::kill(m_pid, SIGKILL);
        }
        ::usleep(2000);
    }
    // A reaped pid may be given to another process, so nothing may signal it from here on.
    m_pid = -1;
    r.seconds = monotonicSeconds() - m_startedAt;
    r.exited = WIFEXITED(status);
    r.exitCode = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = QString::fromUtf8(readFile(m_outPath));
    r.err = QString::fromUtf8(readFile(m_errPath));
    return r;
}

QString ChildResult::lastLine() const
{
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

bool Child::hasEnded() const
{
    // WNOWAIT leaves the child to be reaped by wait(). With WNOHANG, waitid also returns 0 when
    // nothing has ended yet, and si_pid, zeroed here first, tells the two apart.
    siginfo_t info{};
    return m_pid <= 0 || (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0);
}

ChildResult runCli(const QStringList &args, const ChildOptions &options, int timeoutMs)
{
    Child c;
    if (!c.start(args, options))
        return {};
    return c.wait(timeoutMs);
}

} // namespace fx
