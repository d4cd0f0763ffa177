// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the library does with its selection: presets of a setlist or bundle extracted to files,
// preset files put into slots of a setlist or bundle or made a new setlist, a bundle's setlist
// extracted. Each asks for what it needs in a dialog that shows the Preview before it offers the
// Run; the window runs both.

#include "model/deviceVariant.h"
#include "ops/slots.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QMenu;

namespace pm {

class LibraryPane;
class MainWindow;

// The selected rows that are presets: the files they are in and, within a setlist or bundle,
// their slots, in the order the view shows them.
struct LibrarySelection {
    struct Preset {
        QString path;
        ExtensionMatch file;
        ops::Slot slot; // of a setlist or bundle
    };
    std::vector<Preset> presets;

    // The one setlist or bundle every selected preset is in, or an empty string.
    QString soleContainer() const;
    // Every selected preset is a preset file of the larger models (one at least).
    bool onlyPresetFiles() const;
    QStringList presetFiles() const;
};

LibrarySelection librarySelection(const LibraryPane &pane);

class LibraryActions : public QObject {
    Q_OBJECT

public:
    LibraryActions(MainWindow *window, LibraryPane *pane);

    QMenu *menu() const { return m_menu; }
    QAction *extractFiles() const { return m_extractFiles; }
    QAction *putIntoSetlist() const { return m_put; }
    QAction *newSetlist() const { return m_assemble; }
    QAction *extractSetlist() const { return m_extractSetlist; }
    QAction *compare() const { return m_compare; }
    QAction *compareWithBackup() const { return m_compareBackup; }

Q_SIGNALS:
    // A Run or Preview of one of the actions has ended (the Preview is shown, or the report).
    void runEnded(bool dryRun);

private:
    void updateEnabled();
    void openExtract(bool setlist);
    void openPut();
    void openAssemble();
    // What differs between the two selected presets, or the one selected and its copy in backup/.
    void openCompare(bool withBackup);

    MainWindow *m_window;
    LibraryPane *m_pane;
    QMenu *m_menu;
    QAction *m_extractFiles;
    QAction *m_put;
    QAction *m_assemble;
    QAction *m_extractSetlist;
    QAction *m_compare;
    QAction *m_compareBackup;
};

} // namespace pm
