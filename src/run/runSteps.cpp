#include "formats/familyLayout.h"
#include "run/runSteps.h"

#include <QFileInfo>
#include <algorithm>

namespace pm {

std::size_t StepContext::filesAtOnce(FileKind kind)
{
    // A file in flight holds its bytes and their changed copy. Two bundles side by side already
    // overlap most of the waiting on the file system; the smaller kinds go four at a time.
    constexpr qsizetype kBudget = 4 * layout::kBundleSize;
    const qsizetype perFile = 2 * layout::fileSize(kind);
    return std::size_t(std::clamp<qsizetype>(kBudget / perFile, 1, qsizetype(kFileSystemThreads)));
}

void StepContext::fileDone()
{
    ++filesDone;
    if (options.progress)
        options.progress(filesDone, report.filesSelected);
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

FileChange changeOf(const QString &path, const fs::FileContents &in, bool backup)
{
    FileChange change;
    change.subject = path;
    change.subjectAsRead = in.stamp;
    if (backup) {
        change.backupName = fileName(path);
        change.backupBytes = in.bytes;
        change.backupMode = in.mode;
    }
    return change;
}

QString baseName(const QString &path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString unchangeableReason(const fs::FileContents &contents, FileKind kind)
{
    const qsizetype size = layout::fileSize(kind);
    if (contents.bytes.size() < size) {
        return QStringLiteral("shorter than a %1 file (%2 of %3 bytes), left unchanged")
            .arg(QLatin1String(kindName(kind)))
            .arg(contents.bytes.size())
            .arg(size);
    }
    if (contents.readOnly)
        return QStringLiteral("read-only, left unchanged");
    return {};
}

QString shortSourceReason(const fs::FileContents &contents, qsizetype size, const char *what)
{
    if (contents.bytes.size() >= size)
        return {};
    return QStringLiteral("shorter than %1 (%2 of %3 bytes), not translated")
        .arg(QLatin1String(what))
        .arg(contents.bytes.size())
        .arg(size);
}

} // namespace pm
