// The main window's form as the window opens: every named object with its kind, place and
// text, the starting state of boxes and combo boxes, and the About window's form. Expected
// values are written out here, independent of the form's own tables.

#include "app/dialogAbout.h"
#include "app/mainWindow.h"
#include "app/projectContact.h"
#include "app_support.h"
#include "model/catalogue.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>

#include <memory>

using apptest::child;

namespace {

// name | kind | enclosing layout | row,column,row span,column span ("-": a box layout) | text
// Text "-" is not compared; a leading "*" marks a bold rich-text label.
const char kFormTable[] = R"TABLE(
fiveLbMain | QLabel | gridLayout_5 | 0,0,1,3 | POD HD 500
fiveXLbMain | QLabel | gridLayout_18 | 0,0,1,2 | POD HD 500X
desktopLbMain | QLabel | gridLayout_3 | 0,0,1,3 | POD HD Desktop
proLbmain | QLabel | gridLayout_7 | 0,0,1,3 | POD HD Pro
proXLbmain | QLabel | gridLayout_29 | 0,0,1,2 | POD HD ProX
fiveLeDirectoryChoser | QLineEdit | gridLayout_5 | 1,0,1,2 | Select a Directory with Files
fiveXLeDirectoryChoser | QLineEdit | gridLayout_18 | 1,0,1,1 | Select a Directory with Files
desktopLeDirectoryChoser | QLineEdit | gridLayout_3 | 1,0,1,2 | Select a Directory with Files
proLeDirectoryChoser | QLineEdit | gridLayout_7 | 1,0,1,2 | Select a Directory with Files
proXLeDirectoryChoser | QLineEdit | gridLayout_29 | 1,0,1,1 | Select a Directory with Files
fiveBtnBrowse | QPushButton | gridLayout_5 | 1,2,1,1 | Browse
fiveXBtnBrowse | QPushButton | gridLayout_18 | 1,1,1,1 | Browse
desktopBtnBrowse | QPushButton | gridLayout_3 | 1,2,1,1 | Browse
proBtnBrowse | QPushButton | gridLayout_7 | 1,2,1,1 | Browse
proXBtnBrowse | QPushButton | gridLayout_29 | 1,1,1,1 | Browse
fiveLbConvert | QLabel | gridLayout_5 | 2,0,1,2 | Convert POD HD 500X & Desktop & Pro & ProX Files to HD 500 Files:
fiveXLbConvert | QLabel | gridLayout_18 | 2,0,1,2 | Convert POD HD 500 & Desktop & Pro & ProX Files to HD 500X Files:
desktopConvert | QLabel | gridLayout_3 | 2,0,1,2 | Convert HD 500 & 500X & Pro & ProX Files to HD Desktop Files:
proLbConvert | QLabel | gridLayout_7 | 2,0,1,3 | Convert HD 500 & 500X & Desktop & ProX Files to HD Pro Files:
proXLbConvert | QLabel | gridLayout_29 | 2,0,1,2 | Convert HD 500 & 500X & Desktop & Pro Files to HD ProX Files:
fiveScrollAreaOne | QScrollArea | gridLayout_5 | 3,0,1,3 | -
fiveXScrollAreaOne | QScrollArea | gridLayout_18 | 3,0,1,2 | -
desktopScrollAreaOne | QScrollArea | gridLayout_3 | 3,0,1,3 | -
proScrollAreaOne | QScrollArea | gridLayout_7 | 3,0,1,3 | -
proXScrollAreaOne | QScrollArea | gridLayout_29 | 3,0,1,2 | -
fiveLbTranslate | QLabel | gridLayout_5 | 4,0,1,1 | Translate POD HD 300 & 400 Files:
fiveXLbTranslate | QLabel | gridLayout_18 | 4,0,1,1 | Translate POD HD 300 & 400 Files:
desktopXLbTranslate | QLabel | gridLayout_3 | 4,0,1,1 | Translate POD HD 300 & 400 Files:
proLbTranslate | QLabel | gridLayout_7 | 4,0,1,1 | Translate POD HD 300 & 400 Files:
proXLbTranslate | QLabel | gridLayout_29 | 4,0,1,1 | Translate POD HD 300 & 400 Files:
fiveScrollAreaThree | QScrollArea | gridLayout_5 | 5,0,1,3 | -
fiveXScrollAreaThree | QScrollArea | gridLayout_18 | 5,0,1,2 | -
desktopScrollAreaThree | QScrollArea | gridLayout_3 | 5,0,1,3 | -
proScrollAreaThree | QScrollArea | gridLayout_7 | 5,0,1,3 | -
proXScrollAreaThree | QScrollArea | gridLayout_29 | 5,0,1,2 | -
fiveLbModify | QLabel | gridLayout_5 | 6,0,1,2 | Modify HD 500 Files:
fiveXLbModify | QLabel | gridLayout_18 | 6,0,1,2 | Modify HD 500X Files:
desktopModify | QLabel | gridLayout_3 | 6,0,1,2 | Modify HD Desktop Files:
proLbModifyFiles | QLabel | gridLayout_7 | 6,0,1,2 | Modify HD Pro Files:
proXLbModifyFiles | QLabel | gridLayout_29 | 6,0,1,1 | Modify HD ProX Files:
fiveScrollAreaTwo | QScrollArea | gridLayout_5 | 7,0,1,3 | -
fiveXScrollAreaTwo | QScrollArea | gridLayout_18 | 7,0,1,2 | -
desktopScrollAreaTwo | QScrollArea | gridLayout_3 | 7,0,1,3 | -
proScrollAreaTwo | QScrollArea | gridLayout_7 | 7,0,1,3 | -
proXScrollAreaTwo | QScrollArea | gridLayout_29 | 7,0,1,2 | -
fiveLbGeneral | QLabel | gridLayout_5 | 8,0,1,2 | General:
fiveXLbGeneral | QLabel | gridLayout_18 | 8,0,1,2 | General:
lbGeneral | QLabel | gridLayout_3 | 8,0,1,1 | General:
proLbGeneral | QLabel | gridLayout_7 | 8,0,1,2 | General:
proXLbGeneral | QLabel | gridLayout_29 | 8,0,1,1 | General:
fiveChkbxBackup | QCheckBox | gridLayout_5 | 9,0,1,2 | Make backup
fiveXChkbxBackup | QCheckBox | gridLayout_18 | 9,0,1,2 | Make backup
desktopChkbxBackup | QCheckBox | gridLayout_3 | 9,0,1,1 | Make backup
proChkbxBackup | QCheckBox | gridLayout_7 | 9,0,1,2 | Make backup
proXChkbxBackup | QCheckBox | gridLayout_29 | 9,0,1,1 | Make backup
fiveLbAfterRun | QLabel | gridLayout_5 | 10,0,1,2 | 
fiveXLbAfterRun | QLabel | gridLayout_18 | 10,0,1,1 | 
desktopLbAfterRun | QLabel | gridLayout_3 | 10,0,1,2 | 
proLbAfterRun | QLabel | gridLayout_7 | 10,0,1,1 | 
proXLbAfterRun | QLabel | gridLayout_29 | 10,0,1,1 | 
fiveBtnRun | QPushButton | gridLayout_5 | 10,2,1,1 | Run
fiveXBtnRun | QPushButton | gridLayout_18 | 10,1,1,1 | Run
desktopBtnRun | QPushButton | gridLayout_3 | 10,2,1,1 | Run
proBtnRun | QPushButton | gridLayout_7 | 10,2,1,1 | Run
proXBtnRun | QPushButton | gridLayout_29 | 10,1,1,1 | Run
fiveLbPresets | QLabel | gridLayout_9 | 0,0,1,1 | Presets:
fiveChkbxPatch5xe | QCheckBox | gridLayout_9 | 1,0,1,1 | Patch HD 500X Presets to 500 (.5xe -> .h5e)
fiveChkbxPatchHbe | QCheckBox | gridLayout_9 | 2,0,1,1 | Patch HD Desktop Presets to 500 (.hbe -> .h5e)
fiveChkbxPatchHre | QCheckBox | gridLayout_9 | 3,0,1,1 | Patch HD Pro Presets to 500 (.hre -> .h5e)
fiveChkbxPatchPxe | QCheckBox | gridLayout_9 | 4,0,1,1 | Patch HD ProX Presets to 500 (.pxe -> .h5e)
label_3 | QLabel | gridLayout_9 | 5,0,1,1 | Bundles:
fiveChkbxPatch5xb | QCheckBox | gridLayout_9 | 6,0,1,1 | Patch HD 500X Bundles to 500 (.5xb -> .h5b)
fiveChkbxPatchHbb | QCheckBox | gridLayout_9 | 7,0,1,1 | Patch HD Desktop Bundles to 500 (.hbb -> .h5b)
fiveChkbxPatchHrb | QCheckBox | gridLayout_9 | 8,0,1,1 | Patch HD Pro Bundles to 500 (.hrb -> .h5b)
fiveChkbxPatchPxb | QCheckBox | gridLayout_9 | 9,0,1,1 | Patch HD ProX Bundles to 500 (.pxb -> .h5b)
label_2 | QLabel | gridLayout_9 | 10,0,1,1 | Setlists:
fiveChkbxPatch5xs | QCheckBox | gridLayout_9 | 11,0,1,1 | Patch HD 500X Setlists to 500 (.5xs -> .h5s)
fiveChkbxPatchHbs | QCheckBox | gridLayout_9 | 12,0,1,1 | Patch HD Desktop Setlists to 500 (.hbs -> .h5s)
fiveChkbxPatchHrs | QCheckBox | gridLayout_9 | 13,0,1,1 | Patch HD Pro Setlists to 500 (.hrs -> .h5s)
fiveChkbxPatchPxs | QCheckBox | gridLayout_9 | 14,0,1,1 | Patch HD ProX Setlists to 500 (.pxs -> .h5s)
fiveXLbPresets | QLabel | gridLayout_16 | 0,0,1,1 | Presets:
fiveXChkbxPatchH5e | QCheckBox | gridLayout_16 | 1,0,1,1 | Patch HD 500 Presets to 500X (.h5e -> .5xe)
fiveXChkbxPatchHbe | QCheckBox | gridLayout_16 | 2,0,1,1 | Patch HD Desktop Presets to 500X (.hbe -> .5xe)
fiveXChkbxPatchHre | QCheckBox | gridLayout_16 | 3,0,1,1 | Patch HD Pro Presets to 500X (.hre -> .5xe)
fiveXChkbxPatchPxe | QCheckBox | gridLayout_16 | 4,0,1,1 | Patch HD ProX Presets to 500X (.pxe -> .5xe)
fiveXLbBundles | QLabel | gridLayout_16 | 6,0,1,1 | Bundles:
fiveXChkbxPatchH5b | QCheckBox | gridLayout_16 | 7,0,1,1 | Patch HD 500 Bundles to 500X (.h5b -> .5xb)
fiveXChkbxPatchHbb | QCheckBox | gridLayout_16 | 8,0,1,1 | Patch HD Desktop Bundles to 500X (.hbb -> .5xb)
fiveXChkbxPatchHrb | QCheckBox | gridLayout_16 | 9,0,1,1 | Patch HD Pro Bundles to 500X (.hrb -> .5xb)
fiveXChkbxPatchPxb | QCheckBox | gridLayout_16 | 10,0,1,1 | Patch HD ProX Bundles to 500X (.pxb -> .5xb)
fiveXLbSetlists | QLabel | gridLayout_16 | 11,0,1,1 | Setlists:
fiveXChkbxPatchH5s | QCheckBox | gridLayout_16 | 12,0,1,1 | Patch HD 500 Setlists to 500X (.h5s -> .5xs)
fiveXChkbxPatchHbs | QCheckBox | gridLayout_16 | 13,0,1,1 | Patch HD Desktop Setlists to 500X (.hbs -> .5xs)
fiveXChkbxPatchHrs | QCheckBox | gridLayout_16 | 14,0,1,1 | Patch HD Pro Setlists to 500X (.hrs -> .5xs)
fiveXChkbxPatchPxs | QCheckBox | gridLayout_16 | 15,0,1,1 | Patch HD ProX Setlists to 500X (.pxs -> .5xs)
desktopLbPresets | QLabel | gridLayout_6 | 0,1,1,1 | Presets:
desktopChkbxPatchH5e | QCheckBox | gridLayout_6 | 2,1,1,1 | Patch HD 500 Presets to Desktop (.h5e -> .hbe)
desktopChkbxPatch5xe | QCheckBox | gridLayout_6 | 3,1,1,1 | Patch HD 500X Presets to Desktop (.5xe -> .hbe)
desktopChkbxPatchHre | QCheckBox | gridLayout_6 | 4,1,1,1 | Patch HD Pro Presets to Desktop (.hre -> .hbe)
desktopChkbxPatchPxe | QCheckBox | gridLayout_6 | 5,1,1,1 | Patch HD ProX Presets to Desktop (.pxe -> .hbe)
desktopLbBundles | QLabel | gridLayout_6 | 6,1,1,1 | Bundles:
desktopChkbxPatchH5b | QCheckBox | gridLayout_6 | 7,1,1,1 | Patch HD 500 Bundles to Dekstop (.h5b -> .hbb)
desktopChkbxPatch5xb | QCheckBox | gridLayout_6 | 8,1,1,1 | Patch HD 500X Bundles to Dekstop (.5xb -> .hbb)
desktopChkbxPatchHrb | QCheckBox | gridLayout_6 | 9,1,1,1 | Patch HD Pro Bundles to Dekstop (.hrb -> .hbb)
desktopChkbxPatchPxb | QCheckBox | gridLayout_6 | 10,1,1,1 | Patch HD ProX Bundles to Dekstop (.pxb -> .hbb)
desktopLbSetlists | QLabel | gridLayout_6 | 11,1,1,1 | Setlists:
desktopChkbxPatchH5s | QCheckBox | gridLayout_6 | 12,1,1,1 | Patch HD 500 Setlists to Desktop (.h5s -> .hbs)
desktopChkbxPatch5xs | QCheckBox | gridLayout_6 | 13,1,1,1 | Patch HD 500X Setlists to Desktop (.5xs -> .hbs)
desktopChkbxPatchHrs | QCheckBox | gridLayout_6 | 14,1,1,1 | Patch HD Pro Setlists to Desktop (.hrs -> .hbs)
desktopChkbxPatchPxs | QCheckBox | gridLayout_6 | 15,1,1,1 | Patch HD ProX Setlists to Desktop (.pxs -> .hbs)
proLbPresets | QLabel | gridLayout_8 | 0,0,1,1 | Presets:
proChkbxPatchH5e | QCheckBox | gridLayout_8 | 1,0,1,1 | Patch HD 500 Presets to Pro (.h5e -> .hre)
proChkbxPatch5xe | QCheckBox | gridLayout_8 | 2,0,1,1 | Patch HD 500X Presets to Pro (.5xe -> .hre)
proChkbxPatchHbe | QCheckBox | gridLayout_8 | 3,0,1,1 | Patch HD Desktop Presets to Pro (.hbe -> .hre)
proChkbxPatchPxe | QCheckBox | gridLayout_8 | 4,0,1,1 | Patch HD ProX Presets to Pro (.pxe -> .hre)
proLbBundles | QLabel | gridLayout_8 | 5,0,1,2 | Bundles:
proChkbxPatchH5b | QCheckBox | gridLayout_8 | 7,0,1,1 | Patch HD 500 Bundles to Pro (.h5b -> .hrb)
proChkbxPatch5xb | QCheckBox | gridLayout_8 | 8,0,1,1 | Patch HD 500X Bundles to Pro (.5xb -> .hrb)
proChkbxPatchHbb | QCheckBox | gridLayout_8 | 9,0,1,1 | Patch HD Desktop Bundles to Pro (.hbb -> .hrb)
proChkbxPatchPxb | QCheckBox | gridLayout_8 | 10,0,1,1 | Patch HD ProX Bundles to Pro (.pxb -> .hrb)
proLbSetlists | QLabel | gridLayout_8 | 11,0,1,1 | Setlists:
proChkbxPatchH5s | QCheckBox | gridLayout_8 | 12,0,1,1 | Patch HD 500 Setlists to Pro (.h5s -> .hrs)
proChkbxPatch5xs | QCheckBox | gridLayout_8 | 13,0,1,1 | Patch HD 500X Setlists to Pro (.5xs -> .hrs)
proChkbxPatchHbs | QCheckBox | gridLayout_8 | 14,0,1,1 | Patch HD Desktop Setlists to Pro (.hbs -> .hrs)
proChkbxPatchPxs | QCheckBox | gridLayout_8 | 15,0,1,1 | Patch HD ProX Setlists to Pro (.pxs -> .hrs)
proXLbPresets | QLabel | gridLayout_27 | 0,0,1,1 | Presets:
proXChkbxPatchH5e | QCheckBox | gridLayout_27 | 1,0,1,1 | Patch HD 500 Presets to ProX (.h5e -> .pxe)
proXChkbxPatch5xe | QCheckBox | gridLayout_27 | 2,0,1,1 | Patch HD 500X Presets to ProX (.5xe -> .pxe)
proXChkbxPatchHbe | QCheckBox | gridLayout_27 | 3,0,1,1 | Patch HD Desktop Presets to ProX (.hbe -> .pxe)
proXChkbxPatchHre | QCheckBox | gridLayout_27 | 4,0,1,1 | Patch HD Pro Presets to ProX (.hre -> .pxe)
proXLbBundles | QLabel | gridLayout_27 | 5,0,1,2 | Bundles:
proXChkbxPatchH5b | QCheckBox | gridLayout_27 | 7,0,1,1 | Patch HD 500 Bundles to ProX (.h5b -> .pxb)
proXChkbxPatch5xb | QCheckBox | gridLayout_27 | 8,0,1,1 | Patch HD 500X Bundles to ProX (.5xb -> .pxb)
proXChkbxPatchHbb | QCheckBox | gridLayout_27 | 9,0,1,1 | Patch HD Desktop Bundles to ProX (.hbb -> .pxb)
proXChkbxPatchHrb | QCheckBox | gridLayout_27 | 10,0,1,1 | Patch HD Pro Bundles to ProX (.hrb -> .pxb)
proXLbSetlists | QLabel | gridLayout_27 | 11,0,1,1 | Setlists:
proXChkbxPatchH5s | QCheckBox | gridLayout_27 | 12,0,1,1 | Patch HD 500 Setlists to ProX (.h5s -> .pxs)
proXChkbxPatch5xs | QCheckBox | gridLayout_27 | 13,0,1,1 | Patch HD 500X Setlists to ProX (.5xs -> .pxs)
proXChkbxPatchHbs | QCheckBox | gridLayout_27 | 14,0,1,1 | Patch HD Desktop Setlists to ProX (.hbs -> .pxs)
proXChkbxPatchHrs | QCheckBox | gridLayout_27 | 15,0,1,1 | Patch HD Pro Setlists to ProX (.hrs -> .pxs)
fiveLbTranslatePresets | QLabel | gridLayout_19 | 0,0,1,2 | Presets:
fiveChkbxPatchH3e | QCheckBox | gridLayout_19 | 1,0,1,2 | Translate POD HD 300 && 400 Presets (.h3e && .h4e -> .h5e)
fiveXLbTranslatePresets | QLabel | gridLayout_22 | 0,0,1,1 | Presets:
fiveXChkbxPatchH3e | QCheckBox | gridLayout_22 | 1,0,1,1 | Translate POD HD 300 && 400 Presets (.h3e && .h4e -> .5xe)
desktopLbTranslatePresets | QLabel | gridLayout_21 | 0,0,1,1 | Presets:
desktopChkbxPatchH3e | QCheckBox | gridLayout_21 | 1,0,1,1 | Translate POD HD 300 && 400 Presets (.h3e && .h4e -> .hbe)
proLbTranslatePresets | QLabel | gridLayout_20 | 0,0,1,1 | Presets:
proChkbxPatchH3e | QCheckBox | gridLayout_20 | 1,0,1,1 | Translate POD HD 300 && 400 Presets (.h3e && .h4e -> .hre)
proXLbTranslatePresets | QLabel | gridLayout_28 | 0,0,1,1 | Presets:
proXChkbxPatchH3e | QCheckBox | gridLayout_28 | 1,0,1,1 | Translate POD HD 300 && 400 Presets (.h3e && .h4e -> .pxe)
fiveLbFilesToModify | QLabel | gridLayout_4 | 0,0,1,1 | Select Files to Modify:
fiveChkbxModifyH5e | QCheckBox | gridLayout_4 | 1,0,1,1 | Modify .h5e files
fiveChkbxModifyH5b | QCheckBox | gridLayout_4 | 2,0,1,1 | Modify .h5b files
fiveChkbxModifyH5s | QCheckBox | gridLayout_4 | 3,0,1,1 | Modify .h5s files
fiveLine | QFrame | gridLayout_4 | 4,0,1,2 | -
fiveLbToEdit | QLabel | gridLayout_4 | 5,0,1,1 | Select Parameter to Modify:
fiveChkbxEditAmpToPre | QCheckBox | gridLayout_4 | 6,0,1,1 | Set all Amps to Pre Amps
fiveChkbxEditPreToAmp | QCheckBox | gridLayout_4 | 6,1,1,1 | Set all Pre Amps to Amps
fiveLine_2 | QFrame | gridLayout_4 | 7,0,1,2 | -
fiveChkbxEditFirstAmp | QCheckBox | gridLayout_4 | 9,0,1,1 | 1. Amp
fiveChkbxEditFirstCab | QCheckBox | gridLayout_4 | 9,1,1,1 | 1. Cab
fiveCbFirstAmp | QComboBox | gridLayout_4 | 10,0,1,1 | -
fiveCbFirstCab | QComboBox | gridLayout_4 | 10,1,1,1 | -
fiveChkbxEditFirstMic | QCheckBox | gridLayout_4 | 11,0,1,1 | 1. Mic
fiveCbFirstMic | QComboBox | gridLayout_4 | 12,0,1,1 | -
fiveChkbxEditSecondAmp | QCheckBox | gridLayout_4 | 13,0,1,1 | 2. Amp
fiveChkbxEditSecondCab | QCheckBox | gridLayout_4 | 13,1,1,1 | 2. Cab
fiveCbSecondAmp | QComboBox | gridLayout_4 | 14,0,1,1 | -
fiveCbSecondCab | QComboBox | gridLayout_4 | 14,1,1,1 | -
fiveChkbxEditSecondMic | QCheckBox | gridLayout_4 | 15,0,1,1 | 2. Mic
fiveCbSecondMic | QComboBox | gridLayout_4 | 16,0,1,1 | -
filveLine_2 | QFrame | gridLayout_4 | 18,0,1,1 | -
fiveChkbxEditInputs | QCheckBox | gridLayout_4 | 19,0,1,1 | Change Inputs:
fiveLbInputOne | QLabel | gridLayout_4 | 20,0,1,1 | Input Source 1
fiveLbInputTwo | QLabel | gridLayout_4 | 20,1,1,1 | Input Source 2
fiveCbSourceOne | QComboBox | gridLayout_4 | 21,0,1,1 | -
fiveCbSourceTwo | QComboBox | gridLayout_4 | 21,1,1,1 | -
fiveLbGuitarIn | QLabel | gridLayout_4 | 22,0,1,1 | Guitar IN-Z
fiveCbGuitarInput | QComboBox | gridLayout_4 | 23,0,1,1 | -
fiveXLbFilesToModify | QLabel | gridLayout_17 | 0,0,1,1 | Select Files to Modify:
fiveXChkbxModify5xe | QCheckBox | gridLayout_17 | 1,0,1,1 | Modify .5xe files
fiveXChkbxModify5xb | QCheckBox | gridLayout_17 | 2,0,1,1 | Modify .5xb files
fiveXChkbxModify5xs | QCheckBox | gridLayout_17 | 3,0,1,1 | Modify .5xs files
fiveXLine_2 | QFrame | gridLayout_17 | 4,0,1,2 | -
fiveXLbToEdit | QLabel | gridLayout_17 | 5,0,1,1 | Select Parameter to Modify:
fiveXChkbxEditAmpToPre | QCheckBox | gridLayout_17 | 6,0,1,1 | Set all Amps to Pre Amps
fiveXChkbxEditPreToAmp | QCheckBox | gridLayout_17 | 6,1,1,1 | Set all Pre Amps to Amps
fiveXLine_3 | QFrame | gridLayout_17 | 7,0,1,2 | -
fiveXChkbxEditFirstAmp | QCheckBox | gridLayout_17 | 9,0,1,1 | 1. Amp
fiveXChkbxEditFirstCab | QCheckBox | gridLayout_17 | 9,1,1,1 | 1. Cab
fiveXCbFirstAmp | QComboBox | gridLayout_17 | 10,0,1,1 | -
fiveXCbFirstCab | QComboBox | gridLayout_17 | 10,1,1,1 | -
fiveXChkbxEditFirstMic | QCheckBox | gridLayout_17 | 11,0,1,1 | 1. Mic
fiveXCbFirstMic | QComboBox | gridLayout_17 | 12,0,1,1 | -
fiveXChkbxEditSecondAmp | QCheckBox | gridLayout_17 | 13,0,1,1 | 2. Amp
fiveXChkbxEditSecondCab | QCheckBox | gridLayout_17 | 13,1,1,1 | 2. Cab
fiveXCbSecondAmp | QComboBox | gridLayout_17 | 14,0,1,1 | -
fiveXCbSecondCab | QComboBox | gridLayout_17 | 14,1,1,1 | -
fiveXChkbxEditSecondMic | QCheckBox | gridLayout_17 | 15,0,1,1 | 2. Mic
fiveXCbSecondMic | QComboBox | gridLayout_17 | 16,0,1,1 | -
fiveXLine | QFrame | gridLayout_17 | 18,0,1,1 | -
fiveXChkbxEditInputs | QCheckBox | gridLayout_17 | 19,0,1,1 | Change Inputs:
fiveXLbInputOne | QLabel | gridLayout_17 | 20,0,1,1 | Input Source 1
fiveXLbInputTwo | QLabel | gridLayout_17 | 20,1,1,1 | Input Source 2
fiveXCbSourceOne | QComboBox | gridLayout_17 | 21,0,1,1 | -
fiveXCbSourceTwo | QComboBox | gridLayout_17 | 21,1,1,1 | -
fiveXLbGuitarIn | QLabel | gridLayout_17 | 22,0,1,1 | Guitar IN-Z
fiveXCbGuitarInput | QComboBox | gridLayout_17 | 23,0,1,1 | -
desktopLbFilesToModify | QLabel | gridLayout_10 | 0,0,1,1 | Select Files to Modify:
desktopChkbxModifyHbe | QCheckBox | gridLayout_10 | 1,0,1,1 | Modify .hbe files
desktopChkbxModifyHbb | QCheckBox | gridLayout_10 | 2,0,1,1 | Modify .hbb files
desktopChkbxModifyHbs | QCheckBox | gridLayout_10 | 3,0,1,1 | Modify .hbs files
desktopLine | QFrame | gridLayout_10 | 4,0,1,2 | -
desktopLbToEdit | QLabel | gridLayout_10 | 5,0,1,1 | Select Parameter to Modify:
desktopChkbxEditAmpToPre | QCheckBox | gridLayout_10 | 6,0,1,1 | Set all Amps to Pre Amps
desktopChkbxEditPreToAmp | QCheckBox | gridLayout_10 | 6,1,1,1 | Set all Pre Amps to Amps
desktopLine_3 | QFrame | gridLayout_10 | 7,0,1,2 | -
desktopChkbxEditFirstAmp | QCheckBox | gridLayout_10 | 9,0,1,1 | 1. Amp
desktopChkbxEditFirstCab | QCheckBox | gridLayout_10 | 9,1,1,1 | 1. Cab
desktopCbFirstAmp | QComboBox | gridLayout_10 | 10,0,1,1 | -
desktopCbFirstCab | QComboBox | gridLayout_10 | 10,1,1,1 | -
desktopChkbxEditFirstMic | QCheckBox | gridLayout_10 | 11,0,1,1 | 1. Mic
desktopCbFirstMic | QComboBox | gridLayout_10 | 12,0,1,1 | -
desktopChkbxEditSecondAmp | QCheckBox | gridLayout_10 | 13,0,1,1 | 2. Amp
desktopChkbxEditSecondCab | QCheckBox | gridLayout_10 | 13,1,1,1 | 2. Cab
desktopCbSecondAmp | QComboBox | gridLayout_10 | 14,0,1,1 | -
desktopCbSecondCab | QComboBox | gridLayout_10 | 14,1,1,1 | -
desktopChkbxEditSecondMic | QCheckBox | gridLayout_10 | 15,0,1,1 | 2. Mic
desktopCbSecondMic | QComboBox | gridLayout_10 | 16,0,1,1 | -
desktopLine_2 | QFrame | gridLayout_10 | 17,0,1,2 | -
desktopChkbxEditInputs | QCheckBox | gridLayout_10 | 18,0,1,1 | Change Inputs:
desktopLbInputOne | QLabel | gridLayout_10 | 19,0,1,1 | Input Source 1
desktopLbInputTwo | QLabel | gridLayout_10 | 19,1,1,1 | Input Source 2
desktopCbSourceOne | QComboBox | gridLayout_10 | 20,0,1,1 | -
desktopCbSourceTwo | QComboBox | gridLayout_10 | 20,1,1,1 | -
desktopLbGuitarIn | QLabel | gridLayout_10 | 21,0,1,1 | Guitar IN-Z
desktopCbGuitarInput | QComboBox | gridLayout_10 | 22,0,1,1 | -
proLbFilesToModify | QLabel | gridLayout_11 | 1,0,1,1 | Select Files to Modify:
proChkbxModifyHre | QCheckBox | gridLayout_11 | 2,0,1,1 | Modify .hre files
proChkbxModifyHrb | QCheckBox | gridLayout_11 | 3,0,1,1 | Modify .hrb files
proChkbxModifyHrs | QCheckBox | gridLayout_11 | 4,0,1,1 | Modify .hrs files
proLine | QFrame | gridLayout_11 | 5,0,1,2 | -
proLbToEdit | QLabel | gridLayout_11 | 6,0,1,1 | Select Parameter to Modify:
proChkbxEditAmpToPre | QCheckBox | gridLayout_11 | 7,0,1,1 | Set all Amps to Pre Amps
proChkbxEditPreToAmp | QCheckBox | gridLayout_11 | 7,1,1,1 | Set all Pre Amps to Amps
proLine_3 | QFrame | gridLayout_11 | 8,0,1,2 | -
proChkbxEditFirstAmp | QCheckBox | gridLayout_11 | 10,0,1,1 | 1. Amp
proChkbxEditFirstCab | QCheckBox | gridLayout_11 | 10,1,1,1 | 1. Cab
proCbFirstAmp | QComboBox | gridLayout_11 | 13,0,1,1 | -
proCbFirstCab | QComboBox | gridLayout_11 | 13,1,1,1 | -
proChkbxEditFirstMic | QCheckBox | gridLayout_11 | 14,0,1,1 | 1. Mic
proCbFirstMic | QComboBox | gridLayout_11 | 15,0,1,1 | -
proChkbxEditSecondAmp | QCheckBox | gridLayout_11 | 16,0,1,1 | 2. Amp
proChkbxEditSecondCab | QCheckBox | gridLayout_11 | 16,1,1,1 | 2. Cab
proCbSecondAmp | QComboBox | gridLayout_11 | 17,0,1,1 | -
proCbSecondCab | QComboBox | gridLayout_11 | 17,1,1,1 | -
proChkbxEditSecondMic | QCheckBox | gridLayout_11 | 18,0,1,1 | 2. Mic
proCbSecondMic | QComboBox | gridLayout_11 | 19,0,1,1 | -
proLine_2 | QFrame | gridLayout_11 | 20,0,1,2 | -
proChkbxEditInputs | QCheckBox | gridLayout_11 | 21,0,1,1 | Change Inputs:
proLbInputOne | QLabel | gridLayout_11 | 22,0,1,1 | Input Source 1
proLbInputTwo | QLabel | gridLayout_11 | 22,1,1,1 | Input Source 2
proCbSourceOne | QComboBox | gridLayout_11 | 23,0,1,1 | -
proCbSourceTwo | QComboBox | gridLayout_11 | 23,1,1,1 | -
proLbGuitarIn | QLabel | gridLayout_11 | 24,0,1,1 | Guitar IN-Z
proCbGuitarInput | QComboBox | gridLayout_11 | 25,0,1,1 | -
proXLbFilesToModify | QLabel | gridLayout_26 | 1,0,1,1 | Select Files to Modify:
proXChkbxModifyPxe | QCheckBox | gridLayout_26 | 2,0,1,1 | Modify .pxe files
proXChkbxModifyPxb | QCheckBox | gridLayout_26 | 3,0,1,1 | Modify .pxb files
proXChkbxModifyPxs | QCheckBox | gridLayout_26 | 4,0,1,1 | Modify .pxs files
proXLine3 | QFrame | gridLayout_26 | 5,0,1,2 | -
proXLbToEdit | QLabel | gridLayout_26 | 6,0,1,1 | Select Parameter to Modify:
proXChkbxEditAmpToPre | QCheckBox | gridLayout_26 | 7,0,1,1 | Set all Amps to Pre Amps
proXChkbxEditPreToAmp | QCheckBox | gridLayout_26 | 7,1,1,1 | Set all Pre Amps to Amps
proXLine | QFrame | gridLayout_26 | 8,0,1,2 | -
proXChkbxEditFirstAmp | QCheckBox | gridLayout_26 | 10,0,1,1 | 1. Amp
proXChkbxEditFirstCab | QCheckBox | gridLayout_26 | 10,1,1,1 | 1. Cab
proXCbFirstAmp | QComboBox | gridLayout_26 | 13,0,1,1 | -
proXCbFirstCab | QComboBox | gridLayout_26 | 13,1,1,1 | -
proXChkbxEditFirstMic | QCheckBox | gridLayout_26 | 14,0,1,1 | 1. Mic
proXCbFirstMic | QComboBox | gridLayout_26 | 15,0,1,1 | -
proXChkbxEditSecondAmp | QCheckBox | gridLayout_26 | 16,0,1,1 | 2. Amp
proXChkbxEditSecondCab | QCheckBox | gridLayout_26 | 16,1,1,1 | 2. Cab
proXCbSecondAmp | QComboBox | gridLayout_26 | 17,0,1,1 | -
proXCbSecondCab | QComboBox | gridLayout_26 | 17,1,1,1 | -
proXChkbxEditSecondMic | QCheckBox | gridLayout_26 | 18,0,1,1 | 2. Mic
proXCbSecondMic | QComboBox | gridLayout_26 | 19,0,1,1 | -
proXLine2 | QFrame | gridLayout_26 | 20,0,1,2 | -
proXChkbxEditInputs | QCheckBox | gridLayout_26 | 21,0,1,1 | Change Inputs:
proXLbInputOne | QLabel | gridLayout_26 | 22,0,1,1 | Input Source 1
proXLbInputTwo | QLabel | gridLayout_26 | 22,1,1,1 | Input Source 2
proXCbSourceOne | QComboBox | gridLayout_26 | 23,0,1,1 | -
proXCbSourceTwo | QComboBox | gridLayout_26 | 23,1,1,1 | -
proXLbGuitarIn | QLabel | gridLayout_26 | 24,0,1,1 | Guitar IN-Z
proXCbGuitarInput | QComboBox | gridLayout_26 | 25,0,1,1 | -
tabWidget | QTabWidget | gridLayout | 0,0,1,1 | -
threeLbMain | QLabel | gridLayout_2 | 0,0,1,3 | Translate POD HD 500(X) / HD Desktop / HD Pro(X) Presets to POD HD 300 / HD 400 Presets
threeLeDirectoryChoser | QLineEdit | horizontalLayout_5 | - | Select a Directory with Presets
threeBtnbrowse | QPushButton | horizontalLayout_5 | - | Browse
threeChkbxPatchH3e | QCheckBox | horizontalLayout_7 | - | Translate Presets to POD HD 300
threeLine | QFrame | horizontalLayout_7 | - | -
threeChkbxPatchH4e | QCheckBox | horizontalLayout_7 | - | Translate Presets to POD HD 400
threeLbModify | QLabel | gridLayout_2 | 6,0,1,1 | Modify Translation:
threeStackedWidget | QStackedWidget | gridLayout_2 | 7,0,1,3 | -
threeLbGeneral | QLabel | gridLayout_2 | 9,0,1,1 | General:
threeChkbxBackup | QCheckBox | gridLayout_2 | 10,0,1,1 | Make backup
threeLbAfterRun | QLabel | gridLayout_2 | 12,0,1,2 | 
threeBtnRun | QPushButton | gridLayout_2 | 12,2,1,1 | Run
threeScrollArea300 | QScrollArea | gridLayout_12 | 0,0,1,1 | -
threeScrollArea400 | QScrollArea | gridLayout_13 | 0,0,1,1 | -
threePg3LbEffectsMapping300 | QLabel | gridLayout_14 | 0,0,1,2 | *HD 300 Missing Effects Mapping:
threePg3LbDynamics | QLabel | gridLayout_14 | 1,0,1,1 | *Dynamics:
threePg3LbTubeComp | QLabel | gridLayout_14 | 2,0,1,1 | Tube Comp:
threePg3CbTubeComp | QComboBox | gridLayout_14 | 2,1,1,1 | -
threePg3LbBlueCompTreb | QLabel | gridLayout_14 | 3,0,1,1 | Blue Comp Treb:
threePg3CbBlueComp | QComboBox | gridLayout_14 | 3,1,1,1 | -
threePg3LbVettaJuice | QLabel | gridLayout_14 | 4,0,1,1 | Vetta Juice:
threePg3CbVettaJuice | QComboBox | gridLayout_14 | 4,1,1,1 | -
threePg3LbDistortion | QLabel | gridLayout_14 | 5,0,1,1 | *Distortion:
threePg3LbBuzzSaw | QLabel | gridLayout_14 | 6,0,1,1 | Buzz Saw:
threePg3CbBuzzSaw | QComboBox | gridLayout_14 | 6,1,1,1 | -
threePg3LbModulation | QLabel | gridLayout_14 | 7,0,1,1 | *Modulation:
threePg3LbTriChorus | QLabel | gridLayout_14 | 8,0,1,1 | Tri Chorus:
threePg3CbTriChorus | QComboBox | gridLayout_14 | 8,1,1,1 | -
threePg3LbJetFlanger | QLabel | gridLayout_14 | 9,0,1,1 | Jet Flanger:
threePg3CbJetFlanger | QComboBox | gridLayout_14 | 9,1,1,1 | -
threePg3LbACFlanger | QLabel | gridLayout_14 | 10,0,1,1 | AC Flanger:
threePg3CbACFlanger | QComboBox | gridLayout_14 | 10,1,1,1 | -
threePg3Lb80AFlanger | QLabel | gridLayout_14 | 11,0,1,1 | 80A Flanger:
threePg3Cb80AFlanger | QComboBox | gridLayout_14 | 11,1,1,1 | -
threePg3LbRotaryDrum | QLabel | gridLayout_14 | 12,0,1,1 | Rotary Drum & Horn:
threePg3CbRotaryDrum | QComboBox | gridLayout_14 | 12,1,1,1 | -
threePg3LbFilter | QLabel | gridLayout_14 | 13,0,1,1 | *Filter:
threePg3LbVocoder | QLabel | gridLayout_14 | 14,0,1,1 | Vocoder:
threePg3CbVocoder | QComboBox | gridLayout_14 | 14,1,1,1 | -
threePg3LbSlowFilter | QLabel | gridLayout_14 | 15,0,1,1 | Slow Filter:
threePg3CbSlowFilter | QComboBox | gridLayout_14 | 15,1,1,1 | -
threePg3LbCometTrails | QLabel | gridLayout_14 | 16,0,1,1 | Comet Trails:
threePg3CbCometTrails | QComboBox | gridLayout_14 | 16,1,1,1 | -
threePg3LbOctiSynth | QLabel | gridLayout_14 | 17,0,1,1 | Octisynth:
threePg3CbOctiSynth | QComboBox | gridLayout_14 | 17,1,1,1 | -
threePg3LbAttackSynth | QLabel | gridLayout_14 | 18,0,1,1 | Attack Synth:
threePg3CbAttackSynth | QComboBox | gridLayout_14 | 18,1,1,1 | -
threePg3LbEqualizer | QLabel | gridLayout_14 | 19,0,1,1 | *Equalizer:
threePg3LbGraphicEQ | QLabel | gridLayout_14 | 20,0,1,1 | Graphic EQ:
threePg3CbGraphicEQ | QComboBox | gridLayout_14 | 20,1,1,1 | -
threePg3LbStudioEQ | QLabel | gridLayout_14 | 21,0,1,1 | Studio EQ:
threePg3CbStudioEQ | QComboBox | gridLayout_14 | 21,1,1,1 | -
threePg3LbMidFocusEQ | QLabel | gridLayout_14 | 22,0,1,1 | Mid Focus EQ:
threePg3CbMidFocusEQ | QComboBox | gridLayout_14 | 22,1,1,1 | -
threePg3LbDelay | QLabel | gridLayout_14 | 23,0,1,1 | *Delay:
threePg3LbMultiHeadDisplay | QLabel | gridLayout_14 | 24,0,1,1 | Multi-Head-Delay:
threePg3CbMultiHeadDelay | QComboBox | gridLayout_14 | 24,1,1,1 | -
threePg3LbReverb | QLabel | gridLayout_14 | 25,0,1,1 | *Reverb:
threePg3LbDucking | QLabel | gridLayout_14 | 26,0,1,1 | Ducking:
threePg3CbDucking | QComboBox | gridLayout_14 | 26,1,1,1 | -
threePg3Lb63Spring | QLabel | gridLayout_14 | 27,0,1,1 | '63 Spring:
threePg3Cb63Spring | QComboBox | gridLayout_14 | 27,1,1,1 | -
threePg3LbParticleVerb | QLabel | gridLayout_14 | 28,0,1,1 | Particle Verb:
threePg3CbParticleVerb | QComboBox | gridLayout_14 | 28,1,1,1 | -
threePg3LbWah | QLabel | gridLayout_14 | 29,0,1,1 | *Wah:
threePg3LbThroaty | QLabel | gridLayout_14 | 30,0,1,1 | Throaty:
threePg3CbThroaty | QComboBox | gridLayout_14 | 30,1,1,1 | -
threePg3LbChromeCustom | QLabel | gridLayout_14 | 31,0,1,1 | Chrome Custom:
threePg3CbChromeCustom | QComboBox | gridLayout_14 | 31,1,1,1 | -
threePg3LbEffectsMapping400 | QLabel | gridLayout_15 | 0,0,1,2 | *HD 400 Missing Effects Mapping:
threePg4LbDynamics | QLabel | gridLayout_15 | 1,0,1,1 | *Dynamics:
threePg4LbTubeComp | QLabel | gridLayout_15 | 2,0,1,1 | Tube Comp:
threePg4CbTubeComp | QComboBox | gridLayout_15 | 2,1,1,1 | -
threePg4LbModulation | QLabel | gridLayout_15 | 3,0,1,1 | *Modulation:
threePg4LbTriChorus | QLabel | gridLayout_15 | 4,0,1,1 | Tri Chorus:
threePg4CbTriChorus | QComboBox | gridLayout_15 | 4,1,1,1 | -
threePg4LbJetFlanger | QLabel | gridLayout_15 | 5,0,1,1 | Jet Flanger:
threePg4CbJetFlanger | QComboBox | gridLayout_15 | 5,1,1,1 | -
threePg4LbACFlanger | QLabel | gridLayout_15 | 6,0,1,1 | AC Flanger:
threePg4CbACFlanger | QComboBox | gridLayout_15 | 6,1,1,1 | -
threePg4Lb80AFlanger | QLabel | gridLayout_15 | 7,0,1,1 | 80A Flanger:
threePg4Cb80AFlanger | QComboBox | gridLayout_15 | 7,1,1,1 | -
threePg4LbFilter | QLabel | gridLayout_15 | 8,0,1,1 | *Filter:
threePg4LbVocoder | QLabel | gridLayout_15 | 9,0,1,1 | Vocoder:
threePg4CbVocoder | QComboBox | gridLayout_15 | 9,1,1,1 | -
threePg4LbCometTrails | QLabel | gridLayout_15 | 10,0,1,1 | Comet Trails:
threePg4CbCometTrails | QComboBox | gridLayout_15 | 10,1,1,1 | -
)TABLE";

