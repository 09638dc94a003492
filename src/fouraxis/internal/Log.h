#pragma once

#include <QLoggingCategory>

// The finish stage: its phases' times, links, sweep checks and the program's validation.
Q_DECLARE_LOGGING_CATEGORY(lcFourAxisFinish)
// The middle stage: rest regions, slice safety, links and phase times.
Q_DECLARE_LOGGING_CATEGORY(lcFourAxisMiddle)
// The radial planner: finishing layers it leaves out.
Q_DECLARE_LOGGING_CATEGORY(lcFourAxisRadial)
