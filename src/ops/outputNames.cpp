// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/outputNames.h"

#include "formats/familyLayout.h"

#include <algorithm>

namespace pm::ops {

namespace {

// Turns the name bytes of a preset record into text, that text into a file stem, and a stem into a
// full name that the caller's test does not claim. The functions share no state: the caller chains
// them and supplies the fallback stem and the test.
bool cannotHold(QChar c)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || reserved.contains(c);
}

} // namespace

QString presetName(QByteArrayView record)
{
    const qsizetype end = std::min(record.size(), layout::rec::name + layout::rec::nameSize);
    if (end <= layout::rec::name)
        return {};
    const QByteArrayView field = record.sliced(layout::rec::name, end - layout::rec::name);
    QString name = QString::fromLatin1(field.data(), field.size());
    qsizetype keep = name.size();
    // Only the tail is trimmed: a NUL between letters stays, and fileStem later makes it '_'.
    while (keep > 0 && (name.at(keep - 1) == QLatin1Char(' ') || name.at(keep - 1) == QChar(0)))
        --keep;
    name.truncate(keep);
    return name;
}

bool isUnnamed(const QString &name)
{
    return name.trimmed().isEmpty() || name == QLatin1String("New Tone");
}

QString fileStem(const QString &name, const QString &fallback)
{
    QString stem = name;
    for (QChar &c : stem) {
        if (cannotHold(c))
            c = QLatin1Char('_');
    }
    // Trimming follows the replacement, so ":.a" becomes "_.a" and keeps its dot.
    qsizetype first = 0;
    while (first < stem.size() && (stem.at(first) == QLatin1Char('.') || stem.at(first) == QLatin1Char(' ')))
        ++first;
    qsizetype end = stem.size();
    while (end > first && (stem.at(end - 1) == QLatin1Char('.') || stem.at(end - 1) == QLatin1Char(' ')))
        --end;
    stem = stem.mid(first, end - first);
    return stem.isEmpty() ? fallback : stem;
}

QString uniqueName(const QString &stem, const QString &extension, const std::function<bool(const QString &)> &taken,
                   int *number)
{
    const auto nameOf = [&](int n) {
        return n <= 1 ? stem + extension : QStringLiteral("%1 %2%3").arg(stem).arg(n).arg(extension);
    };
    // A number of 3 tries "STEM 3.EXT" first; zero or less starts at 1. The loop ends only when
    // `taken` returns false.
    int n = number ? std::max(1, *number) : 1;
    while (taken(nameOf(n)))
        ++n;
    if (number)
        *number = n;
    return nameOf(n);
}

} // namespace pm::ops
