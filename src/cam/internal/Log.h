#pragma once

#include <QLoggingCategory>

// The 3D drilling: holes it leaves out.
Q_DECLARE_LOGGING_CATEGORY(lcCamDrill3D)
// The 3D pocket: its regions and the ones it could not finish.
Q_DECLARE_LOGGING_CATEGORY(lcCamPocket3D)
// The relief: its passes, rest machining and refused values.
Q_DECLARE_LOGGING_CATEGORY(lcCamRelief)
// The 2D shape passes (pockets, profiles): one line for each run.
Q_DECLARE_LOGGING_CATEGORY(lcCamShapes)
