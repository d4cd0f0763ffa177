// SPDX-License-Identifier: GPL-3.0-or-later
// What the history of a directory costs to read: 100 journals of some 600 KB each (a Run over
// bundles keeps that much), read whole as undo reads them (the baseline, and what history read
// before) and by their ends as history reads them. Prints the ratio of the two, each the median of
// a few rounds, and the bytes each way reads.

#include "journal/journal.h"
#include "journal/journalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pm;

namespace {

constexpr int kRuns = 100;
constexpr int kRounds = 5;

QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (char &c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp(QDir::currentPath() + QStringLiteral("/history-bench-XXXXXX"));
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot make a directory here\n");
        return 1;
    }
    qint64 total = 0;
    for (int i = 1; i <= kRuns; ++i) {
        journal::RunRecord run;
        run.number = i;
        run.time = QDateTime::currentDateTimeUtc();
        run.command = QStringLiteral("edit");
        run.summary = QStringLiteral("edit 500: 2 files");
        run.counts = QJsonObject{{QStringLiteral("edited"), 2}};
        for (int f = 0; f < 2; ++f)
            run.files << journal::removedEntry(QStringLiteral("B%1.h5b").arg(f), noise(225 * 1024, quint32(i * 7 + f)));
        if (!journal::writeRun(tmp.path(), run, false)) {
            std::fprintf(stderr, "cannot write journal %d\n", i);
            return 1;
        }
        total += QFileInfo(journal::runsDirectory(tmp.path()) + QLatin1Char('/') + journal::fileNameOf(i)).size();
    }
    std::vector<double> whole, ends;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        const qsizetype a = journal::storedRuns(tmp.path()).size();
        whole.push_back(double(t.nsecsElapsed()));
        t.restart();
        const qsizetype b = journal::storedSummaries(tmp.path()).size();
        ends.push_back(double(t.nsecsElapsed()));
        if (a != kRuns || b != kRuns) {
            std::fprintf(stderr, "read %lld and %lld journals of %d\n", static_cast<long long>(a),
                         static_cast<long long>(b), kRuns);
            return 1;
        }
    }
    std::printf("history of %d Runs (%.1f MB of journals)\n", kRuns, double(total) / 1e6);
    std::printf("  read whole (undo; history before): 1.00  (%.1f MB read)\n", double(total) / 1e6);
    std::printf("  read by their ends (history):      %.4f (%.2f MB read)\n", medianOf(ends) / medianOf(whole),
                double(kRuns) * 2 * 4096 / 1e6);
    return 0;
}
