// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/nameRuns.h"

#include "run/discovery.h"

#include <algorithm>
#include <numeric>
#include <queue>

namespace pm {

// Sorts names with their bytes into runs on a spill file and merges such runs back into one
// ordered stream without repeats. A writer gathers names into pieces and sets each aside when
// full; the merge keeps one cursor a run, which loads the next piece once its own is used up, and
// a queue picks the cursor whose name comes next. The writer does not check the order of what it
// is given, and the merge relies on it.
void NameRunWriter::add(QAnyStringView name, unsigned char byte)
{
    m_names << name;
    m_bytes.push_back(byte);
    if (m_names.size() == NameRun::kPieceNames)
        setPieceAside();
}

void NameRunWriter::setPieceAside()
{
    NameRun::Piece piece{m_names.spillTo(m_file), 0};
    piece.bytes = m_file.append(m_bytes.data(), m_bytes.size());
    m_run.size += m_names.size();
    m_run.pieces.push_back(piece);
    m_names = NameList();
    m_bytes.clear();
}

NameRun NameRunWriter::finish()
{
    // The last piece may be short, but an empty one is never written; a run without names has no
    // pieces.
    if (!m_names.isEmpty())
        setPieceAside();
    return std::move(m_run);
}

NameRun sortedRun(SpillFile &file, const NameList &names, const std::vector<unsigned char> &bytes,
                  KeepOfEqual keep)
{
    std::vector<std::uint32_t> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0u);
    // Only indexes move, and a stable sort leaves equal names in the order they were listed, which
    // is what gives first and last their meaning below.
    std::stable_sort(order.begin(), order.end(), [&names](std::uint32_t a, std::uint32_t b) {
        return fileNameLess(names.at(a), names.at(b));
    });
    NameRunWriter writer(file);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const QAnyStringView name = names.at(order[i]);
        const bool equalsLast = i > 0 && name == names.at(order[i - 1]);
        const bool equalsNext = i + 1 < order.size() && name == names.at(order[i + 1]);
        // For b, a, b with bytes 1, 2, 3 the order is 1, 0, 2: First writes a with 2 and b with 1,
        // Last writes a with 2 and b with 3.
        if (keep == KeepOfEqual::First ? equalsLast : equalsNext)
            continue;
        writer.add(name, bytes[order[i]]);
    }
    return writer.finish();
}

namespace {

// Where the merge is in one run: the piece it holds and the name it is at.
struct Cursor {
    const NameRun *run = nullptr;
    std::size_t index = 0; // of the run
    // The next piece to read, one past the piece held.
    std::size_t piece = 0;
    NameList names;
    std::vector<unsigned char> bytes;
    qsizetype at = 0;

    QAnyStringView name() const { return names.at(at); }
    // Reads the next piece when this one is done; false at the run's end.
    bool ready(const SpillFile &file)
    {
        // A new cursor holds no names, so its first call falls through and loads piece 0.
        if (at < names.size())
            return true;
        if (piece >= run->pieces.size()) {
            names = NameList();
            return false;
        }
        const NameRun::Piece &p = run->pieces[piece++];
        names = NameList::readBack(file, p.names);
        bytes.resize(std::size_t(names.size()));
        file.read(p.bytes, bytes.data(), bytes.size());
        at = 0;
        return true;
    }
};

} // namespace

void mergeRuns(const SpillFile &file, const std::vector<NameRun> &runs,
               const std::function<void(QAnyStringView name, unsigned char byte, std::size_t run)> &emit)
{
    std::vector<Cursor> cursors(runs.size());
    // The cursor at the first name on top; of equal names, the one of the later run.
    const auto after = [&cursors](std::size_t a, std::size_t b) {
        const QAnyStringView x = cursors[a].name();
        const QAnyStringView y = cursors[b].name();
        if (fileNameLess(y, x))
            return true;
        if (fileNameLess(x, y))
            return false;
        // The queue puts the greatest on top, so among equal names the higher run index comes out
        // first.
        return a < b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(after)> next(after);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        cursors[i].run = &runs[i];
        cursors[i].index = i;
        if (cursors[i].ready(file))
            next.push(i);
    }
    while (!next.empty()) {
        const std::size_t first = next.top();
        next.pop();
        Cursor &c = cursors[first];
        // The name is a view into the cursor's piece and holds only during the call, as loading
        // the next piece replaces it.
        emit(c.name(), c.bytes[std::size_t(c.at)], first);
        // The same name in earlier runs is passed over.
        while (!next.empty() && cursors[next.top()].name() == c.name()) {
            Cursor &other = cursors[next.top()];
            // The queue compares cursors by their current names, so one has to leave it before it
            // advances.
            next.pop();
            ++other.at;
            if (other.ready(file))
                next.push(other.index);
        }
        // Advanced only now, since the loop above still compares with this name. A name repeated
        // within this run would be emitted again, so each run must hold a name once.
        ++c.at;
        if (c.ready(file))
            next.push(first);
    }
}

} // namespace pm
