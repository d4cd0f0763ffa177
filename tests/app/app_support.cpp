// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_support.h"

#include <QFile>

namespace apptest {

namespace {

// Builds model files in memory from sizes and identification bytes, and moves bytes to and from
// disk. familyFile() fills the whole buffer with a pattern first, then the two stamp functions
// overwrite the identification and input bytes at each header and record, so stamping must come
// last. A failed read gives an empty array.
void stampRecord(QByteArray &bytes, int at, const Identity &id, quint8 input1, quint8 input2)
{
    bytes[at + 11] = char(id.modelCode);
    bytes[at + 19] = char(id.tagA);
    bytes[at + 20] = char(id.tagB);
    bytes[at + 21] = char(id.tagC);
    bytes[at + 4134] = char(input1);
    bytes[at + 4135] = char(input2);
}

void stampHeader(QByteArray &bytes, int at, const Identity &id)
{
    bytes[at + 11] = char(id.tagA);
    bytes[at + 12] = char(id.tagB);
    bytes[at + 13] = char(id.tagC);
    bytes[at + 23] = char(id.modelCode);
}

} // namespace

QByteArray familyFile(char kind, const Identity &id, quint8 input1, quint8 input2)
{
    const int size = kind == 'e' ? kPresetSize : kind == 's' ? kSetlistSize : kBundleSize;
    QByteArray bytes(size, '\0');
    // The mask keeps the filler between 0 and 63, and it is the same on every call: bytes 0, 1 and
    // 2 are 3, 10 and 17.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0x3f);
    if (kind == 'e') {
        stampRecord(bytes, 0, id, input1, input2);
        bytes[12] = char(id.presetByte12);
        bytes[13] = char(id.presetByte13);
    } else if (kind == 's') {
        stampHeader(bytes, 0, id);
        for (int r = 0; r < 64; ++r)
            stampRecord(bytes, setlistRecord(r), id, input1, input2);
    } else {
        stampHeader(bytes, 0, id);
        for (int s = 0; s < 8; ++s) {
            stampHeader(bytes, 40 + kSetlistSize * s, id);
            // 96 is the bundle's 40-byte header plus the setlist's own 56, so setlist 1 starts its
            // records at 264856.
            for (int r = 0; r < 64; ++r)
                stampRecord(bytes, 96 + kSetlistSize * s + kPresetSize * r, id, input1, input2);
        }
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace apptest
