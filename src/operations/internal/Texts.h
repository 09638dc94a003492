#pragma once

// User texts of the operations list and the operation dialogs that more than one place uses,
// each with the translation context it is looked up in.

#include <QtGlobal>

namespace Texts {

// BasePathWgt
inline constexpr const char *kBack = QT_TRANSLATE_NOOP("BasePathWgt", "Back");
inline constexpr const char *kName = QT_TRANSLATE_NOOP("BasePathWgt", "Name");
inline constexpr const char *kCalculate = QT_TRANSLATE_NOOP("BasePathWgt", "Calculate");
inline constexpr const char *kClose = QT_TRANSLATE_NOOP("BasePathWgt", "Close");
inline constexpr const char *kTips = QT_TRANSLATE_NOOP("BasePathWgt", "Tips");
inline constexpr const char *kDepthSection = QT_TRANSLATE_NOOP("BasePathWgt", "Depth");
inline constexpr const char *kStartDepth = QT_TRANSLATE_NOOP("BasePathWgt", "Start Depth");
inline constexpr const char *kEndDepth = QT_TRANSLATE_NOOP("BasePathWgt", "End Depth");
inline constexpr const char *kSafeSection = QT_TRANSLATE_NOOP("BasePathWgt", "Safe Position");
inline constexpr const char *kSafeHeight = QT_TRANSLATE_NOOP("BasePathWgt", "Safe Height");
inline constexpr const char *kStartX = QT_TRANSLATE_NOOP("BasePathWgt", "Start X");
inline constexpr const char *kStartY = QT_TRANSLATE_NOOP("BasePathWgt", "Start Y");
inline constexpr const char *kAddTabs = QT_TRANSLATE_NOOP("BasePathWgt", "Add");
inline constexpr const char *kExitAddTabs = QT_TRANSLATE_NOOP("BasePathWgt", "Exit Add");
inline constexpr const char *kClearTabs = QT_TRANSLATE_NOOP("BasePathWgt", "Clear Tabs");
inline constexpr const char *kStartZ = QT_TRANSLATE_NOOP("BasePathWgt", "Start Z");

} // namespace Texts
