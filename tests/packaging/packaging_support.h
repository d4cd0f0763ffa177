// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the install and package checks: running a tool, listing a tree, reading a
// PNG's size, and the files an installation is expected to hold.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pm::packaging {

struct ToolResult {
    bool started = false;
    bool finished = false; // false: still running when the time ran out (it was killed)
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs program with args and waits at most timeoutMs. environment adds to or replaces variables
// of the test's own environment; the variables named in unset are taken out of it.
ToolResult runTool(const QString &program, const QStringList &args, int timeoutMs = 60000,
                   const QProcessEnvironment &environment = {}, const QStringList &unset = {});

// One line for a failure message: the command, its exit status and what it wrote.
QString describe(const QString &program, const QStringList &args, const ToolResult &result);

// Every regular file and symbolic link under root, as paths relative to root, sorted.
QStringList filesUnder(const QString &root);

// Width and height from a PNG's header; nullopt when the file is not a PNG.
std::optional<std::pair<int, int>> pngSize(const QString &path);

// The icon sizes the hicolor theme gets besides the scalable icon.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The contents of a file; empty when it cannot be read.
QByteArray contents(const QString &path);

// The data of a gzip file, through gzip -dc; empty when it is not one.
QByteArray gunzip(const QString &path);

// The files an installation holds, relative to its prefix. withWindow: the window was built.
QStringList expectedInstalledFiles(const QString &appId, bool withWindow);

} // namespace pm::packaging