struct FormRow {
    QString name;
    QString kind;
    QString layout;
    QString place;
    QString text;
};

QList<FormRow> formRows()
{
    QList<FormRow> rows;
    const QStringList lines = QString::fromUtf8(kFormTable).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() != 5)
            qFatal("bad form table line: %s", qPrintable(line));
        rows.append({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return rows;
}

const QStringList kPrefixes{"five", "fiveX", "desktop", "pro", "proX"};

QString plainText(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

} // namespace

class TestMainWindowForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void objects_data();
    void objects();
    void window();
    void tabsAndPages();
    void layoutsSpacingAndMargins();
    void scrollAreas_data();
    void scrollAreas();
    void boxesStartClearedExceptBackup();
    void onlyFamilyComboBoxesStartDisabled();
    void familyComboBoxes_data();
    void familyComboBoxes();
    void effectMappingStarts_data();
    void effectMappingStarts();
    void doubledAmpersandShownOnce_data();
    void doubledAmpersandShownOnce();
    void headers();
    void toolTips_data();
    void toolTips();
    void linesAndExclusiveBoxes();
    void aboutForm();

private:
    std::unique_ptr<pm::MainWindow> w;
};

void TestMainWindowForm::initTestCase()
{
    w = std::make_unique<pm::MainWindow>();
}

