// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes a Run sets aside until it needs them again: the listing of the directory between two
// steps, the names of a step's files beyond the ones it is at, the names the Run gave. They go to
// a file with no name in the system's temporary directory (TMPDIR), so a Run over a hundred
// thousand files holds no more of them in memory than a Run over a few thousand, and the file
// goes with the process however it ends. Where no such file can be made or written (no temporary
// directory, a full disk), the bytes are kept in memory instead, and the Run goes on as before.
//
// Appending is not thread-safe; reading is, as long as nothing is appended meanwhile.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pm {

class SpillFile {
public:
    SpillFile() = default;
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;
    ~SpillFile();

    // Adds `size` bytes at the end; returns where they start.
    std::uint64_t append(const void *data, std::size_t size);
    // Copies the `size` bytes at `offset` (appended before) into `out`. A temporary file the
    // system cannot read back is a failing disk: the process stops then, as if killed, and what
    // the Run put in place is left as a kill leaves it.
    void read(std::uint64_t offset, void *out, std::size_t size) const;
    std::uint64_t size() const { return m_size; }
    // Whether the bytes are in a file (else in memory).
    bool onDisk() const { return m_fd >= 0; }

private:
    void writeBuffer();
    void keepInMemory();

    static constexpr std::size_t kBufferBytes = std::size_t(64) << 10;
    int m_fd = -1;
    bool m_tried = false;          // whether a file was asked for
    std::uint64_t m_size = 0;      // bytes appended
    std::uint64_t m_inFile = 0;    // of those, the ones written to the file
    std::vector<char> m_buffer;    // the ones after, not written yet
    std::vector<char> m_memory;    // every byte, when there is no file
    bool m_inMemory = false;
};

} // namespace pm
