#pragma once

#include <QtGlobal>

// User texts of the main window shared by its source files, written once; translated in the
// context "MainWindow".
namespace MainWindowTexts {

inline constexpr char kAppTitle[] = QT_TRANSLATE_NOOP("MainWindow", "FenrikStudio");
inline constexpr char kUndefined[] = QT_TRANSLATE_NOOP("MainWindow", "Undefined");
inline constexpr char kTips[] = QT_TRANSLATE_NOOP("MainWindow", "Tips");
inline constexpr char kStop[] = QT_TRANSLATE_NOOP("MainWindow", "Stop");
inline constexpr char kAskSave[] =
    QT_TRANSLATE_NOOP("MainWindow", "Do you want to save the current project?");
inline constexpr char kSave[] = QT_TRANSLATE_NOOP("MainWindow", "Save");
inline constexpr char kDoNotSave[] = QT_TRANSLATE_NOOP("MainWindow", "Do not save");
inline constexpr char kCancel[] = QT_TRANSLATE_NOOP("MainWindow", "Cancel");
inline constexpr char kYes[] = QT_TRANSLATE_NOOP("MainWindow", "Yes");

} // namespace MainWindowTexts
