// SPDX-License-Identifier: GPL-3.0-or-later
#include "describe/presetIdentity.h"

#include "formats/familyLayout.h"

namespace pm::describe {

namespace {

namespace rec = layout::rec;
namespace hdr = layout::hdr;

std::optional<std::uint8_t> byteAt(QByteArrayView bytes, qsizetype pos)
{
    if (pos < 0 || pos >= bytes.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(bytes[pos]);
}

std::optional<DeviceVariant> modelOf(std::uint8_t code, std::uint8_t tagA)
{
    for (DeviceVariant v : kFamilyVariants) {
        const std::optional<layout::ModelIdentity> id = layout::identity(v);
        if (id && id->modelCode == code && id->modelTagA == tagA)
            return v;
    }
    return std::nullopt;
}

// Gathers what the headers and records say, one place at a time.
class IdentityReader {
public:
    explicit IdentityReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // A place whose model code and first tag stand at `codePos` and `tagPos`, and its version
    // bytes at the four positions given (negative: not held by this place).
    void place(qsizetype codePos, qsizetype tagPos, const std::array<qsizetype, 4> &versionPos)
    {
        const std::optional<std::uint8_t> code = byteAt(m_bytes, codePos);
        const std::optional<std::uint8_t> tag = byteAt(m_bytes, tagPos);
        if (!code || !tag)
            return; // cut off by the end of a short file: the places before it decide
        m_any = true;
        const std::optional<DeviceVariant> m = modelOf(*code, *tag);
        if (!m || (m_model && *m_model != *m))
            m_conflict = true;
        else
            m_model = m;
        for (std::size_t i = 0; i < versionPos.size(); ++i) {
            if (versionPos[i] < 0)
                continue;
            const std::optional<std::uint8_t> b = byteAt(m_bytes, versionPos[i]);
            if (!b)
                continue;
            if (!m_version[i])
                m_version[i] = b;
            else if (*m_version[i] != *b)
                m_versionMixed = true;
        }
    }

    FileIdentity result(FileKind kind) const
    {
        FileIdentity id;
        if (m_any && !m_conflict)
            id.model = m_model;
        if (!m_versionMixed && m_version[0] && m_version[1] && m_version[2] && m_version[3])
            id.version = std::array<std::uint8_t, 4>{*m_version[0], *m_version[1], *m_version[2], *m_version[3]};
        if (id.model)
            id.tableValues = layout::identifyModel(m_bytes, kind) == id.model;
        return id;
    }

private:
    QByteArrayView m_bytes;
    bool m_any = false;
    bool m_conflict = false;
    std::optional<DeviceVariant> m_model;
    std::array<std::optional<std::uint8_t>, 4> m_version{};
    bool m_versionMixed = false;
};

} // namespace

FileIdentity identifyFile(QByteArrayView bytes, FileKind kind)
{
    IdentityReader reader(bytes);
    // A header's offsets 12 and 13 hold what its records hold at 20 and 21.
    const auto header = [&](qsizetype at) {
        reader.place(at + hdr::modelCode, at + hdr::modelTagA, {-1, -1, at + hdr::modelTagB, at + hdr::modelTagC});
    };
    const auto record = [&](qsizetype at) {
        reader.place(at + rec::modelCode, at + rec::modelTagA,
                     {at + rec::presetByte12, at + rec::presetByte13, at + rec::modelTagB, at + rec::modelTagC});
    };
    for (qsizetype at : layout::headerOffsets(kind))
        header(at);
    for (qsizetype at : layout::recordOffsets(kind))
        record(at);
    return reader.result(kind);
}

QString versionText(const std::array<std::uint8_t, 4> &version)
{
    return QStringLiteral("%1.%2 %3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

} // namespace pm::describe
