// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// patchmorph-cli (the one this build made) run as a child process: to its end, or started and then
// stopped by a signal at a moment the test chooses; limited in file size, run as an unprivileged
// user, and measured (time, peak memory).

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace fx {

struct ChildOptions {
    std::optional<qint64> fileSizeLimit; // RLIMIT_FSIZE in bytes; SIGXFSZ ignored so write() fails
    std::optional<int> openFilesLimit;   // RLIMIT_NOFILE, soft and hard (so the CLI cannot raise it)
    bool asNobody = false;               // real and effective user nobody, group nogroup, no groups
                                         // (only when running as root; otherwise modes apply anyway)
    // Keeps a sanitizer build from holding freed memory in its quarantine, so that the peak memory
    // measured is the program's own.
    bool smallSanitizerQuarantine = false;
    QStringList environment; // NAME=VALUE set for the child on top of the test's own
};

struct ChildResult {
    bool started = false;
    bool exited = false;   // ended by exit(), not by a signal
    bool timedOut = false; // killed by the wait because it took too long
    int exitCode = -1;     // -1 unless it exited
    int signal = 0;
    QString out;
    QString err;
    double seconds = 0;
    long maxRssKb = 0; // the CLI's peak resident set, sampled while it runs (every few ms)

    // The last non-empty line of standard output: the status line.
    QString lastLine() const;
};

class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Starts the CLI with `args` (without the program name).
    bool start(const QStringList &args, const ChildOptions &options = {});
    pid_t pid() const { return m_pid; }
    // Whether the child has ended (it is not reaped: wait() still gives its result).
    bool hasEnded() const;
    void kill(int signal);
    // Waits up to `timeoutMs`; a child still running then is killed and reported as timed out.
    ChildResult wait(int timeoutMs = 120000);

private:
    pid_t m_pid = -1;
    QString m_outPath;
    QString m_errPath;
    double m_startedAt = 0;
};

// Runs the CLI with `args` to its end.
ChildResult runCli(const QStringList &args, const ChildOptions &options = {}, int timeoutMs = 120000);

double monotonicSeconds();

} // namespace fx
