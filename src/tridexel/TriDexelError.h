#pragma once

#include <stdexcept>

namespace tridexel {

// What the tri-dexel simulation throws; the message is the text the failed status shows.
class TriDexelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace tridexel
