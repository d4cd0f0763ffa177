// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of convert, edit and translate as the plans they carry out, without running
// them: each row is an argv and the plan (or the usage error) it must give.

#include "cli/command.h"
#include "model/catalogue.h"
#include "plan/inputDefaults.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace pm;

// Compares what planFromArguments makes of an argv with a plan built by hand, or with a piece of
// the error message. The rows of plans_data start from startFor and look codes up in the catalogue
// by name, so they don't repeat raw bytes for amps and inputs. plans and refused put a fresh
// temporary directory in place of DIR, parse, and check the outcome; describe serves the failure
// message alone. The declaration here lets a RunPlan be a column of the test data.
Q_DECLARE_METATYPE(pm::RunPlan)

namespace {

// Index 0 stands for presets and index 2 for setlists, as the rows with --kinds show; bundles are
// between them.
constexpr KindSet kAll{true, true, true};

// Goes from the name to its index in the catalogue's list and from there to the byte. The match is
// exact, case included, and the result is taken unconditionally, so the name must be spelled as in
// the list. The argv may be looser: "flip top" has to give the same byte as "Flip Top".
std::uint8_t ampNamed(const char *name)
{
    return catalogue::ampByte(int(catalogue::ampList().indexOf(QLatin1String(name)))).value();
}

// The family matters because one name can have different codes: "Mic" is 2 in the HD 500 family
// and 12 in the Pro's.
std::uint8_t source1Named(InputFamily f, const char *name)
{
    return catalogue::source1Code(f, int(catalogue::source1List(f).indexOf(QLatin1String(name)))).value();
}

std::uint8_t inZNamed(const char *name)
{
    return catalogue::guitarInZByte(int(catalogue::guitarInZList().indexOf(QLatin1String(name)))).value();
}

// A plan with a target carries that model's default inputs even when the command has no input
// option. The plans are compared whole, so an expected plan without these defaults would not
// match. Without a target the inputs stay as RunPlan sets them.
RunPlan startFor(std::optional<DeviceVariant> target)
{
    RunPlan p;
    p.target = target;
    if (target)
        p.inputs = defaultInputs(*target);
    return p;
}

// Writes a plan as one line, for the message of a failed comparison. The replacement lists appear
// by their sizes only, so for a difference inside them look at the row itself.
QString describe(const RunPlan &p)
{
    QStringList parts;
    // -1 stands for no target, as in a translation into HD 300 or HD 400.
    parts << QStringLiteral("target %1").arg(p.target ? int(*p.target) : -1);
    for (const Conversion &c : p.conversions)
        parts << QStringLiteral("conv %1 %2%3%4").arg(int(c.source)).arg(c.kinds[0]).arg(c.kinds[1]).arg(c.kinds[2]);
    parts << QStringLiteral("fromCompact %1 to300 %2 to400 %3")
                 .arg(p.translateFromCompact)
                 .arg(p.translateToHd300)
                 .arg(p.translateToHd400);
    parts << QStringLiteral("editKinds %1%2%3").arg(p.editKinds[0]).arg(p.editKinds[1]).arg(p.editKinds[2]);
    // An unset field prints as "-", which keeps it apart from a field set to 0.
    const auto opt = [](const std::optional<std::uint8_t> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    // Three states: no cab option given, "no cab" chosen, or a cab model.
    const auto cab = [](const std::optional<CabChoice> &c) {
        return !c ? QStringLiteral("-") : c->noCab ? QStringLiteral("none") : QString::number(c->model);
    };
    // The nine strings go into a single arg() call, which fills the places in one pass.
    parts << QStringLiteral("edit %1 %2 %3 %4 %5 %6 in %7 %8 %9")
                 .arg(opt(p.edit.amp1), cab(p.edit.cab1), opt(p.edit.mic1), opt(p.edit.amp2), cab(p.edit.cab2),
                      opt(p.edit.mic2), opt(p.edit.source1), opt(p.edit.source2), opt(p.edit.impedance));
    parts << QStringLiteral("dir %1 inputs %2 %3 %4")
                 .arg(int(p.ampDirection))
                 .arg(p.inputs.source1)
                 .arg(p.inputs.source2)
                 .arg(p.inputs.impedance);
    parts << QStringLiteral("backup %1%2%3/%4%5%6/%7 dry %8")
                 .arg(p.backup.converted[0])
                 .arg(p.backup.converted[1])
                 .arg(p.backup.converted[2])
                 .arg(p.backup.edited[0])
                 .arg(p.backup.edited[1])
                 .arg(p.backup.edited[2])
                 .arg(p.backup.translationSources)
                 .arg(p.dryRun);
    parts << QStringLiteral("replace %1/%2").arg(p.hd300Replacements.size()).arg(p.hd400Replacements.size());
    return parts.join(QLatin1String("; "));
}

} // namespace

class TstRunPlans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plans_data();
    void plans();
    void refused_data();
    void refused();
};

