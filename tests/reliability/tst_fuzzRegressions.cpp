// SPDX-License-Identifier: GPL-3.0-or-later
// Every input kept in fuzz/corpus/<target>/ (the seeds, and the regression case of any crash the
// fuzzers found) run through its fuzz target in this build, so that the sanitizer test build
// replays them without clang: a target traps on any broken expectation and the sanitizers stop
// the program on any fault, either of which fails this test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <array>
#include <cstddef>
#include <cstdint>

#include "describe/fileDescription.h"
#include "formats/compactLayout.h"
#include "formats/familyLayout.h"
#include "formats/newRecordImage.h"
#include "model/deviceVariant.h"
#include "ops/transforms.h"
#include "translate/translate.h"

// Each target under a name of its own instead of libFuzzer's entry point.
#define LLVMFuzzerTestOneInput fuzzInfoDescription
#include "../../fuzz/fuzz_info_description.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzLibraryRows
#include "../../fuzz/fuzz_library_rows.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzSlots
#include "../../fuzz/fuzz_slots.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzTransforms
#include "../../fuzz/fuzz_transforms.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzTranslateToCompact
#include "../../fuzz/fuzz_translate_to_compact.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzTranslateToRecord
#include "../../fuzz/fuzz_translate_to_record.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput fuzzPresetDiff
#include "../../fuzz/fuzz_preset_diff.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using Target = int (*)(const std::uint8_t *, std::size_t);

struct NamedTarget {
    const char *name;
    Target run;
};
constexpr std::array<NamedTarget, 7> kTargets{{{"fuzz_info_description", &fuzzInfoDescription},
                                               {"fuzz_library_rows", &fuzzLibraryRows},
                                               {"fuzz_slots", &fuzzSlots},
                                               {"fuzz_transforms", &fuzzTransforms},
                                               {"fuzz_translate_to_compact", &fuzzTranslateToCompact},
                                               {"fuzz_translate_to_record", &fuzzTranslateToRecord},
                                               {"fuzz_preset_diff", &fuzzPresetDiff}}};

QString corpusOf(const char *target)
{
    return QStringLiteral(PATCHMORPH_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(target);
}

bool isTarget(const QString &name)
{
    return std::any_of(kTargets.begin(), kTargets.end(), [&](const NamedTarget &t) { return name == QLatin1String(t.name); });
}

} // namespace

class TstFuzzRegressions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTargetHasInputs();
    void keptInputsRunClean_data();
    void keptInputsRunClean();
};

// Every target is replayed here and has inputs to replay (a target without any would let this
// test pass without running it), and every kept input belongs to a target.
void TstFuzzRegressions::everyTargetHasInputs()
{
    for (const NamedTarget &t : kTargets)
        QVERIFY2(!QDir(corpusOf(t.name)).entryList(QDir::Files).isEmpty(), t.name);
    const QDir fuzzDir(QStringLiteral(PATCHMORPH_SOURCE_DIR "/fuzz"));
    for (const QString &source : fuzzDir.entryList({QStringLiteral("fuzz_*.cpp")}, QDir::Files))
        QVERIFY2(isTarget(source.chopped(4)), qPrintable(source + QStringLiteral(" is not replayed here")));
    for (const QString &d : QDir(fuzzDir.filePath(QStringLiteral("corpus"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY2(isTarget(d), qPrintable(QStringLiteral("fuzz/corpus/%1 belongs to no target").arg(d)));
}

void TstFuzzRegressions::keptInputsRunClean_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    for (std::size_t i = 0; i < kTargets.size(); ++i) {
        const QDir dir(corpusOf(kTargets[i].name));
        for (const QString &f : dir.entryList(QDir::Files))
            QTest::addRow("%s/%s", kTargets[i].name, qPrintable(f)) << int(i) << dir.filePath(f);
    }
}

void TstFuzzRegressions::keptInputsRunClean()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(kTargets[std::size_t(target)].run(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                                std::size_t(bytes.size())),
             0);
}

QTEST_GUILESS_MAIN(TstFuzzRegressions)
#include "tst_fuzzRegressions.moc"
