// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/libraryLoader.h"

#include "describe/directoryFiles.h"
#include "fs/fileNames.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>

namespace pm {

namespace {

// A batch is handed over once it holds this many rows or is this old; the first sooner.
constexpr std::size_t kBatchRows = 4096;
constexpr qint64 kBatchMs = 100;
constexpr qint64 kFirstBatchMs = 20;

} // namespace

LibraryLoader::LibraryLoader(QObject *parent)
    : QObject(parent)
{
    // One thread, so two loads never read side by side: the task of a newer load waits in the pool
    // until the older one sees the changed generation and returns.
    m_pool.setMaxThreadCount(1);
}

LibraryLoader::~LibraryLoader()
{
    // The task posts to this object from the pool thread, so it has to end before the object goes.
    // Without cancel() the wait would last for the rest of the directory instead of the file being
    // read.
    cancel();
    m_pool.waitForDone();
}

void LibraryLoader::cancel()
{
    // The raised number also drops calls already queued, so no finished() follows a cancelled
    // load; m_loading is therefore cleared here.
    ++*m_generation;
    m_loading = false;
}

void LibraryLoader::load(const QString &directory)
{
    const int generation = ++*m_generation;
    m_loading = true;
    const std::shared_ptr<std::atomic_int> current = m_generation;
    // Everything handed back goes through the event loop, and is dropped if a newer load began.
    const auto post = [this, current, generation](auto &&f) {
        QMetaObject::invokeMethod(
            this,
            [this, current, generation, f = std::forward<decltype(f)>(f)]() {
                if (*current == generation)
                    f(this);
            },
            Qt::QueuedConnection);
    };
    m_pool.start([directory, current, generation, post] {
        const QStringList files = describe::modelFilesIn(directory);
        const int total = int(files.size());
        post([total](LibraryLoader *self) { Q_EMIT self->started(total); });
        auto rows = std::make_shared<describe::LibraryTable>();
        QElapsedTimer age;
        age.start();
        bool first = true;
        int done = 0;
        for (const QString &path : files) {
            if (*current != generation)
                return;
            rows->addFile(shownName(QFileInfo(path).fileName()), path,
                          [&path](qint64 maxBytes) { return describe::readHead(path, maxBytes); });
            ++done;
            // Checked after a whole file, so a file's rows stay in one batch, which can thus
            // exceed 4096 rows.
            if (rows->rowCount() >= kBatchRows || age.elapsed() >= (first ? kFirstBatchMs : kBatchMs)) {
                std::shared_ptr<const describe::LibraryTable> ready = std::move(rows);
                post([ready, done, total](LibraryLoader *self) { Q_EMIT self->batch(ready, done, total); });
                rows = std::make_shared<describe::LibraryTable>();
                age.restart();
                first = false;
            }
        }
        // Sent even if it holds no rows. It shares one call with the end of the load, so
        // finished() comes after the last rows.
        std::shared_ptr<const describe::LibraryTable> ready = std::move(rows);
        post([ready, done, total](LibraryLoader *self) {
            Q_EMIT self->batch(ready, done, total);
            self->m_loading = false;
            Q_EMIT self->finished();
        });
    });
}

} // namespace pm
