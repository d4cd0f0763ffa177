// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names in listing order (fileNameLess), each with a byte (a directory entry's type, or what a
// batch did to the name), set aside in a SpillFile in pieces of a few hundred. The listing of a
// large directory, and what a Run's batches changed in it, are kept as such runs and merged into
// the next listing holding one piece of each run at a time, not every name at once.

#include "run/nameList.h"
#include "run/spillFile.h"

#include <QAnyStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace pm {

struct NameRun {
    static constexpr qsizetype kPieceNames = 256;
    struct Piece {
        NameList::Spilled names;
        std::uint64_t bytes = 0; // where the names' bytes are, one a name
    };
    std::vector<Piece> pieces;
    qsizetype size = 0;
};

// Writes a run, the names given in listing order.
class NameRunWriter {
public:
    explicit NameRunWriter(SpillFile &file)
        : m_file(file)
    {
    }
    void add(QAnyStringView name, unsigned char byte);
    NameRun finish();

private:
    void setPieceAside();

    SpillFile &m_file;
    NameList m_names;
    std::vector<unsigned char> m_bytes;
    NameRun m_run;
};

// Of names that are equal, the one listed first or the one listed last.
enum class KeepOfEqual { First, Last };

// The names of `names` (with their `bytes`) in listing order, as a run: of equal names only the
// first or the last is kept.
NameRun sortedRun(SpillFile &file, const NameList &names, const std::vector<unsigned char> &bytes,
                  KeepOfEqual keep);

// Goes through the names of all the runs (kept in `file`) in listing order, each name once:
// emit(name, byte, run) with the entry of the run of the highest index that holds the name.
void mergeRuns(const SpillFile &file, const std::vector<NameRun> &runs,
               const std::function<void(QAnyStringView name, unsigned char byte, std::size_t run)> &emit);

} // namespace pm
