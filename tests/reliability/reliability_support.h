// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reliability tests share: the fixture builder's family files (with input codes mostly in
// the families' ranges), directory snapshots, and patchmorph-cli run as a child process (see
// cliProcess.h), also as an unprivileged user.

#include "cliProcess.h"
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

// The i-th of a set of names every Run must carry through (and undo give back): spaces, non-ASCII
// letters, several dots, a leading dash, upper-case extensions.
QString nameFor(int i, const QString &ext);

// `dir` made anew holding exactly `files` (by name).
bool populate(const QString &dir, const QMap<QString, QByteArray> &files);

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

using fx::Child;
using fx::ChildOptions;
using fx::ChildResult;
using fx::monotonicSeconds;
using fx::runCli;

// Whether a child can run the CLI as nobody (the test runs as root, and root ignores file modes).
// On false, `why` says what failed.
bool canRunAsNobody(QString *why);
// Makes `dir` and everything below it reachable and writable for any user (for runs as nobody).
void openToEveryone(const QString &dir);
// Gives `dir` and everything below it to nobody (for runs as nobody on nobody's own files).
void giveToNobody(const QString &dir);

} // namespace rel
