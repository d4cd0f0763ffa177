// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the window's tests: finding widgets by object name, and preset, bundle and setlist
// files of the larger models built from their sizes and identification bytes.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>

namespace apptest {

// The unique descendant of `root` called `name`, or nullptr if there is none or several.
template <typename T>
T *child(QObject *root, const QString &name)
{
    const QList<T *> found = root->findChildren<T *>(name);
    return found.size() == 1 ? found.first() : nullptr;
}

// Identification bytes of one model, as the files of the larger models carry them.
struct Identity {
    quint8 modelCode;
    quint8 tagA;
    quint8 tagB;
    quint8 tagC;
    quint8 presetByte12;
    quint8 presetByte13;
};
inline constexpr Identity kHd500{39, 2, 1, 48, 2, 33};
inline constexpr Identity kHd500X{45, 5, 0, 0, 2, 33};
inline constexpr Identity kDesktop{40, 3, 1, 1, 2, 33};
inline constexpr Identity kPro{41, 4, 0, 2, 2, 33};

inline constexpr int kPresetSize = 4136;
inline constexpr int kSetlistSize = 264760;
inline constexpr int kBundleSize = 2118120;

// Record offsets: one at 0 in a preset, 64 after the 56-byte header in a setlist.
inline int setlistRecord(int r) { return 56 + kPresetSize * r; }

// A file of the given kind ('e', 'b', 's') stamped with `id`; every record's inputs hold
// `input1` and `input2`, every other byte a filler pattern.
QByteArray familyFile(char kind, const Identity &id, quint8 input1 = 1, quint8 input2 = 0);

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace apptest
