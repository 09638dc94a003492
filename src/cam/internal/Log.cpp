/*
 * Defines once the CAM logging categories that Log.h declares for its includers.
 */
#include "internal/Log.h"

Q_LOGGING_CATEGORY(lcCamDrill3D, "fenrik.cam.drill3d")
Q_LOGGING_CATEGORY(lcCamPocket3D, "fenrik.cam.pocket3d")
Q_LOGGING_CATEGORY(lcCamRelief, "fenrik.cam.relief")
Q_LOGGING_CATEGORY(lcCamShapes, "fenrik.cam.shapes")