void TestMainWindowForm::cleanupTestCase()
{
    w.reset();
}

void TestMainWindowForm::objects_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");
    for (const FormRow &row : formRows())
        QTest::newRow(qPrintable(row.name)) << row.kind << row.layout << row.place << row.text;
}

void TestMainWindowForm::objects()
{
    QFETCH(QString, kind);
    QFETCH(QString, layout);
    QFETCH(QString, place);
    QFETCH(QString, text);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    QWidget *widget = child<QWidget>(w.get(), name);
    QVERIFY2(widget, "missing or not unique");
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);

    QLayout *enclosing = child<QLayout>(w.get(), layout);
    QVERIFY2(enclosing, qPrintable(layout));
    const int index = enclosing->indexOf(widget);
    QVERIFY2(index >= 0, "not in its layout");
    if (place != QLatin1String("-")) {
        auto *grid = qobject_cast<QGridLayout *>(enclosing);
        QVERIFY(grid);
        int r, c, rs, cs;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        QCOMPARE(QStringLiteral("%1,%2,%3,%4").arg(r).arg(c).arg(rs).arg(cs), place);
    }

    if (text == QLatin1String("-"))
        return;
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        shown = edit->text();
    if (text.startsWith(QLatin1Char('*'))) {
        QCOMPARE(plainText(shown), text.mid(1));
        QVERIFY2(shown.contains(QLatin1String("<b>")), qPrintable(shown));
    } else {
        QCOMPARE(shown, text);
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        QVERIFY(edit->placeholderText().isEmpty()); // the text itself, not a placeholder
        QVERIFY(!edit->isReadOnly());
    }
}

