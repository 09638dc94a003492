#pragma once

#include <cam/PocketModels.h>

// One face of a face-selectable model in the work frame, as the area slicer reads it.
using WorkFace = cam::WorkFace;
