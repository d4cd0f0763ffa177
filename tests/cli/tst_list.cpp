// SPDX-License-Identifier: GPL-3.0-or-later
// patchmorph-cli list, run as a program: the names it prints are the catalogue's, in its order,
// and every one of them is accepted by the option it is listed for.

#include "cliProcess.h"

#include "fixtures.h"
#include "model/catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace pm;

namespace {

// Skipping empty parts drops the piece after the final newline, so the result can be compared
// directly with a list of names. Blank lines in the output are ignored too.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Keeps no state between tests: each starts the program afresh and compares its output with the
// catalogue linked into the test, so a new catalogue entry needs no change here. The names listed
// are then fed back to the edit command.
class TstList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheCatalogue_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("amps") << QStringList{"list", "amps"} << catalogue::ampDeviceNames();
        QTest::newRow("cabs") << QStringList{"list", "cabs"} << catalogue::cabDeviceNames();
        // Upper case on purpose: the list name is accepted in any case.
        QTest::newRow("mics") << QStringList{"list", "MICS"} << catalogue::micList();
        QTest::newRow("inz") << QStringList{"list", "inz"} << catalogue::guitarInZList();
        // The plain listing for inputs follows the second input's list; inputsSayWhichTakesWhich
        // checks how the JSON separates the two inputs.
        QTest::newRow("inputs of the HD Pro") << QStringList{"list", "inputs", "pro"}
                                              << catalogue::source2List(InputFamily::Pro);
        QTest::newRow("HD 400 effects") << QStringList{"list", "effects", "400"} << catalogue::effectListHd400();
        // These names are spelled out instead of taken from the catalogue, so a change in the set
        // has to be made here as well.
        QTest::newRow("effects the HD 400 lacks")
            << QStringList{"list", "replace", "400"}
            << QStringList{"Tube Comp",   "Tri Chorus", "Jet Flanger", "AC Flanger",
                           "80A Flanger", "Vocoder",    "Comet Trails"};
        QTest::newRow("models") << QStringList{"list", "models"}
                                << QStringList{"500", "500X", "Desktop", "Pro", "ProX", "300", "400"};
    }

    void listsTheCatalogue()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, names);
        const auto text = fx::runCli(args);
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(text.err, QString());
        QCOMPARE(lines(text.out), names);
        // This appends to `args` itself, so the text run has to come before it.
        const auto json = fx::runCli(args << QStringLiteral("--json"));
        QCOMPARE(json.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(o.value(QLatin1String("names")).toArray(), QJsonArray::fromStringList(names));
    }

    // The two inputs may take different names, so the JSON carries a list for each besides the
    // common one.
    void inputsSayWhichTakesWhich()
    {
        const auto r = fx::runCli({"list", "inputs", "Desktop", "--json"});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value(QLatin1String("input1")).toArray(),
                 QJsonArray::fromStringList(catalogue::source1List(InputFamily::Desktop)));
        QCOMPARE(o.value(QLatin1String("input2")).toArray(),
                 QJsonArray::fromStringList(catalogue::source2List(InputFamily::Desktop)));
    }

    // Every name edit is told of (listed, and the window's text of the same entry) is taken by it,
    // in any case and with either apostrophe, for the same entry (a dry run in an empty directory).
    void listedNamesAreAccepted_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("windowTexts");
        // Listed names and window texts are paired by position, so both lists must have the same
        // order. For mics both come from micList, and that row tests only letter case and
        // apostrophes.
        QTest::newRow("amps") << "amps"
                              << "--amp2" << catalogue::ampList();
        QTest::newRow("cabs") << "cabs"
                              << "--cab1" << catalogue::cabList();
        QTest::newRow("mics") << "mics"
                              << "--mic1" << catalogue::micList();
    }

    void listedNamesAreAccepted()
    {
        QFETCH(QString, what);
        QFETCH(QString, option);
        QFETCH(QStringList, windowTexts);
        QTemporaryDir dir;
        // Gives the dry run one HD 500 preset to plan a change for.
        fx::writeFile(dir.filePath(QStringLiteral("Lead.h5e")),
                      fx::familyFile(FileKind::Preset, DeviceVariant::Hd500, 3));
        const QStringList listed = lines(fx::runCli({"list", what}).out);
        // The loop reads both lists with one index, so unequal lengths must stop the test first.
        QCOMPARE(listed.size(), windowTexts.size());
        // Returns the plan, or the error text marked as refused, so a refusal shows up as a
        // readable difference in the comparison. Comparing plans relies on --dry-run leaving the
        // preset as it was between calls.
        const auto editsAs = [&](const QString &name) {
            const auto r = fx::runCli({"edit", dir.path(), "--model", "500", option, name, "--dry-run", "--no-backup"});
            return r.exitCode == 0 ? r.out : QStringLiteral("refused: ") + r.err;
        };
        for (qsizetype i = 0; i < listed.size(); ++i) {
            // The plan's words name the entry by the window's text, whichever name was given.
            const QString expected = editsAs(windowTexts.at(i));
            // Checked before the comparisons, because two refusals with the same message would
            // otherwise count as equal.
            QVERIFY2(!expected.startsWith(QLatin1String("refused")), qPrintable(expected));
            // Builds the form a user might type: capitals throughout and a plain apostrophe in
            // place of the typographic character U+2018.
            QString typed = listed.at(i).toUpper();
            typed.replace(QChar(0x2018), QLatin1Char('\''));
            QCOMPARE(editsAs(listed.at(i)), expected);
            QCOMPARE(editsAs(typed), expected);
        }
    }

    // Covers a missing, unknown or surplus argument. Models are accepted per list: 300 is a valid
    // model name but has no inputs list, and 500 has no effects list.
    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{"list"} << "missing WHAT; one of: amps, cabs, mics, inputs, inz, models, effects";
        QTest::newRow("unknown") << QStringList{"list", "pedals"} << "unknown list 'pedals'";
        QTest::newRow("inputs without a model") << QStringList{"list", "inputs"} << "inputs takes a MODEL";
        QTest::newRow("inputs of the HD 300") << QStringList{"list", "inputs", "300"} << "unknown model '300'";
        QTest::newRow("effects of a family model") << QStringList{"list", "effects", "500"} << "unknown model '500'";
        QTest::newRow("too many") << QStringList{"list", "amps", "cabs"} << "unexpected argument 'cabs'";
    }

    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const auto r = fx::runCli(args);
        QCOMPARE(r.exitCode, 2);
        // Nothing may reach standard output on a refusal, so a script reading the names never
        // takes an error message for one.
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TstList)
#include "tst_list.moc"