void TestMainWindowForm::window()
{
    QCOMPARE(w->windowTitle(), QStringLiteral("Patchmorph"));
    QCOMPARE(w->size(), QSize(626, 680));
    QCOMPARE(w->centralWidget()->objectName(), QStringLiteral("centralWidget"));
    QCOMPARE(w->menuBar()->objectName(), QStringLiteral("menuBar"));
    QCOMPARE(w->statusBar()->objectName(), QStringLiteral("statusBar"));
    QVERIFY(w->statusBar()->currentMessage().isEmpty());

    auto *menu = child<QMenu>(w.get(), QStringLiteral("menuDatei"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("File"));
    QCOMPARE(w->menuBar()->actions(), QList<QAction *>{menu->menuAction()});
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 4);
    const QList<QPair<QString, QString>> expected{
        {"actionOpen", "Open"}, {"actionClose", "Quit"}, {"", ""}, {"actionAbout", "About"}};
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i]->isSeparator(), i == 2);
        if (i == 2)
            continue;
        QCOMPARE(entries[i]->objectName(), expected[i].first);
        QCOMPARE(entries[i]->text(), expected[i].second);
    }
}

void TestMainWindowForm::tabsAndPages()
{
    auto *tabs = child<QTabWidget>(w.get(), QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    const QList<QStringList> expected{{"tabHd500", "HD 500", "gridLayout_5"},
                                      {"tabHd500x", "HD 500X", "gridLayout_18"},
                                      {"tabDesktop", "HD Desktop", "gridLayout_3"},
                                      {"tabHdPro", "HD Pro", "gridLayout_7"},
                                      {"tabHdProX", "HD ProX", "gridLayout_29"},
                                      {"tabHd300", "HD 300 / 400", "gridLayout_2"}};
    QCOMPARE(tabs->count(), expected.size());
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), expected[i][0]);
        QCOMPARE(tabs->tabText(i), expected[i][1]);
        QCOMPARE(tabs->widget(i)->layout()->objectName(), expected[i][2]);
    }
    QCOMPARE(tabs->currentIndex(), 0);

    auto *stacked = child<QStackedWidget>(w.get(), QStringLiteral("threeStackedWidget"));
    QVERIFY(stacked);
    QCOMPARE(stacked->count(), 3);
    const QStringList pages{"threePage0", "threePage300", "threePage400"};
    const QStringList pageGrids{"", "gridLayout_12", "gridLayout_13"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(stacked->widget(i)->objectName(), pages[i]);
        if (i > 0)
            QCOMPARE(stacked->widget(i)->layout()->objectName(), pageGrids[i]);
    }
    QCOMPARE(stacked->currentIndex(), 0);
    QVERIFY(stacked->widget(0)->findChildren<QWidget *>().isEmpty());

    // The two box layouts of the HD 300 / 400 tab and their places in its grid.
    auto *grid = child<QGridLayout>(w.get(), QStringLiteral("gridLayout_2"));
    QVERIFY(grid);
    const QList<QPair<QString, QList<int>>> rows{{"horizontalLayout_5", {1, 0, 1, 3}},
                                                 {"horizontalLayout_7", {3, 0, 2, 3}}};
    for (const auto &[name, at] : rows) {
        auto *box = child<QHBoxLayout>(w.get(), name);
        QVERIFY2(box, qPrintable(name));
        const int index = grid->indexOf(box);
        QVERIFY(index >= 0);
        int r, c, rs, cs;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        QCOMPARE((QList<int>{r, c, rs, cs}), at);
    }
    auto *targets = child<QHBoxLayout>(w.get(), QStringLiteral("horizontalLayout_7"));
    QCOMPARE(targets->itemAt(0)->widget()->objectName(), QStringLiteral("threeChkbxPatchH3e"));
    QCOMPARE(targets->itemAt(1)->widget()->objectName(), QStringLiteral("threeLine"));
    QCOMPARE(targets->itemAt(2)->widget()->objectName(), QStringLiteral("threeChkbxPatchH4e"));
}

