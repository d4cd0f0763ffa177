// SPDX-License-Identifier: GPL-3.0-or-later
#include "fs/fileNames.h"

#include <algorithm>

namespace pm {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, and its code point; 0 when it
// does not start one. Overlong forms, encoded surrogates and code points above U+10FFFF are not
// valid (RFC 3629).
int validSequence(const unsigned char *bytes, qsizetype available, char32_t *codePoint)
{
    const unsigned char lead = bytes[0];
    int length = 0;
    unsigned char low = 0x80; // bounds of the second byte
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0; // below: overlong
        else if (lead == 0xED)
            high = 0x9F; // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90; // below: overlong
        else if (lead == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char b = bytes[i];
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi)
            return 0;
        value = (value << 6) | (b & 0x3Fu);
    }
    *codePoint = value;
    return length;
}

void appendOctal(QString &out, unsigned value)
{
    out += QLatin1Char('\\');
    out += QLatin1Char(static_cast<char>('0' + ((value >> 6) & 7u)));
    out += QLatin1Char(static_cast<char>('0' + ((value >> 3) & 7u)));
    out += QLatin1Char(static_cast<char>('0' + (value & 7u)));
}

bool isOctalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('7');
}

// Whether the code unit at `i` is half of a pair (the pair is kept as it is).
bool isPaired(const QString &s, qsizetype i)
{
    const char16_t c = s.at(i).unicode();
    if (isHighSurrogate(c))
        return i + 1 < s.size() && isLowSurrogate(s.at(i + 1).unicode());
    if (isLowSurrogate(c))
        return i > 0 && isHighSurrogate(s.at(i - 1).unicode());
    return true;
}

bool holdsSurrogate(const QString &s)
{
    for (QChar c : s) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

QByteArray encodeFileName(const QString &name)
{
    if (!holdsSurrogate(name))
        return name.toUtf8();
    QByteArray out;
    out.reserve(name.size() * 3);
    const auto appendUtf8 = [&out](char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (isHighSurrogate(c) && i + 1 < name.size() && isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(QChar::surrogateToUcs4(c, name.at(i + 1).unicode()));
            ++i;
        } else if (const std::optional<unsigned char> byte = escapedByte(QChar(c))) {
            out += static_cast<char>(*byte);
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(kReplacement);
        } else {
            appendUtf8(c);
        }
    }
    return out;
}

QString decodeFileName(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            out += QChar(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        if (const int length = validSequence(data + i, size - i, &cp); length > 0) {
            if (cp >= 0x10000) {
                out += QChar(QChar::highSurrogate(cp));
                out += QChar(QChar::lowSurrogate(cp));
            } else {
                out += QChar(static_cast<char16_t>(cp));
            }
            i += length;
        } else {
            // One byte at a time: the next byte may start a valid sequence of its own.
            out += QChar(static_cast<char16_t>(0xDC00 + b));
            ++i;
        }
    }
    return out;
}

namespace {

// `name` with its undecodable bytes and backslashes escaped, and with `controls` its control
// characters too; other lone surrogates (which decodeFileName never makes) become U+FFFD.
QString escaped(const QString &name, bool controls)
{
    const auto isControl = [controls](QChar c) { return controls && (c.unicode() < 0x20 || c.unicode() == 0x7F); };
    if (std::none_of(name.begin(), name.end(),
                     [&](QChar c) { return c.isSurrogate() || c == QLatin1Char('\\') || isControl(c); }))
        return name;
    QString out;
    out.reserve(name.size() + 16);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (const std::optional<unsigned char> byte = escapedByte(c))
            appendOctal(out, *byte);
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (isControl(c))
            appendOctal(out, c.unicode());
        else if (!isPaired(name, i))
            out += QChar(kReplacement);
        else
            out += c;
    }
    return out;
}

} // namespace

QString displayName(const QString &name)
{
    return escaped(name, true);
}

QString shownName(const QString &name)
{
    if (!holdsSurrogate(name))
        return name;
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!isPaired(name, i))
            out[i] = QChar(kReplacement);
    }
    return out;
}

QString storedName(const QString &name)
{
    return escaped(name, false);
}

std::optional<QString> nameFromStored(const QString &stored)
{
    if (!stored.contains(QLatin1Char('\\')))
        return stored;
    // The bytes the text stands for, decoded as a whole: so "\303\251" reads as the "é" those two
    // bytes are, the same QString a listing gives for that name.
    QByteArray bytes;
    bytes.reserve(stored.size());
    qsizetype plain = 0; // start of the text not yet taken
    for (qsizetype i = 0; i < stored.size();) {
        if (stored.at(i) != QLatin1Char('\\')) {
            ++i;
            continue;
        }
        bytes += encodeFileName(stored.mid(plain, i - plain));
        if (i + 1 < stored.size() && stored.at(i + 1) == QLatin1Char('\\')) {
            bytes += '\\';
            i += 2;
        } else if (i + 3 < stored.size() && stored.at(i + 1) >= QLatin1Char('0') &&
                   stored.at(i + 1) <= QLatin1Char('3') && isOctalDigit(stored.at(i + 2)) &&
                   isOctalDigit(stored.at(i + 3))) {
            const auto digit = [&stored](qsizetype at) { return unsigned(stored.at(at).unicode() - u'0'); };
            bytes += static_cast<char>((digit(i + 1) << 6) | (digit(i + 2) << 3) | digit(i + 3));
            i += 4;
        } else {
            return std::nullopt;
        }
        plain = i;
    }
    bytes += encodeFileName(stored.mid(plain));
    return decodeFileName(bytes);
}

bool fileNameLess(QAnyStringView a, QAnyStringView b)
{
    const int c = QAnyStringView::compare(a, b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return QAnyStringView::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace pm
