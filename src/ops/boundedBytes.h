// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of one file as the transforms see them: a position exists only when it lies inside
// both the buffer and the size of the file's kind. Reads of a missing position give nothing and
// writes to it are dropped, so a short buffer is never lengthened or indexed past its end, and
// the tail of a longer one is never touched.

#include "formats/familyLayout.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace pm::ops {

class BoundedBytes {
public:
    BoundedBytes(QByteArray &bytes, FileKind kind)
        : m_bound(std::min(bytes.size(), layout::fileSize(kind)))
    {
        // Detach once, and only when there is something to change: an empty buffer stays as it is.
        if (m_bound > 0)
            m_data = bytes.data();
    }

    bool empty() const { return m_bound <= 0; }
    bool has(qsizetype pos) const { return pos >= 0 && pos < m_bound; }

    std::optional<std::uint8_t> read(qsizetype pos) const
    {
        if (!has(pos))
            return std::nullopt;
        return static_cast<std::uint8_t>(m_data[pos]);
    }

    void write(qsizetype pos, std::uint8_t value)
    {
        if (has(pos))
            m_data[pos] = static_cast<char>(value);
    }

private:
    qsizetype m_bound = 0;
    char *m_data = nullptr;
};

} // namespace pm::ops
