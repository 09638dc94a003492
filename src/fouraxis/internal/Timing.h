#pragma once

#include <chrono>
#include <iomanip>
#include <sstream>
#include <string>

namespace fouraxis::detail {

// The planners' stage times: a monotonic clock, seconds as a double, and the three decimals
// their reports print them with.
using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fixed notation in a stream of its own, so the caller's stream keeps its format.
inline std::string fixed3(double seconds)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << seconds;
    return s.str();
}

} // namespace fouraxis::detail
