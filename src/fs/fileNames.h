// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names are bytes; the program holds them as QString. The codec here is lossless, so a name
// that is not valid UTF-8 is found, read, renamed and backed up under its own bytes:
//
// - Valid UTF-8 decodes as usual. Each byte that is not part of valid UTF-8 (a Latin-1 byte, a
//   lone continuation byte, a truncated or overlong sequence, an encoded surrogate, a code point
//   above U+10FFFF) decodes to one lone surrogate U+DC80..U+DCFF (U+DC00 plus the byte), as
//   Python's "surrogateescape" does. Such a surrogate never comes from valid UTF-8, and encoding
//   turns it back into its byte, so encodeFileName(decodeFileName(b)) == b for every b.
// - A QString that holds other lone surrogates (none that decodeFileName makes) encodes them as
//   U+FFFD.
//
// Three text forms of a decoded name:
// - displayName: the command line's text and JSON. Each undecodable byte, each control character
//   (U+0000..U+001F, U+007F) and the backslash are escaped, GNU-style: "\351", "\012", "\\". The
//   form is unambiguous (nameFromStored reads it back) and a name cannot break a line of output.
// - shownName: the window's look, as QFile::decodeName shows a name: U+FFFD for each
//   undecodable byte.
// - storedName: what a stored file (JSON) keeps. A backslash becomes "\\" and each undecodable byte
//   a backslash and exactly three octal digits ("\351"); nothing else changes, so every valid
//   UTF-8 name without a backslash is stored as it is. nameFromStored reads it back; a backslash
//   followed by anything but "\" or three octal digits (000..377) is no stored name (nullopt).

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace pm {

QByteArray encodeFileName(const QString &name);
QString decodeFileName(QByteArrayView bytes);

QString displayName(const QString &name);
QString shownName(const QString &name);

QString storedName(const QString &name);
std::optional<QString> nameFromStored(const QString &stored);

// The name of the file a path leads to: what follows its last slash (all of it when it has none).
inline QStringView fileNameOf(const QString &path)
{
    return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
QStringView fileNameOf(const QString &&path) = delete; // the view would outlive its string

// The byte a decoded name's code unit stands for when it is an undecodable byte.
inline std::optional<unsigned char> escapedByte(QChar c)
{
    if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
        return static_cast<unsigned char>(c.unicode() - 0xDC00);
    return std::nullopt;
}

// The listing order of findFiles: by file name ignoring case (ties broken by exact case, so the
// order never depends on the file system).
bool fileNameLess(QAnyStringView a, QAnyStringView b);

} // namespace pm
