#pragma once

#include "../../ImportResult.h"

#include <string>
#include <vector>

class JobContext;
struct FabricationShape;
struct PcbFabricationFile;

// The preview of a read board file as plain nodes, each root a Layer node (kind 256 in the
// view) with Segments children in millimetres:
// - a drill file: one root per hole size, named "0.800 mm" ("-- slot -- 0.800 mm" for
//   slots), with one child per hole named "0.800000 mm";
// - any other layer: "basic" with every assembled outline and, when the layer flashes pads,
//   "pad" with the flashed outlines assembled on their own.
// Sizes are grouped on their diameter in millimetres, whatever unit the file uses, and the
// names are written without the locale, so the drilling that reads a size back from a name
// gets the hole's own. An empty layer gives no root (a layer may still give "pad").
// Any thread; a cancel of the context ends it with JobCancelled.
std::vector<ImportedNode> buildPcbPreviewNodes(const PcbFabricationFile &file,
                                               JobContext *context = nullptr);

// Segment ends in pairs: p0 p1, p1 p2, …; fewer than two points give none.
std::vector<glm::vec3> polylineToSegments(const std::vector<glm::vec3> &points);

// "0.800 mm", or "-- slot -- 0.800 mm": the diameter rounded to three decimals.
std::string pcbDrillGroupName(double diameterMm, bool slot);
// "0.800000 mm".
std::string pcbDrillHoleName(double diameterMm);
// Two hole sizes closer than this (mm) are one group; far below any drill's own tolerance,
// far above the rounding of an inch size converted to millimetres.
constexpr double kPcbDrillGroupToleranceMm = 0.0005;

// A board file read by the fabrication reader (by its content, whatever its extension) into
// its preview nodes; none and the reason when it is declined or fails; stages 1 before and
// 2 after reading; what the reader read on an assumption comes as notes.
ImportResult readPcbPreview(const std::wstring &path, JobContext &context,
                            const ImportStages &stages = {});
