// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one fixture builder of the tests: family files and HD 300/400 presets built in memory from
// the layout's sizes and positions (written out here, not taken from the code under test), and a
// few file helpers.

#include "model/deviceVariant.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTemporaryDir>
#include <QString>
#include <cstdint>

namespace fx {

// The five larger models by their extension stems, for short fixture calls.
inline constexpr pm::DeviceVariant H5 = pm::DeviceVariant::Hd500;
inline constexpr pm::DeviceVariant X5 = pm::DeviceVariant::Hd500X;
inline constexpr pm::DeviceVariant Hb = pm::DeviceVariant::Desktop;
inline constexpr pm::DeviceVariant Hr = pm::DeviceVariant::Pro;
inline constexpr pm::DeviceVariant Px = pm::DeviceVariant::ProX;

struct Identity {
    std::uint8_t code, tagA, tagB, tagC, byte12, byte13;
};
Identity identityOf(pm::DeviceVariant v);

qsizetype sizeOf(pm::FileKind k);              // 4136, 2118120, 264760
QList<qsizetype> recordStarts(pm::FileKind k); // 1, 512 or 64 records
QList<qsizetype> headerStarts(pm::FileKind k); // none; setlist header; bundle and setlist headers
// ".h5e", ".5xb", ... for the seven models.
QString extensionOf(pm::DeviceVariant model, pm::FileKind k);

// `size` pseudo-random bytes from `seed`.
QByteArray randomBytes(qsizetype size, std::uint32_t seed);

// What the input fields (record offsets 4134 and 4135) of a generated family file hold.
enum class Inputs {
    Random,      // whatever the random content gives
    MostlyKnown, // codes 0..13, mostly within the families' ranges, so that a remap takes both its
                 // table and its fallbacks
};

// A file of `model` and kind `k`: pseudo-random content from `seed`, the model's identification
// bytes at every identification position.
QByteArray familyFile(pm::FileKind k, pm::DeviceVariant model, std::uint32_t seed, Inputs inputs = Inputs::Random);
// `bytes` with the identification bytes of `model` written at every identification position.
QByteArray withIdentity(QByteArray bytes, pm::FileKind k, pm::DeviceVariant model);
// `bytes` as real files of `model` hold their identity: the model's code and first tag, and
// `byte12`, `byte13` at record offsets 12, 13 (every record, not only a preset file's) and
// `tagB`, `tagC` at record offsets 20, 21 and header offsets 12, 13 (real files: 2, 39 and 2, 98).
QByteArray withRealIdentity(QByteArray bytes, pm::FileKind k, pm::DeviceVariant model, std::uint8_t byte12 = 2,
                            std::uint8_t byte13 = 39, std::uint8_t tagB = 2, std::uint8_t tagC = 98);
// Writes `value` at record offset `field` of every record.
void setInRecords(QByteArray &bytes, pm::FileKind k, qsizetype field, std::uint8_t value);
// Whether every identification position holds the values of `model`.
bool hasIdentity(const QByteArray &bytes, pm::FileKind k, pm::DeviceVariant model);
// Whether every record holds `value` at record offset `field`.
bool allRecords(const QByteArray &bytes, pm::FileKind k, qsizetype field, std::uint8_t value);

// Writes `name`, padded with spaces to 32 bytes, as the preset name (record offset 40) of the
// record that starts at `recordStart`.
void setPresetName(QByteArray &bytes, qsizetype recordStart, const QByteArray &name);
// One 4136-byte record of known blocks, named `name`: amp A Treadplate on with cab 4x12 Tread
// V-30 and mic 409 Dynamic, amp B Flip Top pre-amp off with 4x12 Greenback 25 off and 87
// Condenser, input 1 code 6 (HD 500 and Pro: Guitar+Variax at 6 and 3), input 2 Same, In-Z 1M; effect 1 Noise Gate on before the amps,
// effect 2 Plate off after them, the others empty. `gain` is amp A's first parameter byte.
QByteArray toneRecord(const QByteArray &name, std::uint8_t gain = 0x3F);
// A whole family file of kind `k` whose every record is toneRecord(name) with the identity real
// files of `model` hold (see withRealIdentity).
QByteArray toneFile(pm::FileKind k, pm::DeviceVariant model, const QByteArray &name = "Lead");

// A 200-byte HD 300/400 preset with pseudo-random content, "H3EP" and the given 16-byte name.
QByteArray compactPreset(std::uint32_t seed, const QByteArray &name = "Test Tone       ");
// A family preset whose effect blocks hold nothing the HD 300/400 can take (all zero).
QByteArray presetWithoutEffects(pm::DeviceVariant model, std::uint32_t seed, bool dualAmp);

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// A temporary chosen directory.
class Dir {
public:
    Dir();
    QString path() const { return m_tmp.path(); }
    QString file(const QString &name) const; // absolute path
    void put(const QString &name, const QByteArray &bytes) const;
    QByteArray get(const QString &name) const;
    bool has(const QString &name) const;
    // File names directly in the directory (hidden ones included), sorted.
    QStringList names() const;
    // File names in backup/, sorted.
    QStringList backups() const;
    QByteArray backup(const QString &name) const;
    // Every file below the directory with its contents, by relative path (the journal of Runs in
    // .patchmorph/ left out).
    QMap<QString, QByteArray> snapshot() const;

private:
    QTemporaryDir m_tmp;
};

} // namespace fx
