// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reliability tests share: the fixture builder's family files (with input codes mostly in
// the families' ranges), directory snapshots, and patchmorph-cli run as a child process that can
// be killed, limited in file size, run as an unprivileged user, and measured (time, peak memory).

#include "fixtures.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace rel {

using pm::DeviceVariant;
using pm::FileKind;
using fx::H5;
using fx::Hb;
using fx::Hr;
using fx::Px;
using fx::X5;
using fx::extensionOf;
using fx::readFile;
using fx::recordStarts;
using fx::sizeOf;
using fx::writeFile;

// A family file whose input fields hold codes mostly within the families' ranges, so that a
// conversion takes both the remapping tables and their fallbacks.
inline QByteArray familyFile(FileKind k, DeviceVariant model, std::uint32_t seed)
{
    return fx::familyFile(k, model, seed, fx::Inputs::MostlyKnown);
}
// Whether discovery of any model (the HD 300/400 included) would take a file of this name: not
// hidden, and ending in one of the 21 extensions without regard to case.
bool discoveryWouldList(const QString &fileName);

// Every regular file below `dir` (one level of sub-directories) by relative path, with a digest of
// its bytes.
QMap<QString, QByteArray> digests(const QString &dir);
QByteArray digestOf(const QByteArray &bytes);
// Every entry below `dir` with its type, size, permissions and contents digest, for "nothing
// touched" comparisons.
QMap<QString, QString> fullState(const QString &dir);

// A seed from the environment variable `name` if it is set, a fresh random one otherwise; printed
// either way so that a failing run can be repeated.
std::uint32_t seedFromEnvironment(const char *name);

// ---- patchmorph-cli as a child process

struct ChildOptions {
    std::optional<qint64> fileSizeLimit; // RLIMIT_FSIZE in bytes; SIGXFSZ ignored so write() fails
    bool asNobody = false;               // real and effective user nobody, group nogroup, no groups
                                         // (only when running as root; otherwise modes apply anyway)
    // Keeps a sanitizer build from holding freed memory in its quarantine, so that the peak memory
    // measured is the program's own.
    bool smallSanitizerQuarantine = false;
};

struct ChildResult {
    bool started = false;
    bool exited = false;   // ended by exit(), not by a signal
    bool timedOut = false; // killed by the wait because it took too long
    int exitCode = -1;
    int signal = 0;
    QString out;
    QString err;
    double seconds = 0;
    long maxRssKb = 0; // the CLI's peak resident set, sampled while it runs (every few ms)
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
    void kill(int signal);
    // Waits up to `timeoutMs`; a child still running then is killed and reported as timed out.
    ChildResult wait(int timeoutMs = 120000);

private:
    pid_t m_pid = -1;
    QString m_outPath;
    QString m_errPath;
    double m_startedAt = 0;
};

ChildResult runCli(const QStringList &args, const ChildOptions &options = {}, int timeoutMs = 120000);

// Whether a child can run the CLI as nobody (the test runs as root, and root ignores file modes).
// On false, `why` says what failed.
bool canRunAsNobody(QString *why);
// Makes `dir` and everything below it reachable and writable for any user (for runs as nobody).
void openToEveryone(const QString &dir);

double monotonicSeconds();

} // namespace rel
