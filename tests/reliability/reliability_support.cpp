// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace rel {

namespace {

constexpr const char *kAllStems[] = {"h5", "5x", "hb", "hr", "px", "h3", "h4"};
constexpr char kKindLetters[] = {'e', 'b', 's'};

} // namespace

bool discoveryWouldList(const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    for (const char *stem : kAllStems) {
        for (char letter : kKindLetters) {
            const QString ext = QLatin1Char('.') + QLatin1String(stem) + QLatin1Char(letter);
            if (fileName.endsWith(ext, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QByteArray digestOf(const QByteArray &bytes)
{
    // A fast 64-bit hash with the size: enough to tell files apart in these tests, and quick
    // enough to compare directories of a few hundred megabytes after every trial.
    const quint64 h = qHashBits(bytes.constData(), size_t(bytes.size()), 0x9e3779b9u);
    return QByteArray::number(h, 16) + '-' + QByteArray::number(bytes.size());
}

// The program's journal of its Runs (DIR/.patchmorph/), which is not a user's file.
bool isJournal(const QString &relativePath)
{
    return relativePath == QLatin1String(".patchmorph") || relativePath.startsWith(QLatin1String(".patchmorph/"));
}

QMap<QString, QByteArray> digests(const QString &dir)
{
    QMap<QString, QByteArray> m;
    const QDir base(dir);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink() || !fi.isFile() || isJournal(base.relativeFilePath(fi.filePath())))
            continue;
        m.insert(base.relativeFilePath(fi.filePath()), digestOf(readFile(fi.filePath())));
    }
    return m;
}

QMap<QString, QString> fullState(const QString &dir)
{
    QMap<QString, QString> m;
    const QDir base(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = it.filePath();
        if (isJournal(base.relativeFilePath(path)))
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString entry = QStringLiteral("mode %1 size %2").arg(st.st_mode, 0, 8).arg(qint64(st.st_size));
        if (S_ISREG(st.st_mode))
            entry += QLatin1Char(' ') + QString::fromLatin1(digestOf(readFile(path)).toHex());
        else if (S_ISLNK(st.st_mode))
            entry += QStringLiteral(" -> ") + QFileInfo(path).symLinkTarget();
        m.insert(base.relativeFilePath(path), entry);
    }
    return m;
}

std::uint32_t seedFromEnvironment(const char *name)
{
    bool ok = false;
    std::uint32_t seed = qEnvironmentVariable(name).toUInt(&ok, 0);
    if (!ok)
        seed = QRandomGenerator::system()->generate();
    std::printf("seed %u (set %s=%u to repeat)\n", seed, name, seed);
    std::fflush(stdout);
    return seed;
}

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// ---- Child processes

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
    static const QByteArray cliName = QFileInfo(QStringLiteral(PATCHMORPH_CLI_PATH)).fileName().left(15).toUtf8();
    if (!text.startsWith("Name:\t" + cliName + '\n'))
        return 0;
    const qsizetype at = text.indexOf("\nVmHWM:");
    if (at < 0)
        return 0;
    return text.mid(at + 8, text.indexOf('\n', at + 1) - at - 8).trimmed().split(' ').value(0).toLong();
}

} // namespace

Child::~Child()
{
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
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (char **e = environ; *e; ++e) {
        if (!(options.smallSanitizerQuarantine && qstrncmp(*e, "ASAN_OPTIONS=", 13) == 0))
            envBytes.emplace_back(*e);
    }
    if (options.smallSanitizerQuarantine) {
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        envBytes.push_back("ASAN_OPTIONS=" + asan + (asan.isEmpty() ? "" : ":") +
                           "quarantine_size_mb=1:thread_local_quarantine_size_kb=64");
    }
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
        const passwd *pw = ::getpwnam("nobody");
        if (!pw)
            return false;
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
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
        r.maxRssKb = std::max(r.maxRssKb, cliPeakKb(m_pid));
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid)
            break;
        if (got < 0 && errno != EINTR)
            return r;
        if (monotonicSeconds() > deadline && !r.timedOut) {
            r.timedOut = true;
            ::kill(m_pid, SIGKILL);
        }
        ::usleep(2000);
    }
    m_pid = -1;
    r.seconds = monotonicSeconds() - m_startedAt;
    r.exited = WIFEXITED(status);
    r.exitCode = r.exited ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = QString::fromUtf8(readFile(m_outPath));
    r.err = QString::fromUtf8(readFile(m_errPath));
    return r;
}

ChildResult runCli(const QStringList &args, const ChildOptions &options, int timeoutMs)
{
    Child c;
    if (!c.start(args, options))
        return {};
    return c.wait(timeoutMs);
}

bool canRunAsNobody(QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("not running as root, so file modes already apply to this user");
        return true;
    }
    ChildOptions o;
    o.asNobody = true;
    const ChildResult r = runCli({QStringLiteral("--version")}, o, 30000);
    if (r.exited && r.exitCode == 0)
        return true;
    *why = QStringLiteral("the CLI cannot run as user nobody here (exit %1, signal %2): %3")
               .arg(r.exitCode)
               .arg(r.signal)
               .arg(r.err.left(200));
    return false;
}

void openToEveryone(const QString &dir)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    ::chmod(QFile::encodeName(dir).constData(), 0777);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (!fi.isSymLink())
            ::chmod(QFile::encodeName(fi.filePath()).constData(), fi.isDir() ? 0777 : 0666);
    }
}

} // namespace rel
