// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the library of a directory off the interface thread: the files are listed, then read and
// described one by one, and their rows handed over in batches (the first after a few files), so
// the window shows the first rows at once and stays responsive whatever the directory's size.

#include "describe/libraryRows.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace pm {

class LibraryLoader : public QObject {
    Q_OBJECT

public:
    explicit LibraryLoader(QObject *parent = nullptr);
    ~LibraryLoader() override;

    // Starts reading `directory`; a reading under way is abandoned and its batches dropped.
    void load(const QString &directory);
    void cancel();
    bool loading() const { return m_loading; }

Q_SIGNALS:
    // `files` model files were found; reading them begins.
    void started(int files);
    void batch(const std::shared_ptr<const describe::LibraryTable> &rows, int filesDone, int files);
    // Every file is read.
    void finished();

private:
    QThreadPool m_pool;
    std::shared_ptr<std::atomic_int> m_generation = std::make_shared<std::atomic_int>(0);
    bool m_loading = false;
};

} // namespace pm
