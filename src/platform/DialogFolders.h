#pragma once

#include <QString>

// Where the program's file dialogs open. A dialog given an empty or relative start opens in
// the process's working folder, which for a program started from a menu is nowhere the user
// keeps files; every dialog takes its start from here instead. GUI thread only (it reads and
// writes config.ini).
namespace DialogFolders {

// The folder for a remembered path (a file or a folder, as the callers' settings keep them):
// that folder, or the nearest folder above it that still exists; else the user's documents
// folder, else the home folder. Never empty, always absolute.
QString startFolder(const QString &remembered);
// A proposed file for a save dialog: fileName inside startFolder(rememberedFolder); an
// absolute fileName stays as it is.
QString startFile(const QString &rememberedFolder, const QString &fileName);

// For dialogs that keep no remembered path of their own: the folder last used for that kind
// ("FileDialogs/<kind>" in config.ini), as startFolder gives it.
QString startFolderFor(const QString &kind);
// Remembers the folder of a chosen path for that kind; an empty path (a cancelled dialog)
// changes nothing.
void remember(const QString &kind, const QString &chosenPath);

} // namespace DialogFolders
