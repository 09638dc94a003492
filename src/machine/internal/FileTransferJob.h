#pragma once

#include "../FileTransferManager.h"

#include <QByteArray>
#include <QString>

// The reason the MD5 of a local file could not be taken, followed by its path.
inline constexpr char kMd5Unreadable[] = "无法打开文件计算MD5: ";

// What one transfer's thread works on: copies taken when the transfer started.
struct FileTransferManager::Job
{
    enum class Kind
    {
        Upload,
        UploadData,
        Download
    };

    Kind kind = Kind::Upload;
    BaseStream *stream = nullptr;
    QString localPath;       // upload source or download destination
    QString remotePath;      // as the caller named it
    QString commandArgument; // what follows "download " on the wire
    QByteArray data;         // upload of bytes held in memory
    int retryCount = 0;
    double timeoutSeconds = 0.0;
};
