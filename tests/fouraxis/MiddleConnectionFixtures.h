#pragma once

#include "FclReference.h"

#include <fouraxis/middletool/ConnectedPath.h>
#include <fouraxis/middletool/MiddleRegionRecords.h>
#include <fouraxis/radial/PlannerMesh.h>

#include <string>
#include <vector>

namespace middlefixtures {

// Rows of machining regions round the square prism of half width 6 (fouraxistest::squarePrism):
// one region per face in faces (0 +x, 1 +y, 2 -x, 3 -y), layers z = 2 k for k below layers,
// rings offset levels-1 .. 0 standing off 0.8 + 0.5 level mm from the face, each a pass of
// five segments across the face, the tool axis along the face's normal.
std::vector<fouraxis::middletool::MiddleRegionSegment> prismRows(const std::vector<int> &faces,
                                                                 int layers, int levels);

fouraxis::PlannerMesh prismMesh();

// Where sampling the moves every 0.05 mm and 0.5 degrees (tips linear, the axis turning the
// short way from the previous move's direction to the move's own) first finds the tool, to its
// whole length, in contact with the reference; empty when nowhere.
std::string auditConnectedPath(const fouraxistest::FclReference &reference,
                               const fouraxis::ToolBody &tool,
                               const std::vector<fouraxis::middletool::MiddleConnectedMove> &moves);

// The first move that does not start where the one before ended (beyond 1e-9 mm); -1 if none.
long firstGap(const std::vector<fouraxis::middletool::MiddleConnectedMove> &moves);

} // namespace middlefixtures
