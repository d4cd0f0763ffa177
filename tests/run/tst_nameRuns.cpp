// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of names set aside and merged: every name once, in listing order, the entry of the latest
// run that holds it, across the pieces of long runs.

#include "run/discovery.h"
#include "run/nameRuns.h"

#include <QtTest>

#include <map>

using namespace pm;

namespace {

using Entry = std::pair<QString, unsigned char>;

// The names of both kinds a list holds (bytes, and UTF-16 units), in an order of their own.
QString nameFor(int i)
{
    static const QStringList kinds{QStringLiteral("Lead %1.h5e"), QStringLiteral("lead %1.H5E"),
                                   QStringLiteral("Gr%1\u0142.h5e"), QStringLiteral("\u00e9t\u00e9 %1.5xe")};
    return kinds.at(i % kinds.size()).arg((i * 7919) % 100003);
}

NameRun runOf(SpillFile &file, const std::vector<Entry> &entries, KeepOfEqual keep)
{
    NameList names;
    std::vector<unsigned char> bytes;
    for (const auto &[name, byte] : entries) {
        names << name;
        bytes.push_back(byte);
    }
    return sortedRun(file, names, bytes, keep);
}

std::vector<std::tuple<QString, unsigned char, std::size_t>> merged(const SpillFile &file,
                                                                     const std::vector<NameRun> &runs)
{
    std::vector<std::tuple<QString, unsigned char, std::size_t>> out;
    mergeRuns(file, runs, [&out](QAnyStringView name, unsigned char byte, std::size_t run) {
        out.emplace_back(name.toString(), byte, run);
    });
    return out;
}

} // namespace

class TestNameRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortedRunKeepsOneOfEqualNames_data();
    void sortedRunKeepsOneOfEqualNames();
    void mergeTakesTheLatestRun_data();
    void mergeTakesTheLatestRun();
};

void TestNameRuns::sortedRunKeepsOneOfEqualNames_data()
{
    QTest::addColumn<bool>("keepLast");
    QTest::newRow("the first") << false;
    QTest::newRow("the last") << true;
}

void TestNameRuns::sortedRunKeepsOneOfEqualNames()
{
    QFETCH(bool, keepLast);
    // Names that differ in case only are not equal; the same name three times is.
    const std::vector<Entry> entries{{"b.h5e", 1}, {"A.h5e", 2}, {"B.h5e", 3}, {"b.h5e", 4},
                                     {"a.h5e", 5}, {"b.h5e", 6}, {"\u00e9.h5e", 7}};
    SpillFile file;
    const NameRun run = runOf(file, entries, keepLast ? KeepOfEqual::Last : KeepOfEqual::First);
    QCOMPARE(run.size, qsizetype(5));
    const auto out = merged(file, {run});
    const std::vector<std::tuple<QString, unsigned char, std::size_t>> expected{
        {"A.h5e", 2, 0}, {"a.h5e", 5, 0}, {"B.h5e", 3, 0}, {"b.h5e", keepLast ? 6 : 1, 0}, {"\u00e9.h5e", 7, 0}};
    QCOMPARE(out, expected);
}

void TestNameRuns::mergeTakesTheLatestRun_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("namesPerRun");
    QTest::newRow("one run, a piece") << 1 << 100;
    QTest::newRow("one run of many pieces") << 1 << 3 * int(NameRun::kPieceNames) + 1;
    QTest::newRow("runs across pieces") << 5 << 2 * int(NameRun::kPieceNames) + 17;
    QTest::newRow("many short runs") << 60 << 40;
    QTest::newRow("empty runs among them") << 7 << 0;
}

void TestNameRuns::mergeTakesTheLatestRun()
{
    QFETCH(int, runs);
    QFETCH(int, namesPerRun);
    // Run r holds names r*n/2 ... r*n/2 + n - 1, so half of each is in the run before: the later
    // run's entry is the one merged. The reference is kept in a map ordered as the listing.
    const auto less = [](const QString &a, const QString &b) { return fileNameLess(a, b); };
    std::map<QString, std::pair<unsigned char, std::size_t>, decltype(less)> expected(less);
    SpillFile file;
    std::vector<NameRun> all;
    for (int r = 0; r < runs; ++r) {
        std::vector<Entry> entries;
        for (int i = 0; i < namesPerRun; ++i) {
            const int n = r * namesPerRun / 2 + i;
            const auto byte = static_cast<unsigned char>((n + r) % 251);
            entries.emplace_back(nameFor(n), byte);
            expected[nameFor(n)] = {byte, std::size_t(r)};
        }
        std::reverse(entries.begin(), entries.end()); // given out of order
        all.push_back(runOf(file, entries, KeepOfEqual::First));
        QCOMPARE(all.back().size, qsizetype(namesPerRun));
    }
    const auto out = merged(file, all);
    QCOMPARE(out.size(), expected.size());
    std::size_t i = 0;
    for (const auto &[name, entry] : expected) {
        QCOMPARE(std::get<0>(out[i]), name);
        QCOMPARE(std::get<1>(out[i]), entry.first);
        QCOMPARE(std::get<2>(out[i]), entry.second);
        ++i;
    }
}

QTEST_GUILESS_MAIN(TestNameRuns)
#include "tst_nameRuns.moc"
