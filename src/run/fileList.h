// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the files a step found, in the listing's order, held in pieces of a thousand names:
// a step lets go of each piece once it has started on every file of it (releaseBefore), so that
// the names of a large directory are not held a second time, beside its listing, for the whole
// of a step. A list may set its pieces aside in a SpillFile as they are added: each is then read
// back when a name of it is first asked for, so a step holds the names of a piece or two at a
// time, however many files it has.

#include "run/nameList.h"
#include "run/spillFile.h"

#include <QAnyStringView>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace pm {

class FileList {
public:
    static constexpr qsizetype kPieceNames = 1024;

    FileList() = default;
    static FileList fromStringList(const QStringList &names);
    // The names not let go of yet.
    QStringList toStringList() const;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Name i, unless it was let go of; valid until the list is next changed. Not thread-safe: it
    // may read a piece back.
    QAnyStringView at(qsizetype i) const
    {
        Q_ASSERT(i >= m_released * kPieceNames && i < m_size);
        const Piece &piece = m_pieces[std::size_t(i / kPieceNames)];
        if (piece.spilled && !piece.readBack)
            readBack(piece);
        return piece.names.at(i % kPieceNames);
    }
    void append(QAnyStringView name);
    // Pieces added from now on are set aside in `file` (which the list then shares).
    void spillPiecesTo(std::shared_ptr<SpillFile> file) { m_spill = std::move(file); }
    // Adds the names of `piece`, of kPieceNames names unless it is the last one added.
    void appendPiece(NameList piece);
    // Lets go of the pieces that end before name i: their names can no longer be asked for.
    void releaseBefore(qsizetype i);

private:
    struct Piece {
        mutable NameList names;
        std::optional<NameList::Spilled> spilled; // where it was set aside, if it was
        mutable bool readBack = false;
    };
    void readBack(const Piece &piece) const;

    std::vector<Piece> m_pieces;
    std::shared_ptr<SpillFile> m_spill;
    qsizetype m_size = 0;
    qsizetype m_released = 0; // pieces let go of, from the first
};

} // namespace pm
