// SPDX-License-Identifier: GPL-3.0-or-later
#include "packaging_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace pm::packaging {

// Runs external tools and reads files back for the package checks, reporting trouble through
// return values and not by asserting. A run yields a ToolResult whose flags tell a tool that never
// started from one that ran out of time, and describe turns that record into text for a failure
// message; gunzip takes the same path with gzip as the tool. The file helpers give an empty or
// null value when a read fails, so callers must check for it. Found and expected file lists are
// both sorted, so they can be compared directly.
ToolResult runTool(const QString &program, const QStringList &args, int timeoutMs,
                   const QProcessEnvironment &environment, const QStringList &unset)
{
    ToolResult result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : environment.keys())
        env.insert(key, environment.value(key));
    // Removal comes after the insertions, so a name given in both places ends up unset.
    for (const QString &key : unset)
        env.remove(key);
    process.setProcessEnvironment(env);
    process.start(program, args);
    result.started = process.waitForStarted(10000);
    if (!result.started)
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    // The second wait lets the killed process end before its output is read. finished stays false
    // whatever that wait returns, so the caller still sees the timeout.
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // After a failed start, a timeout or a crash exitCode keeps its -1, so checking for 0 covers
    // those cases too.
    if (result.finished && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QString describe(const QString &program, const QStringList &args, const ToolResult &result)
{
    QString text = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    if (!result.started)
        return text + QStringLiteral(": could not be started (is it installed?)");
    if (!result.finished)
        text += QStringLiteral(": did not finish in time");
    else
        text += QStringLiteral(": exit status %1").arg(result.exitCode);
    if (!result.out.isEmpty())
        text += QStringLiteral("\nstdout:\n") + QString::fromUtf8(result.out.left(4000));
    if (!result.err.isEmpty())
        text += QStringLiteral("\nstderr:\n") + QString::fromUtf8(result.err.left(4000));
    return text;
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    const QDir base(root);
    // System is needed for a dangling symbolic link to be listed. Directories are not listed, so
    // an empty one leaves no trace.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    files.sort();
    return files;
}

std::optional<std::pair<int, int>> pngSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Signature, then the IHDR chunk: length, type, width and height as big-endian words.
    const QByteArray head = file.read(24);
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // The size test comes first because word reads up to byte 23. The chunk type sits at 12, after
    // 8 signature bytes and 4 length bytes.
    if (head.size() < 24 || !head.startsWith(signature) || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    auto word = [&head](int at) {
        const auto *b = reinterpret_cast<const unsigned char *>(head.constData() + at);
        // Bytes 00 00 01 00 give 256.
        return int((quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]));
    };
    return std::make_pair(word(16), word(20));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray gunzip(const QString &path)
{
    const ToolResult result = runTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    return result.exitCode == 0 ? result.out : QByteArray();
}

QStringList expectedInstalledFiles(const QString &appId, bool withWindow)
{
    QStringList files{QStringLiteral("bin/patchmorph-cli"), QStringLiteral("share/man/man1/patchmorph-cli.1.gz"),
                      QStringLiteral("share/doc/patchmorph/copyright"),
                      QStringLiteral("share/doc/patchmorph/changelog.gz"),
                      QStringLiteral("share/bash-completion/completions/patchmorph-cli")};
    if (withWindow) {
        files << QStringLiteral("bin/patchmorph") << QStringLiteral("share/man/man1/patchmorph.1.gz")
              << QStringLiteral("share/applications/%1.desktop").arg(appId)
              << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId)
              << QStringLiteral("share/mime/packages/%1.xml").arg(appId)
              << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(appId);
        // arg replaces both %1 marks at once: 48 gives 48x48, and the second arg fills %2.
        for (int size : kIconSizes)
            files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId);
    }
    files.sort();
    return files;
}

} // namespace pm::packaging
