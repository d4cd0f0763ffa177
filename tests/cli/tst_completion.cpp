// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion script of patchmorph-cli, loaded into bash and asked what it completes
// after each of a few command lines; the names come from the program built here.

#include <QProcess>
#include <QtTest>

namespace {

// The path is fixed at build time, so the script tested is the one in the source tree and not an
// installed copy.
const QString kScript = QStringLiteral(PATCHMORPH_SOURCE_DIR "/src/cli/completion/patchmorph-cli.bash");

// The completions bash offers for `words` (the program first), the last word being completed.
QStringList complete(const QStringList &words)
{
    // Each word is put in single quotes, with a quote inside it written as '\'' to end, escape and
    // reopen the string. An empty word becomes '' and still counts as an element, which rows
    // completing "" rely on.
    QString array;
    for (const QString &w : words)
        array += QLatin1Char('\'') + QString(w).replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1String("' ");
    // The script fills the variables bash would set and calls the completion function itself. For
    // four words COMP_CWORD is 3, the last index. Exit statuses 3 and 4 tell a script that does
    // not load from one that registers no completion.
    const QString script = QStringLiteral("source '%1' || exit 3\n"
                                          "complete -p patchmorph-cli >/dev/null || exit 4\n"
                                          "COMP_WORDS=(%2)\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                          "_patchmorph_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n")
                               .arg(kScript, array);
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-c"), script});
    // A failed start, a timeout of 30 seconds or a nonzero status becomes a one-entry list, so the
    // comparison in the test fails and shows the reason.
    if (!bash.waitForFinished(30000) || bash.exitCode() != 0)
        return {QStringLiteral("bash failed: ") + QString::fromUtf8(bash.readAllStandardError())};
    // With no completions printf still prints one empty line; skipping empty parts turns it into
    // the empty list that the HD 300 row for convert expects.
    QStringList lines = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Expected lists must be written in this sorted order.
    lines.sort();
    return lines;
}

} // namespace

class TstCompletion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void completes_data()
    {
        QTest::addColumn<QStringList>("words"); // after the program
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("command") << QStringList{"ed"} << QStringList{"edit"};
        QTest::newRow("every command") << QStringList{""}
                                       << QStringList{"--help", "--version", "assemble",  "convert", "diff",
                                                      "edit",   "extract",   "history",   "info",    "list",
                                                      "ls",     "put",       "translate", "undo"};
        QTest::newRow("directory of undo")
            << QStringList{"undo", PATCHMORPH_SOURCE_DIR "/doc"} << QStringList{PATCHMORPH_SOURCE_DIR "/docs"};
        QTest::newRow("diff") << QStringList{"di"} << QStringList{"diff"};
        QTest::newRow("options of diff") << QStringList{"diff", "/tmp/A.h5e", "--b"}
                                         << QStringList{"--backup", "--bytes"};
        QTest::newRow("options of edit") << QStringList{"edit", "/tmp", "--amp"}
                                         << QStringList{"--amp1", "--amp2", "--amps-to-preamps"};
        QTest::newRow("options of translate") << QStringList{"translate", "/tmp", "--"}
                                              << QStringList{"--dry-run", "--help", "--json", "--no-backup", "--no-wait",
                                                             "--replace", "--to", "--version"};
        QTest::newRow("amp names, quoted")
            << QStringList{"edit", "/tmp", "--amp1", "flip"} << QStringList{"Flip\\ Top", "Flip\\ Top\\ Preamp"};
        QTest::newRow("cab names as info shows them") << QStringList{"edit", "/tmp", "--cab2", "412 g"}
                                                      << QStringList{"412\\ Greenback\\ 25", "412\\ Greenback\\ 30"};
        QTest::newRow("input 1 takes no Same")
            << QStringList{"edit", "/tmp", "--model", "Desktop", "--input1", ""} << QStringList{"Guitar", "Mic"};
        QTest::newRow("effects to replace") << QStringList{"translate", "/tmp", "--to", "300", "--replace", "b"}
                                            << QStringList{"Blue\\ Comp\\ Treb=", "Buzz\\ Saw="};
        QTest::newRow("picks of a replacement")
            << QStringList{"translate", "/tmp", "--to", "400", "--replace", "Tube\\ Comp=Red"}
            << QStringList{"Tube\\ Comp=Red\\ Comp"};
        QTest::newRow("picks after a split at =")
            << QStringList{"translate", "/tmp", "--to", "300", "--replace", "Tube Comp", "=", "Sy"}
            << QStringList{"Synth-O-Matic", "Synth\\ String"};
        QTest::newRow("no replacement into the family")
            << QStringList{"translate", "/tmp", "--to", "500", "--replace", ""} << QStringList{};
        QTest::newRow("inputs of the model given") << QStringList{"edit", "/tmp", "--model", "Desktop", "--input2", ""}
                                                   << QStringList{"Guitar", "Mic", "Same"};
        QTest::newRow("translation targets") << QStringList{"translate", "/tmp", "--to", "3"} << QStringList{"300"};
        QTest::newRow("no HD 300 for convert") << QStringList{"convert", "/tmp", "--to", "3"} << QStringList{};
        QTest::newRow("ls beside list") << QStringList{"l"} << QStringList{"list", "ls"};
        QTest::newRow("options of ls") << QStringList{"ls", "/tmp", "--"}
                                       << QStringList{"--csv",  "--duplicates", "--help",
                                                      "--json", "--same-names", "--version"};
        QTest::newRow("what list shows") << QStringList{"list", "i"} << QStringList{"inputs", "inz"};
        QTest::newRow("effects of") << QStringList{"list", "effects", ""} << QStringList{"300", "400"};
        QTest::newRow("setlist commands") << QStringList{"a"} << QStringList{"assemble"};
        QTest::newRow("options of put") << QStringList{"put", "A.h5e", "--"}
                                        << QStringList{"--dry-run",   "--help",    "--into",  "--json",
                                                       "--no-backup", "--no-wait", "--slots", "--version"};
        QTest::newRow("models for extract")
            << QStringList{"extract", "Live.h5s", "--to", "pro"} << QStringList{"Pro", "ProX"};
    }

    void completes()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, expected);
        QCOMPARE(complete(QStringList{QStringLiteral(PATCHMORPH_CLI_PATH)} + words), expected);
    }
};

QTEST_GUILESS_MAIN(TstCompletion)
#include "tst_completion.moc"
