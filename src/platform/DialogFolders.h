#pragma once

#include <QString>

// Where the program's file dialogs open. A dialog given an empty or relative start opens in
// the process's working folder, which for a program started from a menu is nowhere the user
// keeps files; every dialog takes its start from here instead. GUI thread only (it reads and
// writes config.ini).
namespace DialogFolders {

// Where a dialog opens for a remembered path (a file or a folder, as the callers' settings
// keep them): the path itself while it exists (a dialog shows a file selected in its folder),
// else the nearest folder above it that still exists; else the user's documents folder, else
// the home folder. Never empty, always absolute.
QString startPath(const QString &remembered);
// A proposed file for a save dialog: fileName inside the folder startPath(rememberedFolder)
// names; an absolute fileName keeps its name in the nearest folder of its own still there.
QString startFile(const QString &rememberedFolder, const QString &fileName);

// For dialogs that keep no remembered path of their own: the folder last used for that kind
// ("FileDialogs/<kind>" in config.ini), as startPath gives it.
QString startFolderFor(const QString &kind);
// Remembers the folder of a chosen path for that kind; an empty path (a cancelled dialog)
// changes nothing.
void remember(const QString &kind, const QString &chosenPath);

} // namespace DialogFolders
