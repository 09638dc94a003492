#pragma once

#include "../TransState.h"

#include <filesystem>
#include <string>

namespace Machine::Internal {

// The end of a whole-file download a stream received into `partial`: on
// success it replaces `target`, otherwise it is removed and the local copy
// stays as it was. True when the local file is current (received or the same
// MD5).
bool finishStreamDownload(TransState outcome, const std::filesystem::path &partial,
                          const std::filesystem::path &target, const std::string &localPath);

} // namespace Machine::Internal
