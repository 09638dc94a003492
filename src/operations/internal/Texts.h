/*
 * Holds source texts as compile-time constants that QT_TRANSLATE_NOOP marks for Qt's translation
 * extraction without translating them. A constant is still the plain source text at run time, so
 * the code showing it has to look it up with the same context as in its macro. Changing a text or
 * its context detaches it from its existing translations.
 */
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
// The same word as kExportTips but in another context. The two are separate translation entries,
// so they cannot be swapped for one another.
inline constexpr const char *kTips = QT_TRANSLATE_NOOP("BasePathWgt", "Tips");
inline constexpr const char *kAddTabs = QT_TRANSLATE_NOOP("BasePathWgt", "Add");
inline constexpr const char *kExitAddTabs = QT_TRANSLATE_NOOP("BasePathWgt", "Exit Add");
inline constexpr const char *kClearTabs = QT_TRANSLATE_NOOP("BasePathWgt", "Clear Tabs");

// Adjacent literals join into one source text, so the space that ends each piece is part of the
// lookup key. The quoted option names are part of it too and do not follow a renamed option.
inline constexpr const char *kRampingLeavesSpiralLayers = QT_TRANSLATE_NOOP(
    "BasePathWgt", "The current layer machining strategy is \"Spiral\". Selecting \"Ramping\" will "
                   "use the \"Equal-Interval\" layer machining strategy. Continue with the "
                   "\"Ramping\" operation?");
inline constexpr const char *kRampingLeavesSpiral = QT_TRANSLATE_NOOP(
    "BasePathWgt", "The current method is \"Spiral\". Selecting \"Ramping\" will use the "
                   "\"Directly\" method. Continue with the \"Ramping\" operation?");
inline constexpr const char *kParallelLeavesSpiral = QT_TRANSLATE_NOOP(
    "BasePathWgt", "The current method is \"Spiral\". Selecting \"Parallel\" will use the "
                   "\"Directly\" method. Continue with the \"Parallel\" operation?");

// ExportPathsWidget
inline constexpr const char *kExportTips = QT_TRANSLATE_NOOP("ExportPathsWidget", "Tips");
inline constexpr const char *kNumberTakenByOtherTool = QT_TRANSLATE_NOOP(
    "ExportPathsWidget", "Different tools are using the same tool number. Do you want to continue?");
// %1 is a placeholder for the number of toolpaths. Fill it in after the lookup, because the key
// contains the literal %1.
inline constexpr const char *kNumberChangesToolpaths = QT_TRANSLATE_NOOP(
    "ExportPathsWidget", "This change will update the tool number in %1 toolpaths using the same "
                         "tool. Do you want to continue?");
inline constexpr const char *kAutoAssign = QT_TRANSLATE_NOOP("ExportPathsWidget", "Auto Assign");
inline constexpr const char *kAutoAssignOverwrites = QT_TRANSLATE_NOOP(
    "ExportPathsWidget", "The current tool number settings will be overwritten after reset. Are "
                         "you sure you want to continue?");
inline constexpr const char *kSameNumberDifferentTools = QT_TRANSLATE_NOOP(
    "ExportPathsWidget",
    "There are settings in the selected export toolpaths where the same tool number is used but "
    "with different tool types, which may cause processing issues. Do you want to automatically "
    "assign tool numbers and then export the toolpaths, or continue exporting without modifying "
    "the tool numbers?");

} // namespace Texts
