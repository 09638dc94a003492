#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Small whole-entry zip helpers that keep each entry in memory; readers refuse
// entries and archives larger than the default ZipLimits. Every step is
// logged at debug level. Writers replace an archive only once the new one is
// complete; readers never write outside the destination folder (see
// ZipUtil::entryTargetPath). Stateless; any thread may call.

// Zips the files below `sourceDir` (collectFolderFiles order, no folder
// entries) under their paths relative to it. False when any file could not be
// added; the previous archive is then kept.
bool compressZip(const QString &sourceDir, const QString &zipPath);

// Extracts every entry below `destDir`, which is created (one level) when
// missing, together with the folders of nested entries. False when the archive
// is missing or unreadable, or when any entry was refused, damaged or could
// not be written.
bool decompress(const QString &zipPath, const QString &destDir);
// As decompress, but a file whose folder does not exist yet (and has no folder
// entry before it) is not written and makes the result false.
bool decompressWithoutParents(const QString &zipPath, const QString &destDir);

// Unpacks the archive into `workDir`, copies `filePath` beside its entries and
// zips the folder back over the archive. A missing archive is created.
bool addFileToZipByRepack(const QString &zipPath, const QString &filePath, const QString &workDir);
// As addFileToZipByRepack with `data` stored as `entryName`.
bool addDataToZipByRepack(const QString &zipPath, const QString &entryName, const QByteArray &data,
                          const QString &workDir);
// decompress(zipPath, workDir).
bool extractZipToFolder(const QString &zipPath, const QString &workDir);

// Replace the content of an existing archive with the given files, each under
// the last "/" part of its path (zipFileList) or under the name paired with it
// (zipFilePairs). Entries are deflated unless that would make them larger.
bool zipOneFile(const QString &zipPath, const QString &filePath);
bool zipFileList(const QString &zipPath, const QStringList &filePaths);
bool zipFilePairs(const QString &zipPath, const QList<QPair<QString, QString>> &fileAndNames);
// Writes an archive (replacing any) holding `data` as `entryName`.
bool zipData(const QString &zipPath, const QString &entryName, const QByteArray &data);

// The data of the entry named exactly `entryName`; empty when the archive or
// the entry is missing or damaged.
QByteArray readZipEntry(const QString &zipPath, const QString &entryName);
// All entry names in archive order, folders included.
QStringList listZipEntries(const QString &zipPath);
// The file entry names only.
QStringList listZipFileEntries(const QString &zipPath);
