#pragma once

#include "../ImportResult.h"

#include <string>

class JobContext;

// A PNG, JPEG or BMP picture as one Picture node without a name: the picture
// in RGBA, top row first, and the plane it is shown on, 0.1 mm per pixel. It
// is decoded as the view's textures are, within the same bounds.
// None and the reason when it cannot be decoded. Stage 2 first. Any thread;
// a cancel of the context ends it with JobCancelled.
ImportResult readPicture(const std::wstring &path, JobContext &context,
                         const ImportStages &stages = {});