void TestMainWindowForm::layoutsSpacingAndMargins()
{
    const QList<QGridLayout *> grids = w->findChildren<QGridLayout *>();
    // The central grid, six tab grids, 15 scroll-area grids, and the two pages with their areas.
    QCOMPARE(grids.size(), 1 + 6 + 15 + 4);
    for (QGridLayout *grid : grids) {
        QVERIFY2(!grid->objectName().isEmpty(), "unnamed grid");
        QCOMPARE(grid->spacing(), 6);
        QCOMPARE(grid->contentsMargins(), QMargins(11, 11, 11, 11));
    }
    for (const char *name : {"horizontalLayout_5", "horizontalLayout_7"})
        QCOMPARE(child<QHBoxLayout>(w.get(), QString::fromLatin1(name))->spacing(), 6);
}

void TestMainWindowForm::scrollAreas_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("grid");
    const QList<QStringList> rows{
        {"fiveScrollAreaOne", "scrollAreaWidgetContents_4", "gridLayout_9"},
        {"fiveScrollAreaThree", "scrollAreaWidgetContents_7", "gridLayout_19"},
        {"fiveScrollAreaTwo", "scrollAreaWidgetContents500", "gridLayout_4"},
        {"fiveXScrollAreaOne", "scrollAreaWidgetContents_6", "gridLayout_16"},
        {"fiveXScrollAreaThree", "scrollAreaWidgetContents_8", "gridLayout_22"},
        {"fiveXScrollAreaTwo", "scrollAreaWidgetContents500_2", "gridLayout_17"},
        {"desktopScrollAreaOne", "scrollAreaWidgetContentsDesktop", "gridLayout_6"},
        {"desktopScrollAreaThree", "scrollAreaWidgetContents_9", "gridLayout_21"},
        {"desktopScrollAreaTwo", "scrollAreaWidgetContents", "gridLayout_10"},
        {"proScrollAreaOne", "scrollAreaWidgetContentsPro", "gridLayout_8"},
        {"proScrollAreaThree", "scrollAreaWidgetContents_10", "gridLayout_20"},
        {"proScrollAreaTwo", "scrollAreaWidgetContents_3", "gridLayout_11"},
        {"proXScrollAreaOne", "scrollAreaWidgetContentsProX", "gridLayout_27"},
        {"proXScrollAreaThree", "scrollAreaWidgetContentsProX2", "gridLayout_28"},
        {"proXScrollAreaTwo", "scrollAreaWidgetContents_13", "gridLayout_26"},
        {"threeScrollArea300", "scrollAreaWidgetContents_2", "gridLayout_14"},
        {"threeScrollArea400", "scrollAreaWidgetContents_5", "gridLayout_15"},
    };
    for (const QStringList &row : rows)
        QTest::newRow(qPrintable(row[0])) << row[1] << row[2];
}

