#pragma once

#include <QtGlobal>

#include <functional>

// The monotonic milliseconds the kit's timed rules read: the pending window of the diagnosis
// cards after a command and the quick second press of the rename editor. Tests install a source
// of their own to step time without waiting. GUI thread only.
class WidgetClock
{
public:
    using Source = std::function<qint64()>;

    static qint64 nowMs();
    // Replaces the steady clock; an empty source brings it back.
    static void install(Source source);
};
