// SPDX-License-Identifier: GPL-3.0-or-later
// Working out an undo from a Run's journal and the directory as it is now: what comes back, what
// goes, and what is left because it changed since the Run.

#include "journal/undoPlan.h"

#include <QMap>
#include <QtTest>

using namespace pm::journal;

namespace {

using Files = QMap<QString, QByteArray>;

// Models a directory as a map from name to contents, so an undo is worked out and checked without
// touching the disk. A row gives the run's entries, the directory as it is now, the one expected
// afterwards and the outcome of each entry. The test plans the undo through a reader over the map,
// applies the planned states to a copy and compares. Contents are one repeated letter, and an edit
// flips bits in one byte, so a, a2 and a3 are successive states of one file.
QByteArray bytesOf(char fill, qsizetype size = 64)
{
    return QByteArray(size, fill);
}

// Takes its argument by value, so the caller's bytes stay as they were. Xor with a non-zero value
// cannot give the same byte back, so the result always differs.
QByteArray edited(QByteArray b, qsizetype at)
{
    b[at] = char(b[at] ^ 0x11);
    return b;
}

// The map is captured by value, so the function outlives its argument. A missing name gives
// nullopt, which differs from an empty file.
CurrentFile reader(const Files &files)
{
    return [files](const QString &name) -> std::optional<QByteArray> {
        if (!files.contains(name))
            return std::nullopt;
        return files.value(name);
    };
}

// The directory once the plan's final states are put in place.
Files applied(Files files, const UndoPlan &plan)
{
    // A state without bytes means that the name must be gone afterwards.
    for (const FinalState &f : plan.changes) {
        if (f.bytes)
            files.insert(f.name, *f.bytes);
        else
            files.remove(f.name);
    }
    return files;
}

} // namespace

class TestUndoPlan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void undo_data();
    void undo();
};

void TestUndoPlan::undo_data()
{
    QTest::addColumn<QList<FileEntry>>("entries");
    QTest::addColumn<Files>("now");
    QTest::addColumn<Files>("expected");
    QTest::addColumn<QList<UndoOutcome>>("outcomes");

    const QByteArray a = bytesOf('a');
    const QByteArray a2 = edited(a, 6);
    const QByteArray a3 = edited(a2, 40);
    const QByteArray user = bytesOf('u');

    QTest::newRow("changed in place") << QList<FileEntry>{changedEntry(Action::ChangedInPlace, "A.h5e", "A.h5e", a, a2)}
                                      << Files{{"A.h5e", a2}} << Files{{"A.h5e", a}}
                                      << QList<UndoOutcome>{UndoOutcome::PutBack};
    QTest::newRow("changed since the Run")
        << QList<FileEntry>{changedEntry(Action::ChangedInPlace, "A.h5e", "A.h5e", a, a2)} << Files{{"A.h5e", user}}
        << Files{{"A.h5e", user}} << QList<UndoOutcome>{UndoOutcome::Left};
    // Both entries touch A.h5e, so they are undone from the last one: a3 goes back to a2, which is
    // what the first entry left, and then A.h5e goes and A.5xe returns with a. Held against the
    // directory alone, the first entry would find a3 and look changed.
    QTest::newRow("converted, then edited: both go back")
        << QList<FileEntry>{changedEntry(Action::ConvertedAndRenamed, "A.5xe", "A.h5e", a, a2),
                            changedEntry(Action::ChangedInPlace, "A.h5e", "A.h5e", a2, a3)}
        << Files{{"A.h5e", a3}} << Files{{"A.5xe", a}}
        << QList<UndoOutcome>{UndoOutcome::PutBack, UndoOutcome::PutBack};
    // A.h5e still holds what the run wrote, but bringing A.5xe back would overwrite the user's
    // file, so both names stay as they are.
    QTest::newRow("converted, old name taken since")
        << QList<FileEntry>{changedEntry(Action::ConvertedAndRenamed, "A.5xe", "A.h5e", a, a2)}
        << Files{{"A.h5e", a2}, {"A.5xe", user}} << Files{{"A.h5e", a2}, {"A.5xe", user}}
        << QList<UndoOutcome>{UndoOutcome::Left};
    // The converted bytes exist under B.h5e, but files are matched by name, so the entry is left.
    QTest::newRow("converted, renamed since")
        << QList<FileEntry>{changedEntry(Action::ConvertedAndRenamed, "A.5xe", "A.h5e", a, a2)} << Files{{"B.h5e", a2}}
        << Files{{"B.h5e", a2}} << QList<UndoOutcome>{UndoOutcome::Left};
    QTest::newRow("created") << QList<FileEntry>{createdEntry("T.h5e", a)} << Files{{"T.h5e", a}} << Files{}
                             << QList<UndoOutcome>{UndoOutcome::Removed};
    QTest::newRow("created, changed since") << QList<FileEntry>{createdEntry("T.h5e", a)} << Files{{"T.h5e", user}}
                                            << Files{{"T.h5e", user}} << QList<UndoOutcome>{UndoOutcome::Left};
    QTest::newRow("replaced") << QList<FileEntry>{replacedEntry("T.h3e", user, a)} << Files{{"T.h3e", a}}
                              << Files{{"T.h3e", user}} << QList<UndoOutcome>{UndoOutcome::PutBack};
    QTest::newRow("removed comes back") << QList<FileEntry>{removedEntry("G.h5e", a)} << Files{} << Files{{"G.h5e", a}}
                                        << QList<UndoOutcome>{UndoOutcome::PutBack};
    QTest::newRow("removed, name taken since") << QList<FileEntry>{removedEntry("G.h5e", a)} << Files{{"G.h5e", user}}
                                               << Files{{"G.h5e", user}} << QList<UndoOutcome>{UndoOutcome::Left};
    // A Run killed after its journal was written but before this file was put in place.
    QTest::newRow("never put in place") << QList<FileEntry>{changedEntry(Action::ConvertedAndRenamed, "A.5xe", "A.h5e",
                                                                         a, a2),
                                                            createdEntry("T.h5e", a)}
                                        << Files{{"A.5xe", a}} << Files{{"A.5xe", a}}
                                        << QList<UndoOutcome>{UndoOutcome::AlreadyBack, UndoOutcome::AlreadyBack};
}

void TestUndoPlan::undo()
{
    QFETCH(QList<FileEntry>, entries);
    QFETCH(Files, now);
    QFETCH(Files, expected);
    QFETCH(QList<UndoOutcome>, outcomes);
    RunRecord run;
    run.number = 1;
    run.files = entries;
    const UndoPlan plan = planUndo(run, reader(now));
    QList<UndoOutcome> got;
    for (const UndoItem &i : plan.items)
        got << i.outcome;
    QCOMPARE(got, outcomes);
    QCOMPARE(applied(now, plan), expected);
    // A reason must be there for Left and empty for the other outcomes, so a skipped file without
    // an explanation fails.
    for (const UndoItem &i : plan.items)
        QCOMPARE(i.reason.isEmpty(), i.outcome != UndoOutcome::Left);
}

QTEST_APPLESS_MAIN(TestUndoPlan)
#include "tst_undoPlan.moc"