void TestMainWindowForm::scrollAreas()
{
    QFETCH(QString, content);
    QFETCH(QString, grid);
    auto *area = child<QScrollArea>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(area);
    QVERIFY(area->widgetResizable());
    QVERIFY(area->widget());
    QCOMPARE(area->widget()->objectName(), content);
    QCOMPARE(QString::fromLatin1(area->widget()->metaObject()->className()), QStringLiteral("QWidget"));
    QCOMPARE(area->widget()->layout()->objectName(), grid);
}

void TestMainWindowForm::boxesStartClearedExceptBackup()
{
    const QStringList backups{"fiveChkbxBackup",  "fiveXChkbxBackup", "desktopChkbxBackup",
                              "proChkbxBackup",   "proXChkbxBackup",  "threeChkbxBackup"};
    const QList<QCheckBox *> boxes = w->findChildren<QCheckBox *>();
    QVERIFY(!boxes.isEmpty());
    for (QCheckBox *box : boxes)
        QVERIFY2(box->isChecked() == backups.contains(box->objectName()), qPrintable(box->objectName()));
    for (const QString &name : backups)
        QVERIFY2(child<QCheckBox>(w.get(), name), qPrintable(name));
}

void TestMainWindowForm::onlyFamilyComboBoxesStartDisabled()
{
    const QList<QWidget *> widgets = w->findChildren<QWidget *>();
    int disabled = 0;
    for (QWidget *widget : widgets) {
        if (widget->isEnabledTo(w.get()) || qobject_cast<QTabBar *>(widget->parentWidget()))
            continue; // the tab bar's own scroll buttons are the toolkit's business
        ++disabled;
        QVERIFY2(qobject_cast<QComboBox *>(widget) && !widget->objectName().startsWith(QLatin1String("three")),
                 qPrintable(widget->objectName()));
    }
    QCOMPARE(disabled, 45);
}

