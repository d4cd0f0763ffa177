// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using pm::DeviceVariant;
using pm::FileKind;

namespace fx {

// HD 300 and HD 400 have no values of their own here and get zeros; putIdentity() would write
// those as they are.
Identity identityOf(DeviceVariant v)
{
    switch (v) {
    case DeviceVariant::Hd500:
        return {39, 2, 1, 48, 2, 33};
    case DeviceVariant::Hd500X:
        return {45, 5, 0, 0, 2, 33};
    case DeviceVariant::Desktop:
        return {40, 3, 1, 1, 2, 33};
    case DeviceVariant::Pro:
        return {41, 4, 0, 2, 2, 33};
    case DeviceVariant::ProX:
        return {46, 6, 0, 0, 2, 35};
    case DeviceVariant::Hd300:
    case DeviceVariant::Hd400:
        break;
    }
    return {0, 0, 0, 0, 0, 0};
}

// The sizes nest: a setlist is 56 + 64 * 4136 = 264760 bytes, a bundle 40 + 8 * 264760 = 2118120.
qsizetype sizeOf(FileKind k)
{
    switch (k) {
    case FileKind::Preset:
        return 4136;
    case FileKind::Bundle:
        return 2118120;
    case FileKind::Setlist:
        break;
    }
    return 264760;
}

QList<qsizetype> recordStarts(FileKind k)
{
    QList<qsizetype> starts;
    switch (k) {
    case FileKind::Preset:
        starts << 0;
        break;
    case FileKind::Setlist:
        for (qsizetype r = 0; r < 64; ++r)
            starts << 56 + 4136 * r;
        break;
    case FileKind::Bundle:
        // 96 is the 40-byte bundle header plus the first setlist's 56-byte header. Set 2, slot 3
        // (s = 1, r = 2) starts at 96 + 264760 + 8272 = 273128.
        for (qsizetype s = 0; s < 8; ++s)
            for (qsizetype r = 0; r < 64; ++r)
                starts << 96 + 264760 * s + 4136 * r;
        break;
    }
    return starts;
}

// A bundle gives nine positions, its own header and one for each set; a preset gives none, so
// loops over the result do nothing for it.
QList<qsizetype> headerStarts(FileKind k)
{
    QList<qsizetype> starts;
    if (k == FileKind::Setlist)
        starts << 0;
    if (k == FileKind::Bundle) {
        starts << 0;
        for (qsizetype s = 0; s < 8; ++s)
            starts << 40 + 264760 * s;
    }
    return starts;
}

QString extensionOf(DeviceVariant model, FileKind k)
{
    // Both arrays are indexed by the enums' numeric values, so their order must follow the enums:
    // stem 1 with letter 2 gives .5xs.
    static const char *const stems[] = {"h5", "5x", "hb", "hr", "px", "h3", "h4"};
    static const char letters[] = {'e', 'b', 's'};
    return QLatin1Char('.') + QLatin1String(stems[int(model)]) + QLatin1Char(letters[int(k)]);
}

namespace {

void putIdentity(QByteArray &b, FileKind k, const Identity &id)
{
    // Headers and records keep the same values at different offsets: the tags at 11 to 13 and the
    // code at 23 in a header, the code at 11 and the tags at 19 to 21 in a record.
    for (qsizetype h : headerStarts(k)) {
        b[h + 11] = char(id.tagA);
        b[h + 12] = char(id.tagB);
        b[h + 13] = char(id.tagC);
        b[h + 23] = char(id.code);
    }
    for (qsizetype r : recordStarts(k)) {
        b[r + 11] = char(id.code);
        b[r + 19] = char(id.tagA);
        b[r + 20] = char(id.tagB);
        b[r + 21] = char(id.tagC);
    }
    // A preset's record starts at 0, so these are record offsets 12 and 13; withRealIdentity()
    // writes them in the other kinds itself.
    if (k == FileKind::Preset) {
        b[12] = char(id.byte12);
        b[13] = char(id.byte13);
    }
}

QByteArray randomBytes(qsizetype size, QRandomGenerator &gen)
{
    QByteArray b(size, Qt::Uninitialized);
    // Whole words first, then up to three single bytes: size 10 takes 2 words and 2 bytes.
    const qsizetype words = size / 4;
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), words);
    for (qsizetype i = words * 4; i < size; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

} // namespace

QByteArray randomBytes(qsizetype size, std::uint32_t seed)
{
    QRandomGenerator gen(seed);
    return randomBytes(size, gen);
}

QByteArray familyFile(FileKind k, DeviceVariant model, std::uint32_t seed, Inputs inputs)
{
    QRandomGenerator gen(seed);
    // One generator serves content and inputs, so a seed gives the same file each time; identity
    // and inputs are written over the random bytes and so come after them.
    QByteArray b = randomBytes(sizeOf(k), gen);
    putIdentity(b, k, identityOf(model));
    if (inputs == Inputs::MostlyKnown) {
        for (qsizetype r : recordStarts(k)) {
            b[r + 4134] = char(gen.bounded(14));
            b[r + 4135] = char(gen.bounded(14));
        }
    }
    return b;
}

void setInRecords(QByteArray &bytes, FileKind k, qsizetype field, std::uint8_t value)
{
    for (qsizetype r : recordStarts(k))
        bytes[r + field] = char(value);
}

QByteArray withIdentity(QByteArray bytes, FileKind k, DeviceVariant model)
{
    putIdentity(bytes, k, identityOf(model));
    return bytes;
}

QByteArray withRealIdentity(QByteArray bytes, FileKind k, DeviceVariant model, std::uint8_t byte12, std::uint8_t byte13,
                            std::uint8_t tagB, std::uint8_t tagC)
{
    const Identity table = identityOf(model);
    putIdentity(bytes, k, {table.code, table.tagA, tagB, tagC, byte12, byte13});
    for (qsizetype r : recordStarts(k)) {
        bytes[r + 12] = char(byte12);
        bytes[r + 13] = char(byte13);
    }
    return bytes;
}

QByteArray toneRecord(const QByteArray &name, std::uint8_t gain)
{
    QByteArray r(4136, '\0');
    // High byte first: 0x0007000B at 80 becomes 00 07 00 0B in bytes 80 to 83.
    const auto putType = [&r](qsizetype at, std::uint32_t type) {
        for (int i = 0; i < 4; ++i)
            r[at + i] = char((type >> (8 * (3 - i))) & 0xFF);
    };
    r.replace(40, 32, name.leftJustified(32, ' ', true));
    putType(80, 0x0007000Bu); // amp A Treadplate
    // Byte 83 is the low byte of the type just written, 0x0B = 11; bytes 339, 595 and 851 repeat
    // theirs in the same way.
    r[83] = 11;
    r[88] = 1;
    r[100] = char(gain);
    putType(336, 0x0007005Cu); // amp B Flip Top pre-amp
    r[339] = 92;
    r[344] = 0;
    putType(592, 0x01070010u); // cab A
    r[595] = 16;
    r[603] = 1;
    putType(848, 0x0107000Eu); // cab B
    r[851] = 14;
    r[859] = 0;
    r[4128] = 2;
    r[4129] = 7;
    r[4134] = 6;
    r[4135] = 0;
    r[3578] = 7;
    // Eight effect blocks of 256 bytes fill 1104 to 3151. All are marked empty first, and the two
    // in use are then written over that, so the order matters.
    for (int k = 0; k < 8; ++k)
        putType(1104 + 256 * k, 0x020DFFFFu); // empty
    putType(1104, 0x02000011u);               // Noise Gate, on, before the amps
    r[1104 + 8] = 1;
    r[1104 + 5] = 0;
    putType(1104 + 256, 0x0204001Eu); // Plate, off, after them
    r[1104 + 256 + 8] = 0;
    r[1104 + 256 + 5] = 5;
    return r;
}

QByteArray toneFile(FileKind k, DeviceVariant model, const QByteArray &name)
{
    QByteArray b(sizeOf(k), '\0');
    const QByteArray record = toneRecord(name);
    for (qsizetype r : recordStarts(k))
        b.replace(r, record.size(), record);
    // Identity comes last because each record copied in above holds zeros at those positions.
    return withRealIdentity(b, k, model);
}

bool hasIdentity(const QByteArray &bytes, FileKind k, DeviceVariant model)
{
    // putIdentity() writes up to the last record, so a file too short for that is turned away
    // first.
    if (bytes.size() < sizeOf(k))
        return false;
    QByteArray copy = bytes;
    // Writing the values into a copy changes nothing exactly when they were all there already.
    putIdentity(copy, k, identityOf(model));
    return copy == bytes;
}

bool allRecords(const QByteArray &bytes, FileKind k, qsizetype field, std::uint8_t value)
{
    for (qsizetype r : recordStarts(k)) {
        if (r + field >= bytes.size() || std::uint8_t(bytes[r + field]) != value)
            return false;
    }
    return true;
}

void setPresetName(QByteArray &bytes, qsizetype recordStart, const QByteArray &name)
{
    // Longer names are cut, so 32 bytes replace 32 and nothing behind them moves.
    const QByteArray padded = name.leftJustified(32, ' ', true);
    bytes.replace(recordStart + 40, 32, padded);
}

QByteArray compactPreset(std::uint32_t seed, const QByteArray &name)
{
    QByteArray b = randomBytes(200, seed);
    b.replace(0, 4, "H3EP");
    b.replace(40, 16, name.leftJustified(16, ' ', true));
    return b;
}

QByteArray presetWithoutEffects(DeviceVariant model, std::uint32_t seed, bool dualAmp)
{
    QByteArray b = familyFile(FileKind::Preset, model, seed);
    for (qsizetype i = 1104; i < 1104 + 8 * 256; ++i)
        b[i] = 0;
    b[347] = dualAmp ? 1 : 0;
    return b;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure these macros return from this helper only; the test is marked failed, but its
    // body runs on.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

Dir::Dir()
{
    QVERIFY(m_tmp.isValid());
}

QString Dir::file(const QString &name) const
{
    return QDir(m_tmp.path()).absoluteFilePath(name);
}

void Dir::put(const QString &name, const QByteArray &bytes) const
{
    writeFile(file(name), bytes);
}

QByteArray Dir::get(const QString &name) const
{
    return readFile(file(name));
}

bool Dir::has(const QString &name) const
{
    return QFileInfo::exists(file(name));
}

QStringList Dir::names() const
{
    return QDir(m_tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList Dir::backups() const
{
    // A missing backup directory gives an empty list.
    return QDir(file(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray Dir::backup(const QString &name) const
{
    return readFile(file(QStringLiteral("backup/") + name));
}

QMap<QString, QByteArray> Dir::snapshot() const
{
    QMap<QString, QByteArray> files;
    const QDir root(m_tmp.path());
    QDirIterator it(m_tmp.path(), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = root.relativeFilePath(it.filePath());
        // The slash keeps a name such as .patchmorphed in the snapshot.
        if (rel == QLatin1String(".patchmorph") || rel.startsWith(QLatin1String(".patchmorph/")))
            continue; // the program's journal of its Runs, not a user's file
        // Directories get a marker so that an empty one created or removed also shows up when two
        // snapshots are compared.
        files.insert(rel, it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(it.filePath()));
    }
    return files;
}

} // namespace fx
