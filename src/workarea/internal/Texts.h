#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// Texts that more than one part of the work area page shows (translated in the page's
// context).
namespace workarea::texts {

inline constexpr const char *kStop = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Stop");

// The page's translation context, which the classes the page holds translate in too.
inline constexpr const char *kPageContext = "CutterPathDesignArea";

// A text of the page's context in the current language (n: the count of a plural text).
inline QString pageText(const char *text, int n = -1)
{
    return QCoreApplication::translate(kPageContext, text, nullptr, n);
}

} // namespace workarea::texts
