#pragma once

#include "../ImportResult.h"

#include <string>

class JobContext;

// Largest picture read, per side and in total (a header that claims more is
// refused before any pixel memory is spent), and largest picture file.
constexpr int kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;
constexpr long long kMaxPictureFileBytes = 256LL * 1024 * 1024;

// A PNG, JPEG or BMP picture as one Picture node without a name: the picture
// in RGBA, top row first, and the plane it is shown on, 0.1 mm per pixel.
// None and the reason when it cannot be decoded. Stage 2 first. Any thread;
// a cancel of the context ends it with JobCancelled.
ImportResult readPicture(const std::wstring &path, JobContext &context,
                         const ImportStages &stages = {});
