// SPDX-License-Identifier: GPL-3.0-or-later
// The man pages of patchmorph-cli and of the window: each renders without a warning, carries this
// build's version, and documents exactly the options its program (and each subcommand) accepts.

#include "packaging_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace pm::packaging;

namespace {

// Compares the man pages with the programs they describe. The pages are rendered by man and
// checked by groff, and both tests take their rows from pages_data. For the options, a program's
// --help output and the matching section of the roff source are each reduced to a set of long
// options by longOptions, and the two sets must be equal. The source is read through subsection,
// which strips the roff escapes that would otherwise hide the options from the pattern.
const QString kPage = QStringLiteral(PATCHMORPH_MAN_PAGE);
const QString kWindowPage = QStringLiteral(PATCHMORPH_WINDOW_MAN_PAGE);

// The pattern is compiled once, on first use. The lookbehind refuses dashes that follow a word
// character or another dash, so a--b and a ruled line of dashes give nothing, while --output=FILE
// gives --output.
const QRegularExpression &longOption()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\w-])--[a-z0-9][a-z0-9-]*"));
    return re;
}

// A set, so an option named several times counts once and the order of mention is irrelevant.
QSet<QString> longOptions(const QString &text)
{
    QSet<QString> options;
    for (const QRegularExpressionMatch &m : longOption().globalMatch(text))
        options.insert(m.captured());
    return options;
}

// The roff source of the page's (sub)section ".SS name" or ".SH name", up to the next one.
QString subsection(const QString &name, const QString &page = kPage)
{
    // The result is empty both when the page cannot be opened and when no heading has that name.
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString text;
    bool inside = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        // Either kind of heading ends the text, so a .SH section stops at its first .SS.
        if (line.startsWith(QLatin1String(".SS")) || line.startsWith(QLatin1String(".SH"))) {
            if (inside)
                break;
            // mid(3) drops the macro name: ".SS convert" leaves "convert". The comparison is
            // exact, including case.
            inside = line.mid(3).trimmed() == name;
            continue;
        }
        if (inside)
            text += line;
    }
    // Plain text: roff's minus sign becomes a hyphen, font changes go.
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    // Font changes must go before options are searched: in \fB--name the B is a word character
    // directly before the dashes, and the lookbehind would reject the option.
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]"));
    text.remove(fonts);
    return text;
}

// The iteration order of a QSet is unspecified; sorting keeps failure messages readable and
// stable.
QString sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QLatin1Char(' '));
}

} // namespace

class ManPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows shared by the two page tests. The window's page is added only when the window is built.
    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("patchmorph-cli") << kPage << "PATCHMORPH-CLI"
                                        << QStringList{"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS",
                                                       "EXIT STATUS", "FILES", "EXAMPLES"};
        if (PATCHMORPH_WITH_WINDOW)
            QTest::newRow("patchmorph") << kWindowPage << "PATCHMORPH"
                                        << QStringList{"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                                       "FILES", "EXAMPLES", "SEE ALSO"};
    }

    // QtTest looks up the data function by the test's name plus _data, so each test needs its own
    // forwarding function.
    void rendersWithoutWarnings_data() { pages_data(); }

    void rendersWithoutWarnings()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        QFETCH(QStringList, headings);
        QProcessEnvironment env;
        // A fixed width keeps the layout, and with it the footer matched below, independent of the
        // tester's terminal.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        const QStringList args{QStringLiteral("--warnings"), QStringLiteral("-l"), page};
        const ToolResult result = runTool(QStringLiteral("man"), args, 60000, env);
        QVERIFY2(result.started && result.exitCode == 0 && result.err.isEmpty(),
                 qPrintable(describe(QStringLiteral("man"), args, result)));
        const QString text = QString::fromUtf8(result.out);
        // The heading must fill a line by itself from the first column; the same word within a
        // sentence does not count.
        for (const QString &heading : headings)
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^%1$").arg(heading),
                                                      QRegularExpression::MultilineOption)),
                     qPrintable(heading));
        // The build fills in the footer; a misspelt variable would leave its place empty.
        const QRegularExpression footer(QStringLiteral("^Patchmorph %1 +\\d{4}-\\d{2}-\\d{2} +%2\\(1\\)$")
                                            .arg(QRegularExpression::escape(QStringLiteral(PATCHMORPH_VERSION)), title),
                                        QRegularExpression::MultilineOption);
        // The version is escaped in the pattern, so its dots match only dots.
        QVERIFY2(text.contains(footer), "the footer names the version and the date");
    }

    void passesStrictRoffChecks_data() { pages_data(); }

    void passesStrictRoffChecks()
    {
        QFETCH(QString, page);
        // All of groff's warnings, with the table preprocessor the page declares.
        const QStringList args{QStringLiteral("-t"), QStringLiteral("-ww"), QStringLiteral("-z"),
                               QStringLiteral("-man"), page};
        const ToolResult result = runTool(QStringLiteral("groff"), args);
        // groff can report warnings and still exit with 0, so standard error has to be empty too.
        QVERIFY2(result.started && result.exitCode == 0 && result.err.isEmpty(),
                 qPrintable(describe(QStringLiteral("groff"), args, result)));
    }

    // The window's page documents exactly the options `patchmorph --help` lists, and the help
    // points to the page.
    void windowPageDocumentsEveryOption()
    {
        if (!PATCHMORPH_WITH_WINDOW)
            QSKIP("built without the window");
        const QStringList args{QStringLiteral("--help")};
        const ToolResult result = runTool(QStringLiteral(PATCHMORPH_WINDOW_PATH), args, 60000, {},
                                          {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")});
        QVERIFY2(result.started && result.exitCode == 0,
                 qPrintable(describe(QStringLiteral(PATCHMORPH_WINDOW_PATH), args, result)));
        const QString help = QString::fromUtf8(result.out);
        QVERIFY2(help.contains(QLatin1String("patchmorph(1)")), qPrintable(help));
        const QSet<QString> accepted = longOptions(help);
        // Proves that options were really read from the help; otherwise two empty sets would
        // agree.
        QVERIFY2(accepted.contains(QStringLiteral("--version")), qPrintable(help));
        const QSet<QString> documented = longOptions(subsection(QStringLiteral("OPTIONS"), kWindowPage));
        // Equality works in both directions, and the message lists each difference separately.
        QVERIFY2(documented == accepted,
                 qPrintable(QStringLiteral("accepted but not documented: %1; documented but not accepted: %2")
                                .arg(sorted(accepted - documented), sorted(documented - accepted))));
    }

    void documentsEveryOption_data()
    {
        QTest::addColumn<QString>("command");
        // The list is written out here, so a new subcommand is tested only once it has been added.
        for (const char *command : {"info", "ls", "diff", "list", "convert", "edit", "translate", "extract", "put",
                                    "assemble", "undo", "history"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }

    void documentsEveryOption()
    {
        QFETCH(QString, command);
        const QStringList args{command, QStringLiteral("--help")};
        const ToolResult result = runTool(QStringLiteral(PATCHMORPH_CLI_PATH), args);
        QVERIFY2(result.started && result.exitCode == 0,
                 qPrintable(describe(QStringLiteral(PATCHMORPH_CLI_PATH), args, result)));
        QSet<QString> accepted = longOptions(QString::fromUtf8(result.out));
        // Help and version are the parser's own and have their place under OPTIONS.
        for (const char *common : {"--help", "--version"})
            accepted.remove(QString::fromLatin1(common));
        // Each listed command must have at least one option of its own, or an empty help would
        // match a section without options.
        QVERIFY2(!accepted.isEmpty(), "the help lists no options");

        const QString section = subsection(command);
        QVERIFY2(!section.isEmpty(), "the page has no subsection for the command");
        // Any mention in the subsection counts, even in running text. Naming another command's
        // option there, or --help, which was removed above, makes the sets differ.
        const QSet<QString> documented = longOptions(section);
        QVERIFY2(documented == accepted,
                 qPrintable(QStringLiteral("accepted but not documented: %1; documented but not accepted: %2")
                                .arg(sorted(accepted - documented), sorted(documented - accepted))));
    }
};

QTEST_GUILESS_MAIN(ManPageTest)
#include "tst_manPage.moc"