// Fields that a row does not set are expected at their defaults, so each row also checks that its
// options leave the rest of the plan alone.
void TstRunPlans::plans_data()
{
    QTest::addColumn<QStringList>("args"); // DIR stands for an existing directory
    QTest::addColumn<RunPlan>("plan");
    QTest::addColumn<bool>("json");

    {
        RunPlan p = startFor(DeviceVariant::Hd500);
        // Without --from the sources are those of sourceOrder for the target, in that order.
        // Without --no-backup the converted files of each kind are backed up.
        for (DeviceVariant v : sourceOrder(DeviceVariant::Hd500))
            p.conversions.push_back({v, kAll});
        p.backup.converted = kAll;
        QTest::newRow("convert: every other model, every kind, backed up")
            << QStringList{"convert", "DIR", "--to", "500"} << p << false;
    }
    {
        RunPlan p = startFor(DeviceVariant::Pro);
        // The argv mixes spellings on purpose: a single dash, "PRO" and "500x" in another case,
        // and a plural beside a singular kind. Presets and setlists are chosen, which leaves the
        // middle flag false.
        p.conversions.push_back({DeviceVariant::Hd500X, {true, false, true}});
        p.dryRun = true;
        QTest::newRow("convert: one source, two kinds, no backup, dry run")
            << QStringList{"convert", "DIR", "-to", "PRO", "--from", "500x", "--kinds", "setlists,preset", "--no-backup",
                           "--dry-run", "--json"}
            << p << true;
    }
    {
        // The sources run in the target's order, whatever order they are given in.
        RunPlan p = startFor(DeviceVariant::Desktop);
        // Filters the target's order instead of writing the two sources down, so the row stays
        // right if that order changes. The argv names ProX first.
        for (DeviceVariant v : sourceOrder(DeviceVariant::Desktop)) {
            if (v == DeviceVariant::Hd500 || v == DeviceVariant::ProX)
                p.conversions.push_back({v, kAll});
        }
        p.backup.converted = kAll;
        QTest::newRow("convert: sources in the target's order")
            << QStringList{"convert", "DIR", "--from", "ProX", "--to", "desktop", "--from", "500"} << p << false;
    }
    {
        // Input fallbacks: the one given, the others at the first entry of their lists.
        RunPlan p = startFor(DeviceVariant::Hd500X);
        for (DeviceVariant v : sourceOrder(DeviceVariant::Hd500X))
            p.conversions.push_back({v, kAll});
        p.backup.converted = kAll;
        p.inputs = {source1Named(InputFamily::Hd500, "Mic"), catalogue::source2Code(InputFamily::Hd500, 0).value(),
                    catalogue::guitarInZByte(0).value()};
        QTest::newRow("convert: input fallbacks")
            << QStringList{"convert", "DIR", "--to", "500X", "--input1", "mic"} << p << false;
    }
    {
        RunPlan p = startFor(DeviceVariant::Desktop);
        p.editKinds = {false, false, true};
        // The backup covers the kinds that are edited, here setlists alone.
        p.backup.edited = p.editKinds;
        p.edit.amp1 = ampNamed("Flip Top");
        // "No cab" is a value that is set. cab1 stays unset although amp1 is given, since an amp
        // option does not bring a cab with it.
        p.edit.cab2 = CabChoice::none();
        p.edit.amp2 = ampNamed("Treadplate Pre");
        p.ampDirection = AmpDirection::AmpToPreAmp;
        QTest::newRow("edit: amps, no cab, direction, one kind")
            << QStringList{"edit", "DIR", "--model", "desktop", "--kinds", "setlist", "--amp1", "flip top", "--cab2",
                           "NO CAB", "--amp2", "Treadplate Pre", "--amps-to-preamps"}
            << p << false;
    }
    {
        RunPlan p = startFor(DeviceVariant::ProX);
        // No --kinds means each kind. The direction by itself is enough to edit, unlike the
        // refused row that has no edit option at all.
        p.editKinds = kAll;
        p.ampDirection = AmpDirection::PreAmpToAmp;
        QTest::newRow("edit: direction alone, no backup")
            << QStringList{"edit", "DIR", "--model", "ProX", "--preamps-to-amps", "--no-backup"} << p << false;
    }
    {
        // Each input option sets its own field only.
        RunPlan p = startFor(DeviceVariant::Pro);
        p.editKinds = kAll;
        p.backup.edited = kAll;
        p.edit.source1 = source1Named(InputFamily::Pro, "Guitar");
        QTest::newRow("edit: input 1 alone") << QStringList{"edit", "DIR", "--model", "pro", "--input1", "guitar"} << p
                                             << false;
        // The row above already holds its own copy of the plan, so the same object can serve the
        // next row once input 1 is cleared.
        p.edit.source1.reset();
        p.edit.impedance = inZNamed("1M");
        QTest::newRow("edit: impedance alone") << QStringList{"edit", "DIR", "--model", "pro", "--inz", "1M"} << p
                                               << false;
    }
    {
        // HD 300 is asked for by a flag and not by a target, so the plan has none.
        RunPlan p = startFor(std::nullopt);
        p.translateToHd300 = true;
        p.backup.translationSources = true;
        QTest::newRow("translate: into HD 300") << QStringList{"translate", "DIR", "--to", "300"} << p << false;
    }
    {
        RunPlan p = startFor(DeviceVariant::Hd500X);
        // Into a family model the plan has both a target and this flag. --no-backup leaves
        // translationSources at its default.
        p.translateFromCompact = true;
        QTest::newRow("translate: into a family model")
            << QStringList{"translate", "DIR", "--to", "500x", "--no-backup"} << p << false;
    }
    {
        // --replace names the boxes and their picks as the window shows them.
        using translate::EffectKind;
        RunPlan p = startFor(std::nullopt);
        p.translateToHd300 = true;
        p.backup.translationSources = true;
        // Each entry pairs an effect's key with the pick that takes its place. The argv for the
        // second one has spaces around the name and the pick, and another case, all of which the
        // parser has to accept.
        p.hd300Replacements = {{{3, 39}, {EffectKind::Slot1, 45}},
                               {{4, 28}, {EffectKind::Reverb, 10}},
                               {{6, 15}, {EffectKind::Wah, 5}}};
        QTest::newRow("translate: --replace into HD 300")
            << QStringList{"translate", "DIR", "--to", "300", "--replace", "Rotary Drum & Horn=Rotary Drum",
                           "--replace", " '63 spring = PLATE", "--replace", "Chrome Custom=Colorful"}
            << p << false;
        RunPlan q = startFor(std::nullopt);
        q.translateToHd400 = true;
        q.backup.translationSources = true;
        // Goes into the HD 400 list; the HD 300 list stays empty, and the comparison of the whole
        // plan checks that too.
        q.hd400Replacements = {{{10, 23}, {EffectKind::Slot3, 81}}};
        QTest::newRow("translate: --replace into HD 400")
            << QStringList{"translate", "DIR", "--to", "400", "--replace", "comet trails=multi-head-delay"} << q
            << false;
    }
}