void TestMainWindowForm::familyComboBoxes_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("spotChecks"); // "position=text"
    QTest::addColumn<int>("size");

    const QStringList hd500Inputs{"Guitar", "Mic", "Aux", "Guitar+Aux", "Guitar+Variax", "Gtr+Aux+Variax", "Variax",
                                  "Variax Mags"};
    const QStringList desktopInputs{"Guitar", "Mic"};
    const QStringList proInputs{"Guitar",        "Guitar+Variax", "Variax",         "Variax+Mags", "Line L",
                                "Line R",        "Guitar+Line L", "Guitar+Line R",  "Gtr+Line L+Var",
                                "Gtr+Line R+Var", "Mic",          "SPDIF L",        "SPDIF R",     "AES L",
                                "AES R"};
    const QStringList impedances{"Auto", "22k", "32k", "70k", "90k", "136k", "320k", "1M", "3.5M"};
    const QStringList mics{"57 On Axis",  "57 Off Axis", "409 Dynamic",  "421 Dynamic",
                           "4038 Ribbon", "121 Ribbon",  "67 Condenser", "87 Condenser"};
    const QStringList amps = pm::catalogue::ampList();
    const QStringList cabs = pm::catalogue::cabList();
    const QStringList ampSpots{"0=Blackface Dbl Nrm", "21=Treadplate", "29=Flip Top", "51=Treadplate Pre",
                               "59=Flip Top Pre"};
    const QStringList cabSpots{"0=2x12 PhD Ported", "13=4x12 Blackback 30", "14=4x12 Tread V-30", "17=No Cab"};

    for (const QString &prefix : kPrefixes) {
        const QStringList inputs =
            prefix.startsWith(QLatin1String("five")) ? hd500Inputs : prefix == "desktop" ? desktopInputs : proInputs;
        const auto row = [&](const char *suffix, const QStringList &list, const QStringList &spots, int size) {
            QTest::newRow(qPrintable(prefix + QLatin1String(suffix))) << list << spots << size;
        };
        row("CbSourceOne", inputs, {}, int(inputs.size()));
        row("CbSourceTwo", QStringList{"Same"} + inputs, {}, int(inputs.size()) + 1);
        row("CbGuitarInput", impedances, {}, 9);
        row("CbFirstAmp", amps, ampSpots, 60);
        row("CbSecondAmp", amps, ampSpots, 60);
        row("CbFirstCab", cabs, cabSpots, 18);
        row("CbSecondCab", cabs, cabSpots, 18);
        row("CbFirstMic", mics, {}, 8);
        row("CbSecondMic", mics, {}, 8);
    }
}

void TestMainWindowForm::familyComboBoxes()
{
    QFETCH(QStringList, expected);
    QFETCH(QStringList, spotChecks);
    QFETCH(int, size);
    auto *combo = child<QComboBox>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(combo);
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->currentIndex(), 0);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, expected);
    QCOMPARE(items.size(), size);
    for (const QString &spot : spotChecks) {
        const qsizetype eq = spot.indexOf(QLatin1Char('='));
        QCOMPARE(combo->itemText(spot.left(eq).toInt()), spot.mid(eq + 1));
    }
}

