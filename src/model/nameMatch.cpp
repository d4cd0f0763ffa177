// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/nameMatch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pm {

namespace {

// Letters and digits only, case folded: what is left of a name once its spacing is taken out.
QString squashed(const QString &name)
{
    // Built on nameKey, so case is already folded here: "Plexi Lead 100 Normal" becomes
    // "plexilead100normal". A name of punctuation alone becomes empty.
    QString s;
    for (const QChar c : nameKey(name)) {
        if (c.isLetterOrNumber())
            s += c;
    }
    return s;
}

// Edits (insert, delete, substitute, swap two neighbours) between a and b.
qsizetype editDistance(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // Cell (i, j) holds the edits between the first i characters of a and the first j of b; row 0
    // and column 0 stand for an empty prefix.
    std::vector<std::vector<qsizetype>> d(std::size_t(n + 1), std::vector<qsizetype>(std::size_t(m + 1)));
    const auto at = [&d](qsizetype i, qsizetype j) -> qsizetype & { return d[std::size_t(i)][std::size_t(j)]; };
    for (qsizetype i = 0; i <= n; ++i)
        at(i, 0) = i;
    for (qsizetype j = 0; j <= m; ++j)
        at(0, j) = j;
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // A swap of neighbours counts as one edit: "dealy" to "delay" costs 1, not the 2 of
            // two substitutions. It looks two rows back, so keeping just the previous row would
            // not do.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(n, m);
}

} // namespace

QString nameKey(const QString &name)
{
    QString key = name.toCaseFolded();
    for (QChar &c : key) {
        // Replaces one character by one, so the length stays the same.
        if (c == QChar(0x2018) || c == QChar(0x2019))
            c = QLatin1Char('\'');
    }
    return key;
}

bool sameName(const QString &a, const QString &b)
{
    return nameKey(a) == nameKey(b);
}

QStringList closestNames(const QString &given, const QStringList &known, int most)
{
    const QString g = squashed(given);
    // Every name starts with an empty string, so without this test a blank input would match the
    // whole list.
    if (g.isEmpty() || most <= 0)
        return {};
    // A short name is taken as the start of one; a longer one anywhere in it.
    const bool anywhere = g.size() >= 3;
    // One slip is allowed up to five characters, two from six, three from nine.
    const qsizetype slips = std::max<qsizetype>(1, g.size() / 3);
    struct Scored {
        qsizetype score;
        qsizetype position;
    };
    std::vector<Scored> scored;
    for (qsizetype i = 0; i < known.size(); ++i) {
        const QString k = squashed(known.at(i));
        // -1 means no match; lower scores are better, with 0 for equal names and 1 for a name that
        // holds the input.
        qsizetype score = -1;
        if (k == g)
            score = 0;
        else if (k.startsWith(g) || (anywhere && k.contains(g)))
            score = 1;
        else if (std::abs(k.size() - g.size()) <= slips) { // more slips than that cannot bridge the sizes
            // Equal names were caught above, so d is at least 1 and the score at least 2, behind
            // every containing match.
            if (const qsizetype d = editDistance(g, k); d <= slips)
                score = 1 + d;
        }
        if (score >= 0)
            scored.push_back({score, i});
    }
    // The sort must be stable: equal scores keep the order of `known`.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) { return a.score < b.score; });
    QStringList names;
    for (const Scored &s : scored) {
        if (names.size() >= most)
            break;
        // Repeated entries in `known` are offered once and do not use up the limit.
        if (!names.contains(known.at(s.position)))
            names << known.at(s.position);
    }
    return names;
}

QString didYouMean(const QStringList &names)
{
    // The texts below begin with a space so they can follow a sentence directly; no names add
    // nothing.
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return QStringLiteral(" Did you mean %1?").arg(names.first());
    return QStringLiteral(" Did you mean: %1?").arg(names.join(QStringLiteral(", ")));
}

} // namespace pm
