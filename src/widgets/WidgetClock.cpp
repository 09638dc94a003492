#include "internal/WidgetClock.h"

#include <chrono>

namespace {
WidgetClock::Source g_source;
} // namespace

qint64 WidgetClock::nowMs()
{
    if (g_source)
        return g_source();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WidgetClock::install(Source source)
{
    g_source = std::move(source);
}
