#pragma once

#include <QtGlobal>

// The names the edit dialogs send when they close, by which the menu unchecks their button,
// and the texts of their warnings.

namespace EditNames {

inline constexpr const char *kMoveDlg = "MoveDlg";
inline constexpr const char *kRotateDlg = "RotateDlg";
inline constexpr const char *kScaleDlg = "ScaleDlg";
inline constexpr const char *kMirrorDlg = "MirrorDlg";
inline constexpr const char *kArrayDlg = "ArrayDlg";
inline constexpr const char *kObjectDlg = "ObjectDlg";
inline constexpr const char *kUndo = "Undo";
inline constexpr const char *kRedo = "Redo";
// Translated in the context "EditDialogs".
inline constexpr const char *kTextContext = "EditDialogs";
inline constexpr const char *kNoGraphicsTitle = QT_TRANSLATE_NOOP("EditDialogs", "error");
inline constexpr const char *kNoGraphicsText =
    QT_TRANSLATE_NOOP("EditDialogs", "no graphics selected");

} // namespace EditNames
