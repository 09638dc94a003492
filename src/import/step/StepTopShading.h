#pragma once

// Top shading on the exact faces of a model's STEP file: rays from sample points of each
// face along the tool axis, against the other faces.

#include <geometry/features/UcsFaceRecords.h>
#include <geometry/mesh/FaceRecord.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// Text of the two read failures (standard error stream).
extern const char *const kTopShadingReadError;
extern const char *const kTopShadingTransferError;

// Writes topShaded and shadingFaceId of records (model coordinates, face id k at k - 1 in the
// file's face map) from rays cast along t's tool axis; only the faces in only when it is
// given. The file is read with the STEP reader's bounds and must hold exactly as many faces
// as there are records, or it describes other faces. False when it cannot be read or does
// not match; records may then be partly written. Any thread; the meshing runs in parallel.
bool computeTopShadingFromStep(const std::string &utf8Path, std::vector<FaceRecord> &records,
                               const std::vector<std::vector<std::int32_t>> &neighbours,
                               const features::UcsTransform &t, double *elapsedMs,
                               double toolAngleDegrees, double coneLimitDegrees,
                               const std::unordered_set<std::int32_t> *only = nullptr);
