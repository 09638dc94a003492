#pragma once

#include <QtGlobal>

// Texts that more than one part of the work area page shows (translated in the page's
// context).
namespace workarea::texts {

inline constexpr const char *kStop = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Stop");

} // namespace workarea::texts
