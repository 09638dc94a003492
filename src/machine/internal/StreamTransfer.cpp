/*
 * Handles the local-file side of whole-file transfers: opening before the bytes move, and logging
 * and settling the result afterwards. A download goes into a partial file named after localPath,
 * and finishStreamDownload works that name out again from localPath alone, so both calls need the
 * same text. The caller owns the stream and must close it before finishing, or buffered bytes may
 * not yet be in the file that replaces the local copy.
 */
#include "internal/StreamTransfer.h"

#include "ModuleBase.h"
#include "internal/StreamTexts.h"

#include <platform/FileUtil.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace Machine::Internal {

using namespace TransferTexts;

namespace {

std::filesystem::path partialPath(const std::string &localPath)
{
    return std::filesystem::u8path(localPath + kPartialSuffix);
}

} // namespace

bool openStreamUpload(std::ifstream &file, const std::string &localPath, const std::string &md5)
{
    file.open(std::filesystem::u8path(localPath), std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        logError(kMsgUploadNoFile + localPath);
        return false;
    }
    logInfo(kMsgUploadStart + localPath + " MD5: " + md5);
    return true;
}

bool openStreamDownload(std::ofstream &file, const std::string &localPath,
                        const std::string &md5)
{
    // Never through a link or onto anything but a regular file: the partial file is made anew,
    // owner-only, where nothing is; a stale one (or a link planted there) goes first.
    const std::filesystem::path partial = partialPath(localPath);
    // Having nothing to remove is the normal case, so this result is dropped; a leftover that
    // could not be removed makes the exclusive create below fail instead.
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    // O_EXCL makes open fail if the name already exists, so an existing file is never reused.
    constexpr int kCreateFresh = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int made = fileEntryAt(QString::fromStdString(localPath)) == FileEntry::Other
                         ? -1
                         : ::open(partial.c_str(), kCreateFresh, 0600);
    // The descriptor only creates the file with its 0600 mode; the stream then reopens it by path
    // and keeps that mode. When made is -1 the stream is not opened here, and the is_open check
    // below reports it.
    if (made >= 0) {
        ::close(made);
        file.open(partial, std::ios::out | std::ios::binary | std::ios::trunc);
    }
    if (!file.is_open()) {
        logError(kMsgDownloadNoFile + localPath);
        return false;
    }
    logInfo(kMsgDownloadStart + localPath + " Expected MD5: " + md5);
    return true;
}

bool finishStreamUpload(TransState outcome, const std::string &localPath)
{
    switch (outcome) {
    case UPLOAD_SUCCESS:
        logInfo(kMsgUploadDone + localPath);
        return true;
    case UPLOAD_CANCELED_BY_USER:
    case UPLOAD_FAILED:
    case UPLOAD_CANCELED_BY_MACHINE:
        logError(kMsgUploadFailed + localPath);
        return false;
    default:
        return false;
    }
}

bool finishStreamDownload(TransState outcome, const std::string &localPath)
{
    const std::filesystem::path partial = partialPath(localPath);
    std::error_code ignored;
    if (outcome == DOWNLOAD_SUCCESS) {
        // The partial file is removed only after a failed replacement, since after a successful
        // one its content is the local copy.
        if (!replaceRegularFile(QString::fromStdString(partial.string()),
                                QString::fromStdString(localPath))) {
            std::filesystem::remove(partial, ignored);
            logError(kMsgDownloadNoFile + localPath);
            return false;
        }
        logInfo(kMsgDownloadDone + localPath);
        return true;
    }
    // Whatever arrived is incomplete or unneeded; the local copy stays intact.
    std::filesystem::remove(partial, ignored);
    switch (outcome) {
    case DOWNLOAD_SAME_MD5:
        logInfo(kMsgDownloadSame);
        return true;
    case DOWNLOAD_CANCELED_BY_USER:
    case DOWNLOAD_CANCELED_BY_MACHINE:
    case DOWNLOAD_FAILED:
    case DOWNLOAD_OPEN_FAILED:
        logError(kMsgDownloadFailed + localPath);
        return false;
    default:
        return false;
    }
}

} // namespace Machine::Internal
