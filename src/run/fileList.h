// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the files a step found, in the listing's order, held in pieces of a thousand names:
// a step lets go of each piece once it has started on every file of it (releaseBefore), so that
// the names of a large directory are not held a second time, beside its listing, for the whole
// of a step.

#include "run/nameList.h"

#include <QAnyStringView>
#include <QStringList>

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
    // Name i, unless it was let go of; valid until the list is next changed.
    QAnyStringView at(qsizetype i) const
    {
        Q_ASSERT(i >= m_released * kPieceNames && i < m_size);
        return m_pieces[std::size_t(i / kPieceNames)].at(i % kPieceNames);
    }
    void append(QAnyStringView name);
    // Adds the names of `piece`, of kPieceNames names unless it is the last one added.
    void appendPiece(NameList piece);
    // Lets go of the pieces that end before name i: their names can no longer be asked for.
    void releaseBefore(qsizetype i);

private:
    std::vector<NameList> m_pieces;
    qsizetype m_size = 0;
    qsizetype m_released = 0; // pieces let go of, from the first
};

} // namespace pm
