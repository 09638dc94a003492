#pragma once

#include "FclReference.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/internal/RetractRuns.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/layers/CombinedMds.h>
#include <fouraxis/sections/LayeredSections.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fouraxistest {

// A square prism about the rotary axis (planning Z): |x|, |y| <= half, z from -3 to 14.
std::vector<fouraxis::MeshTriangle> squarePrism(double half);

// The finish result around squarePrism: per layer (z = 0.5 k) a closed loop of tips standing
// allowance off the faces with outward axes, corners rounded in 5-degree steps. Layer k
// starts startShift[k % size] poses later along its loop. Identity frame, slice axis +Z.
fouraxis::CombinedMds prismFinishMds(double half, double allowance, int layers,
                                     const std::vector<int> &startShift = {0});

// The square section of the prism at every layer of prismFinishMds, counter-clockwise, its
// first point repeated.
fouraxis::LayerContourMap prismContours(double half, int layers);

// Where a sampled check of the motion first finds the tool (to its whole length) in contact
// with the reference mesh; empty when nowhere.
struct AuditHit
{
    bool hit = false;
    std::size_t move = 0;
    std::string where;
};

// The machine moves between consecutive targets, linear in X, Y, Z and A as a controller
// runs them, sampled every 0.05 mm and 0.5 degrees.
AuditHit auditMachineMoves(const FclReference &reference, const fouraxis::ToolBody &tool,
                           const std::vector<fouraxis::MachinePose> &targets);

// The planned motion between consecutive export poses: tips linear, axis turning the short
// way, sampled the same way.
AuditHit auditExportList(const FclReference &reference, const fouraxis::ToolBody &tool,
                         const std::vector<fouraxis::FinishPathPoint> &list);

// The G0/G1 targets of a program as our G-code reader interprets it.
std::vector<fouraxis::MachinePose> parsedTargets(const std::string &program);

} // namespace fouraxistest