void TstRunPlans::plans()
{
    QFETCH(QStringList, args);
    QFETCH(RunPlan, plan);
    QFETCH(bool, json);
    QTemporaryDir dir;
    // Replaces the capitals DIR wherever they occur in an argument, so no other argument of a row
    // may contain them. That is also what lets a row write "DIR/gone".
    for (QString &a : args)
        a.replace(QLatin1String("DIR"), dir.path());
    const cli::PlanOutcome outcome = cli::planFromArguments(args);
    const auto *error = std::get_if<cli::UsageError>(&outcome);
    // Checked before the std::get below, which would throw on a usage error and hide the parser's
    // message.
    QVERIFY2(!error, error ? qPrintable(error->message) : "");
    const cli::RunRequest &request = std::get<cli::RunRequest>(outcome);
    QCOMPARE(request.directory, dir.path());
    QCOMPARE(request.json, json);
    QVERIFY2(request.plan == plan,
             qPrintable(QStringLiteral("\n got: %1\nwant: %2").arg(describe(request.plan), describe(plan))));
}

void TstRunPlans::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // info is a command of the program, but it has no plan to give.
    QTest::newRow("info is no Run") << QStringList{"info", "DIR"} << "carries out a Run";
    QTest::newRow("unknown pick points to list")
        << QStringList{"translate", "DIR", "--to", "300", "--replace", "Tube Comp=Vetta Juice"}
        << "unknown HD 300 effect for Tube Comp 'Vetta Juice'. Valid names: Screamer, ";
    QTest::newRow("unknown pick points to list (HD 400)")
        << QStringList{"translate", "DIR", "--to", "400", "--replace", "Tube Comp=Tube Comp"}
        << "(see 'patchmorph-cli list effects 400')";
    // A request for help comes back as a usage error here, since there is no Run to carry out.
    QTest::newRow("help") << QStringList{"convert", "--help"} << "--help";
    QTest::newRow("missing directory") << QStringList{"convert", "DIR/gone", "--to", "500"} << "no such directory";
    QTest::newRow("unknown mic") << QStringList{"edit", "DIR", "--model", "500", "--mic1", "SM58"}
                                 << "unknown mic 'SM58'. Valid names: ";
    // --no-backup and --json say how to run, not what to edit, so they don't count as an edit.
    QTest::newRow("edit with nothing to edit")
        << QStringList{"edit", "DIR", "--model", "500", "--no-backup", "--json"} << "nothing to edit";
    QTest::newRow("unknown model points to list")
        << QStringList{"convert", "DIR", "--to", "501"} << "(see 'patchmorph-cli list models')";
    // The hint repeats the model, because the valid inputs depend on it.
    QTest::newRow("unknown input points to list")
        << QStringList{"edit", "DIR", "--model", "Pro", "--input2", "Aux"} << "(see 'patchmorph-cli list inputs Pro')";
}

void TstRunPlans::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The directory exists, so a row is refused for the fault it names and not for its directory.
    QTemporaryDir dir;
    for (QString &a : args)
        a.replace(QLatin1String("DIR"), dir.path());
    const cli::PlanOutcome outcome = cli::planFromArguments(args);
    const auto *error = std::get_if<cli::UsageError>(&outcome);
    QVERIFY(error);
    QVERIFY2(error->message.contains(message), qPrintable(error->message));
}

QTEST_GUILESS_MAIN(TstRunPlans)
#include "tst_runPlans.moc"
