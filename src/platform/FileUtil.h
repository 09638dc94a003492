#pragma once

#include <QString>
#include <QStringList>

// Every file below `folderPath`, subfolders included, in QDir's default order
// (name, ignoring case) with each subfolder's files at the subfolder's place.
// Paths are `folderPath` joined with the names on the way down, so a relative
// folder gives relative paths. Hidden and system entries are left out; a
// missing folder gives an empty list.
QStringList collectFolderFiles(const QString &folderPath);
