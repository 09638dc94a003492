#pragma once

#include <QStringList>

// The installed font families that draw the script of `nLanguage` (a code as
// Translator::setLanguage() takes it), best first: the Chinese languages name fonts made for
// their script, so Chinese never shows as boxes because the system's first fallback happened
// to lack it. Empty for English and when no such font is installed. GUI thread only; needs a
// QGuiApplication.
QStringList scriptFontFamilies(int nLanguage);

// Makes the application font draw `nLanguage` at its current size: a Chinese language puts a
// font of its script first; English keeps the font and adds a Chinese one behind it for the
// names of users' files. Logs when no font draws the language. GUI thread only.
void applyInterfaceFont(int nLanguage);
