#pragma once

#include <QCoreApplication>
#include <QString>

namespace schemeui_internal {

// The processing-method texts of a 3D drilling record. Records made here keep the English
// text; older ones hold the text of the language they were saved in.
inline constexpr char kDrillingMethod[] = QT_TRANSLATE_NOOP("Drill3DSchemeItemWgt", "Drilling");
inline constexpr char kMillingMethod[] = QT_TRANSLATE_NOOP("Drill3DSchemeItemWgt", "Milling");

// "Milling" in English, the current language or any shipped language, ignoring case.
bool isMillingMethodText(const QString &method);

} // namespace schemeui_internal
