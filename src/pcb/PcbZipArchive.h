#pragma once

// Unpacks a zip archive of fabrication files for the PCB import, within fixed limits.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

struct ZipExtractedEntry
{
    // The written file.
    QString extractedPath;
    // "zip:" URL of the archive, "!/", the percent-encoded member path.
    QString sourceKey;
    // The member's normalised path inside the archive.
    QString entryPath;
};

constexpr int kMaxZipEntries = 1024;
constexpr qint64 kMaxZipEntryBytes = qint64(64) << 20;
constexpr qint64 kMaxZipTotalBytes = qint64(256) << 20;

// Checks the archive's directory against the limits and safety rules and writes each
// fabrication member into the numbered sub-folder of destination given by its position.
// True with at least one entry when the archive was read completely; otherwise false with a
// translated error and nothing left in destination. Members that are not fabrication data
// (folders, macOS metadata, nested archives, other suffixes) are passed over; nested
// archives are counted and ".txt" members that are no fabrication text listed.
bool extractPcbZipArchive(const QString &archivePath, const QString &destination,
                          std::vector<ZipExtractedEntry> &entries, QString &error,
                          int &nestedArchives, QStringList &textMembers);

// The member name as a relative path of safe parts, or false when it must be refused
// (absolute, climbing out, device names, characters Windows refuses).
bool sanitizeZipEntryPath(const QString &name, QString &sanitized);

// Whether the first 64 KiB read as an Excellon header or Gerber format and unit statements.
bool looksLikeFabricationText(const QString &path);
