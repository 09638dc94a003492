#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

// Every file below `folderPath`, subfolders included, in QDir's default order
// (name, ignoring case) with each subfolder's files at the subfolder's place.
// Paths are `folderPath` joined with the names on the way down, so a relative
// folder gives relative paths. Hidden and system entries are left out; a
// missing folder gives an empty list.
QStringList collectFolderFiles(const QString &folderPath);

// Permissions of files only their owner may read or write.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes `data` to `path` through a temporary file beside it that replaces the target only once
// everything is on disk, so a failed write keeps the previous file. `permissions`, when given,
// are set on the new file before anything is written to it. `error` gets the file error text on
// failure.
bool writeFileWhole(const QString &path, const QByteArray &data, QString *error = nullptr,
                    QFileDevice::Permissions permissions = {});

// A file written beside its destination and moved over it later by whoever decides whether it
// is kept: a job writes it, its owner places it once it knows how the job ended, so a Stop that
// comes after the write still leaves the earlier file. Removed when destroyed unless placed.
// Written on one thread and placed on another, one after the other.
class StagedFile
{
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Writes `size` bytes to a new file beside `path` that only its owner may read or write.
    // False, with the reason in `error`, when it cannot (nothing is left behind then).
    bool write(const QString &path, const char *data, qint64 size, QString *error = nullptr);
    // Moves the written file over its destination (replaceRegularFile); false, with the
    // reason, when nothing was written or the move is refused, the staged file removed.
    bool place(QString *error = nullptr);
    void discard();

private:
    QString m_target;
    QString m_staged;
};

// What a path names, without following a link: nothing, a regular file, or anything else
// (a link, even one to a regular file, a folder, a device).
enum class FileEntry
{
    Missing,
    RegularFile,
    Other,
};
FileEntry fileEntryAt(const QString &path);

// Moves the finished file `source` over `path` in one step (a rename: both in one folder). A
// link or anything else but a regular file at `path` is refused and left alone, so a link
// planted under the name never redirects the write. `error` gets the reason on failure; the
// source then stays where it is.
bool replaceRegularFile(const QString &source, const QString &path, QString *error = nullptr);
