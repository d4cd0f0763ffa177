// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixed byte images written from a table of rows: each row puts either hex bytes ("48 35 45 50")
// or a space-padded text at an offset, and every byte no row names is 0. The image is built at
// compile time; rowsValid() lets the table be checked there too (good hex, inside the image,
// no two rows over the same byte).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pm::image {

struct Row {
    std::size_t offset;
    std::string_view hex;  // pairs of hex digits separated by single spaces
    std::string_view text = {};
    std::size_t textWidth = 0; // text is padded with spaces to this width
};

constexpr Row hexRow(std::size_t offset, std::string_view hex) { return Row{offset, hex}; }
constexpr Row textRow(std::size_t offset, std::string_view text, std::size_t width)
{
    return Row{offset, {}, text, width};
}

constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Number of bytes a row writes, or 0 when it is malformed.
constexpr std::size_t rowLength(const Row &row)
{
    if (!row.hex.empty()) {
        if ((row.hex.size() + 1) % 3 != 0)
            return 0;
        for (std::size_t i = 0; i < row.hex.size(); ++i) {
            const bool separator = i % 3 == 2;
            if (separator ? row.hex[i] != ' ' : hexDigit(row.hex[i]) < 0)
                return 0;
        }
        return (row.hex.size() + 1) / 3;
    }
    return row.text.size() <= row.textWidth ? row.textWidth : 0;
}

constexpr std::uint8_t rowByte(const Row &row, std::size_t i)
{
    if (!row.hex.empty())
        return static_cast<std::uint8_t>(hexDigit(row.hex[3 * i]) * 16 + hexDigit(row.hex[3 * i + 1]));
    return static_cast<std::uint8_t>(i < row.text.size() ? row.text[i] : ' ');
}

template <std::size_t N, std::size_t R>
constexpr bool rowsValid(const std::array<Row, R> &rows)
{
    std::array<bool, N> used{};
    for (const Row &row : rows) {
        const std::size_t length = rowLength(row);
        if (length == 0 || row.offset > N || length > N - row.offset)
            return false;
        for (std::size_t i = 0; i < length; ++i) {
            if (used[row.offset + i])
                return false;
            used[row.offset + i] = true;
        }
    }
    return true;
}

template <std::size_t N, std::size_t R>
constexpr std::array<std::uint8_t, N> build(const std::array<Row, R> &rows)
{
    std::array<std::uint8_t, N> out{};
    for (const Row &row : rows) {
        const std::size_t length = rowLength(row);
        for (std::size_t i = 0; i < length && row.offset + i < N; ++i)
            out[row.offset + i] = rowByte(row, i);
    }
    return out;
}

} // namespace pm::image
