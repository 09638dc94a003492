#pragma once

// The circle-fit records live with the geometry so that the toolpath fitters below the scene
// share them.
#include <geometry/FitData.h>