void TestMainWindowForm::effectMappingStarts_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    const QList<QPair<const char *, int>> starts{
        {"threePg3CbTubeComp", 9},       {"threePg3CbAttackSynth", 30},   {"threePg3CbBlueComp", 10},
        {"threePg3CbGraphicEQ", 19},     {"threePg3CbVettaJuice", 11},    {"threePg3CbStudioEQ", 20},
        {"threePg3CbBuzzSaw", 14},       {"threePg3CbMidFocusEQ", 20},    {"threePg3CbTriChorus", 37},
        {"threePg3CbMultiHeadDelay", 55}, {"threePg3CbJetFlanger", 38},   {"threePg3CbDucking", 77},
        {"threePg3CbACFlanger", 38},     {"threePg3Cb63Spring", 18},      {"threePg3Cb80AFlanger", 38},
        {"threePg3CbParticleVerb", 18},  {"threePg3CbRotaryDrum", 27},    {"threePg3CbThroaty", 85},
        {"threePg3CbVocoder", 46},       {"threePg3CbChromeCustom", 83},  {"threePg3CbSlowFilter", 47},
        {"threePg4CbTubeComp", 9},       {"threePg3CbCometTrails", 48},   {"threePg4CbTriChorus", 49},
        {"threePg3CbOctiSynth", 48},     {"threePg4CbJetFlanger", 50},    {"threePg4CbACFlanger", 50},
        {"threePg4Cb80AFlanger", 50},    {"threePg4CbVocoder", 58},       {"threePg4CbCometTrails", 60}};
    for (const auto &[name, start] : starts) {
        const bool hd400 = QByteArray(name).startsWith("threePg4");
        QTest::newRow(name) << start << (hd400 ? 103 : 87);
    }
}

void TestMainWindowForm::effectMappingStarts()
{
    QFETCH(int, start);
    QFETCH(int, count);
    auto *combo = child<QComboBox>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(combo);
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->count(), count);
    QCOMPARE(combo->currentIndex(), start);
    const QStringList &list = count == 103 ? pm::catalogue::effectListHd400() : pm::catalogue::effectListHd300();
    for (int i = 0; i < combo->count(); ++i)
        QCOMPARE(combo->itemText(i), list.at(i));
    // Category starts of the two lists.
    QCOMPARE(combo->itemText(count == 103 ? 49 : 37), QStringLiteral("Analog Chorus"));
    QCOMPARE(combo->itemText(count - 1), count == 103 ? QStringLiteral("Chrome Custom") : QStringLiteral("Colorful"));
}

void TestMainWindowForm::doubledAmpersandShownOnce_data()
{
    QTest::addColumn<QString>("shown");
    const QStringList exts{"h5e", "5xe", "hbe", "hre", "pxe"};
    for (int i = 0; i < kPrefixes.size(); ++i)
        QTest::newRow(qPrintable(kPrefixes[i] + "ChkbxPatchH3e"))
            << QStringLiteral("Translate POD HD 300 & 400 Presets (.h3e & .h4e -> .%1)").arg(exts[i]);
}

void TestMainWindowForm::doubledAmpersandShownOnce()
{
    QFETCH(QString, shown);
    auto *box = child<QCheckBox>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(box);
    // The accessible name is the text as displayed, mnemonic markers resolved.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), shown);
}

void TestMainWindowForm::headers()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (const char *name : {"fiveLbMain", "fiveXLbMain", "desktopLbMain", "proLbmain", "proXLbmain", "threeLbMain"}) {
        auto *label = child<QLabel>(w.get(), QString::fromLatin1(name));
        QVERIFY2(label, name);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->locale(), us);
    }
}

void TestMainWindowForm::toolTips_data()
{
    QTest::addColumn<QString>("toolTip");
    const QString inputSetup = QStringLiteral(
        "You'll have to set \"Input Setup\" on you POD HD to 'Presets' (instead of 'Global') to see effects.");
    const QStringList editBoxes{"ChkbxEditFirstAmp",  "ChkbxEditFirstCab",  "ChkbxEditFirstMic",
                                "ChkbxEditSecondAmp", "ChkbxEditSecondCab", "ChkbxEditSecondMic"};
    for (const QString &prefix : kPrefixes) {
        const bool tipped = prefix.startsWith(QLatin1String("five"));
        for (const QString &box : editBoxes)
            QTest::newRow(qPrintable(prefix + box)) << (tipped ? inputSetup : QString());
        QTest::newRow(qPrintable(prefix + "ChkbxEditInputs")) << (prefix == "desktop" ? inputSetup : QString());
        QTest::newRow(qPrintable(prefix + "BtnBrowse")) << QStringLiteral("Press button to choose a directory");
        QTest::newRow(qPrintable(prefix + "BtnRun")) << QStringLiteral("Click to perform selected actions");
        QTest::newRow(qPrintable(prefix + "ChkbxBackup")) << QString();
    }
    QTest::newRow("threeBtnbrowse") << QStringLiteral("Press button to choose a directory");
    QTest::newRow("threeBtnRun") << QStringLiteral("Click to perform selected actions");
}

void TestMainWindowForm::toolTips()
{
    QFETCH(QString, toolTip);
    QWidget *widget = child<QWidget>(w.get(), QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), toolTip);
}

void TestMainWindowForm::linesAndExclusiveBoxes()
{
    for (QFrame *line : w->findChildren<QFrame *>()) {
        if (QString::fromLatin1(line->metaObject()->className()) != QLatin1String("QFrame"))
            continue;
        const bool vertical = line->objectName() == QLatin1String("threeLine");
        QCOMPARE(line->frameShape(), vertical ? QFrame::VLine : QFrame::HLine);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
        if (vertical)
            QCOMPARE(line->lineWidth(), 1);
    }
    QStringList exclusive;
    for (QCheckBox *box : w->findChildren<QCheckBox *>()) {
        if (box->autoExclusive())
            exclusive << box->objectName();
    }
    exclusive.sort();
    QStringList expected{"threeChkbxPatchH3e", "threeChkbxPatchH4e"};
    for (const QString &prefix : kPrefixes)
        expected << prefix + "ChkbxEditAmpToPre" << prefix + "ChkbxEditPreToAmp";
    expected.sort();
    QCOMPARE(exclusive, expected);
    // Each pair shares its parent.
    for (const QString &prefix : kPrefixes)
        QCOMPARE(child<QWidget>(w.get(), prefix + "ChkbxEditAmpToPre")->parent(),
                 child<QWidget>(w.get(), prefix + "ChkbxEditPreToAmp")->parent());
}

void TestMainWindowForm::aboutForm()
{
    pm::dialogAbout about;
    QCOMPARE(about.objectName(), QStringLiteral("dialogAbout"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.size(), QSize(500, 580));
    QVERIFY(about.isWindow());

    auto *grid = qobject_cast<QGridLayout *>(about.layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayout"));
    auto *label = child<QLabel>(&about, QStringLiteral("l_about"));
    auto *okay = child<QPushButton>(&about, QStringLiteral("pb_okay"));
    QVERIFY(label && okay);
    QCOMPARE(okay->text(), QStringLiteral("Okay"));
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(label), &r, &c, &rs, &cs);
    QCOMPARE((QList<int>{r, c}), (QList<int>{0, 0}));
    grid->getItemPosition(grid->indexOf(okay), &r, &c, &rs, &cs);
    QCOMPARE((QList<int>{r, c}), (QList<int>{1, 0}));
    QLayoutItem *spacerItem = grid->itemAtPosition(2, 0);
    QVERIFY(spacerItem && spacerItem->spacerItem());
    QCOMPARE(spacerItem->sizeHint(), QSize(20, 40));
    QVERIFY(spacerItem->expandingDirections() & Qt::Vertical);

    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignTop | Qt::AlignJustify);
    QCOMPARE(label->textFormat(), Qt::RichText);
    QCOMPARE(label->font().pointSize(), 8);
    QCOMPARE(label->font().styleHint(), QFont::SansSerif);
    QVERIFY(!label->openExternalLinks());
    QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));

    const QString html = label->text();
    // No made-up contact or web address.
    QVERIFY(!html.contains(QLatin1String("example.org")));
    QTextDocument doc;
    doc.setHtml(html);
    QStringList paragraphs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        paragraphs << block.text();
    QCOMPARE(paragraphs.value(0), QStringLiteral("If you find any files that do not work, please give me a note, so i "
                                                 "can probably adjust the application."));
    QCOMPARE(paragraphs.value(1), QStringLiteral("Any suggestions about improvements are also welcomed."));
    QVERIFY2(paragraphs.value(2).contains(QLatin1String("GPL-3.0-or-later")), qPrintable(paragraphs.value(2)));
    QVERIFY2(paragraphs.value(2).contains(pm::installedCopyrightFile()), qPrintable(paragraphs.value(2)));
    QVERIFY2(paragraphs.value(3).contains(QStringLiteral(PATCHMORPH_VERSION)), qPrintable(paragraphs.value(3)));
}

QTEST_MAIN(TestMainWindowForm)
#include "tst_mainWindowForm.moc"
