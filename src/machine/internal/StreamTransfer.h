#pragma once

#include "../TransState.h"

#include <iosfwd>
#include <string>

namespace Machine::Internal {

// Opens the local file of a whole-file upload; logs the start, or why it cannot.
bool openStreamUpload(std::ifstream &file, const std::string &localPath, const std::string &md5);

// Opens the partial file beside localPath that a download is written into;
// logs the start, or why it cannot.
bool openStreamDownload(std::ofstream &file, const std::string &localPath,
                        const std::string &md5);

// The end of a whole-file upload: logs how it went; true when it arrived.
bool finishStreamUpload(TransState outcome, const std::string &localPath);

// The end of a whole-file download opened with openStreamDownload: on
// success the partial file replaces localPath, otherwise it is removed and
// the local copy stays as it was. True when the local file is current
// (received or the same MD5).
bool finishStreamDownload(TransState outcome, const std::string &localPath);

} // namespace Machine::Internal
