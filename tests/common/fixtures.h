#pragma once
// Fixtures for the Run tests: family files and HD 300/400 presets built in memory from the
// layout's sizes and positions (written out here, not taken from the code under test), and a few
// file helpers.

#include "model/deviceVariant.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTemporaryDir>
#include <QString>
#include <cstdint>

namespace fx {

struct Identity {
    std::uint8_t code, tagA, tagB, tagC, byte12, byte13;
};
Identity identityOf(pm::DeviceVariant v);

qsizetype sizeOf(pm::FileKind k);              // 4136, 2118120, 264760
QList<qsizetype> recordStarts(pm::FileKind k); // 1, 512 or 64 records
QList<qsizetype> headerStarts(pm::FileKind k); // none; bundle and setlist headers; setlist header

// A file of `model` and kind `k`: pseudo-random content from `seed`, the model's identification
// bytes at every identification position.
QByteArray familyFile(pm::FileKind k, pm::DeviceVariant model, std::uint32_t seed);
// `bytes` with the identification bytes of `model` written at every identification position.
QByteArray withIdentity(QByteArray bytes, pm::FileKind k, pm::DeviceVariant model);
// Writes `value` at record offset `field` of every record.
void setInRecords(QByteArray &bytes, pm::FileKind k, qsizetype field, std::uint8_t value);
// Whether every identification position holds the values of `model`.
bool hasIdentity(const QByteArray &bytes, pm::FileKind k, pm::DeviceVariant model);
// Whether every record holds `value` at record offset `field`.
bool allRecords(const QByteArray &bytes, pm::FileKind k, qsizetype field, std::uint8_t value);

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
    // Every file below the directory with its contents, by relative path.
    QMap<QString, QByteArray> snapshot() const;

private:
    QTemporaryDir m_tmp;
};

} // namespace fx
