/*
 * Settles a download on disk once its final state is known. Success moves the partial file over
 * the target and a failed move discards it; each other outcome deletes the partial file first and
 * then only decides the log text and result.
 */
#include "internal/StreamDownload.h"

#include "ModuleBase.h"
#include "internal/StreamTexts.h"

#include <system_error>

namespace Machine::Internal {

using namespace TransferTexts;

bool finishStreamDownload(TransState outcome, const std::filesystem::path &partial,
                          const std::filesystem::path &target, const std::string &localPath)
{
    std::error_code ignored;
    if (outcome == DOWNLOAD_SUCCESS) {
        std::error_code error;
        // The error_code overload reports failure without throwing, so the partial file can still
        // be removed below.
        std::filesystem::rename(partial, target, error);
        if (error) {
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
