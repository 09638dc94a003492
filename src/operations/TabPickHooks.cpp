/*
 * Keeps each hook in a function-local static, empty until assigned and returned by reference, so
 * an assignment through one call is seen by the next. Test a hook before calling it: an empty
 * std::function throws.
 */
#include "TabPickHooks.h"

std::function<void(Paths &, int, float, float, std::vector<SupportTabInfo> &)> &
TabPickHooks::start()
{
    static std::function<void(Paths &, int, float, float, std::vector<SupportTabInfo> &)> hook;
    return hook;
}

std::function<void()> &TabPickHooks::stop()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(Paths &)> &TabPickHooks::clearMarkers()
{
    static std::function<void(Paths &)> hook;
    return hook;
}

std::function<void(int, float, float, std::vector<SupportTabInfo> &)> &TabPickHooks::reshape()
{
    static std::function<void(int, float, float, std::vector<SupportTabInfo> &)> hook;
    return hook;
}
