// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/batchWriter.h"

#include "fs/fileAccess.h"
#include "fs/parallelFor.h"
#include "fs/platform.h"

#include <algorithm>
#include <deque>

namespace pm {

BatchWriter::BatchWriter(DirectoryTransaction &transaction, bool dryRun)
    : m_transaction(transaction)
    , m_dryRun(dryRun)
{
}

BatchWriter::~BatchWriter()
{
    finishCommit();
}

std::size_t BatchWriter::batchChangesFor(int available)
{
    // The rest of the process (the directory, backup/, the journal, the threads reading files,
    // the toolkit) keeps a quarter of the descriptors, 256 at most.
    const int margin = std::min(256, std::max(16, available / 4));
    const int forChanges = std::max(0, available - margin);
    return std::clamp<std::size_t>(std::size_t(forChanges / kDescriptorsPerChange), 1, kMostChanges);
}

std::size_t BatchWriter::batchChanges()
{
    static const std::size_t bound = [] {
        static_assert(platform::kRunDescriptors >= kDescriptorsPerChange * int(kMostChanges) + 256);
        const std::size_t changes = batchChangesFor(platform::reserveDescriptors(platform::kRunDescriptors));
        // The files a batch replaced wait to be let go of (fs::releaseLater) while the next one is
        // put in place: as many as one batch holds, within the same descriptors.
        fs::limitReleasesWaiting(changes);
        return changes;
    }();
    return bound;
}

qsizetype BatchWriter::rangeFor(qsizetype fileBytes, qsizetype stagedPerFile, std::size_t threads)
{
    // A range stays well inside a batch's bounds, so a batch never holds much more than them, and
    // gives each thread two files at least where the descriptors allow it: a range waits for its
    // slowest file, and with bundles four at a time half the threads idled.
    const qsizetype most = qsizetype(batchChanges());
    const qsizetype staged = std::max<qsizetype>(1, stagedPerFile);
    const qsizetype bySize = kBatchBytes / 4 / std::max<qsizetype>(1, fileBytes);
    const qsizetype byCount = most / 4 / staged;
    const qsizetype least = std::clamp<qsizetype>(most / 2 / staged, 1, 2 * qsizetype(threads));
    return std::clamp<qsizetype>(std::min(bySize, byCount), least, 64);
}

void BatchWriter::setAccounted(Accounted accounted)
{
    finishCommit();
    m_accounted = std::move(accounted);
    m_inBatch.clear();
    m_namesTaken.clear();
}

void BatchWriter::write(const Files &files, const Prepare &prepare)
{
    // A batch holds changes that cost (costOf) at most twice its count of changes: as many as it
    // counts, or twice as many light ones.
    const std::size_t most = 2 * batchChanges();
    // Results not yet in the batch, in the order handed in: those prepared while a batch was being
    // put in place, and those a full batch had no room for. Up to two batches' bytes are prepared
    // ahead, so that the disk has data to write while a batch's names are put in place, and no more
    // than one batch's cost of changes, which keeps the descriptors within the bound.
    std::deque<FileResult> held;
    std::size_t heldCost = 0;
    qsizetype heldBytes = 0;
    const auto hold = [&](std::vector<FileResult> &results) {
        for (FileResult &r : results) {
            heldCost += r.stagedCost();
            heldBytes += r.stagedBytes();
            held.push_back(std::move(r));
        }
        results.clear();
    };
    // Once the batch being put in place is: a held result that asks about a name it gave is
    // prepared again.
    const auto recheckHeld = [&] {
        waitForNamesGiven();
        m_heldChecked = true;
        heldCost = 0;
        heldBytes = 0;
        for (FileResult &r : held) {
            if (m_transaction.preparedTooEarly(r)) {
                const QString path = r.owner();
                r = FileResult(m_transaction, path, r.item());
                prepare(path, r);
            }
            heldCost += r.stagedCost();
            heldBytes += r.stagedBytes();
        }
    };
    const auto full = [&] {
        return m_transaction.pendingCost() >= most || m_transaction.pendingBytes() >= kBatchBytes;
    };
    const auto addFront = [&] {
        FileResult &r = held.front();
        heldCost -= r.stagedCost();
        heldBytes -= r.stagedBytes();
        m_inBatch.push_back(BatchFile{r.owner(), files.counted, r.item()});
        forEachNameOf(r, [this](QStringView name) { m_namesTaken.insert(nameHash(name)); });
        m_transaction.add(std::move(r));
        held.pop_front();
    };
    // Adds held results to the batch while it has room; a full one is put in place in the
    // background, the rest waiting for it.
    const auto addHeld = [&] {
        while (!held.empty() && !full())
            addFront();
        if (full())
            commitInBackground();
    };
    // While a batch is being put in place and the names it gave are not known: adds held results,
    // in order, up to the first that asks about a name that batch takes (it may be prepared too
    // early) or until the batch is full, which is put in place only once those names are known.
    const auto addUntouched = [&] {
        while (!held.empty() && !full()) {
            bool touches = false;
            forEachNameOf(held.front(),
                          [&](QStringView name) { touches = touches || m_namesInFlight.count(nameHash(name)) != 0; });
            if (touches)
                return;
            addFront();
        }
    };
    const qsizetype range = std::max<qsizetype>(1, files.range);
    for (qsizetype start = 0; start < files.count; start += range) {
        if (stopping())
            return;
        const qsizetype n = std::min(range, files.count - start);
        QStringList paths;
        paths.reserve(n);
        std::vector<FileResult> results;
        results.reserve(std::size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            paths << files.pathAt(start + i);
            results.emplace_back(m_transaction, paths.back(), start + i);
        }
        if (files.releaseBefore)
            files.releaseBefore(start + n);
        parallelFor(
            std::size_t(n),
            [&](std::size_t i) {
                if (m_stopRequested && m_stopRequested())
                    return;
                prepare(paths.at(qsizetype(i)), results[i]);
            },
            files.threads);
        if (stopping())
            return; // the range's results are dropped with the batch
        if (files.counted && m_fileDone) {
            for (qsizetype i = 0; i < n; ++i)
                m_fileDone();
        }
        hold(results);
        if (m_committing.joinable() && !m_heldChecked) {
            addUntouched();
            // What is prepared ahead, in the next batch and held, stays within one batch's bounds.
            if (m_transaction.pendingCost() + heldCost < most &&
                m_transaction.pendingBytes() + heldBytes < 2 * kBatchBytes && start + n < files.count)
                continue; // the batch before is still being put in place
            recheckHeld();
        }
        addHeld();
    }
    // What a batch still being put in place left held is added once it is, while prepare() can
    // prepare it again; the batch after it may go on while the next files are prepared.
    while (!held.empty() && !stopping()) {
        if (m_committing.joinable() && !m_heldChecked)
            recheckHeld();
        addHeld();
    }
}

void BatchWriter::commit()
{
    finishCommit();
    m_namesTaken.clear();
    if (stopping())
        return;
    BatchResult result = m_transaction.commit();
    account(std::move(result), std::exchange(m_inBatch, {}));
}

void BatchWriter::commitInBackground()
{
    // A batch before this one may still be recording what it did, but the names it gave are known
    // (the writer waited for them before it filled this batch up). A batch of light changes (a
    // translation's outputs) holds little: it goes in while the one before records what it did. A
    // batch of files holds their bytes and the results they give: it waits for the one before, so
    // a Run holds no more than two batches' worth at once.
    if (m_transaction.pendingCost() * 4 > m_transaction.pendingChanges() * 5)
        finishCommit();
    if (stopping())
        return;
    if (m_dryRun) {
        commit();
        return;
    }
    // While it runs, the writer's thread prepares files, and once the names the batch gave are
    // known it checks what it holds against them and fills the next batch: the commit's batch is
    // taken here, and it reads none of what that changes. This commit writes its journal lines
    // ahead and puts its files in place while the one before records what it did, then records
    // what it did once that one has ended.
    const std::uint64_t started = ++m_started;
    m_heldChecked = false;
    m_namesInFlight = std::exchange(m_namesTaken, {});
    const auto namesGiven = [this, started] {
        {
            const std::lock_guard lock(m_namesLock);
            m_namesKnownOf = std::max(m_namesKnownOf, started);
        }
        m_namesKnown.notify_all();
    };
    std::thread previous = std::move(m_committing);
    m_committing = std::thread([this, namesGiven, taken = m_transaction.takeBatch(),
                                inBatch = std::exchange(m_inBatch, {}), previous = std::move(previous)]() mutable {
        const auto afterPrevious = [&previous] {
            if (previous.joinable())
                previous.join();
        };
        BatchResult result = m_transaction.commit(std::move(taken), namesGiven, afterPrevious);
        namesGiven(); // a batch not put in place gave none
        afterPrevious();
        account(std::move(result), std::move(inBatch));
    });
}

std::uint64_t BatchWriter::nameHash(QStringView name)
{
    // FNV-1a over the UTF-16 units: a hash two names share only makes a result wait for the names
    // a batch gave, never miss one.
    std::uint64_t h = 14695981039346656037ull;
    for (const QChar c : name) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

template <typename Fn>
void BatchWriter::forEachNameOf(const FileResult &r, Fn fn)
{
    // As DirectoryTransaction::preparedTooEarly asks them.
    for (const StagedChange *s : r.staged()) {
        for (const QString *path : {&s->change.target, &s->change.renamedTo, &s->change.backupName}) {
            if (!path->isEmpty())
                fn(fileNameOf(*path));
        }
    }
    for (const QString &path : r.upToDatePaths())
        fn(fileNameOf(path));
}

void BatchWriter::waitForNamesGiven()
{
    std::unique_lock wait(m_namesLock);
    m_namesKnown.wait(wait, [this] { return m_namesKnownOf >= m_started; });
}

void BatchWriter::finishCommit()
{
    if (m_committing.joinable())
        m_committing.join();
}

void BatchWriter::account(BatchResult &&result, std::vector<BatchFile> &&files)
{
    if (m_accounted)
        m_accounted(CommittedBatch{std::move(files), std::move(result)});
}

} // namespace pm
