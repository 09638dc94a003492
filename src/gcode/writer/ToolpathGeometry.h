#pragma once

#include <toolpath/ListView.h>
#include <toolpath/Toolpath.h>

#include <glm/vec3.hpp>

#include <cstdint>

namespace gcode {

using toolpath::ListView;

// What the writers read of one toolpath: a read-only view into a toolpath::Toolpath, which must
// outlive it. The writers tell cutting from travel by the move kinds and read only the channels
// named here. A writer reads the kind of every point, the plain, 3D, four-axis and knife writers
// the retract-before channel, the knife writer the knife angles and the rotary writer the A
// angles, all with an index check: a list shorter than the positions ends the writer with
// ToolpathError("invalid vector subscript") at the first point without an entry. The rotary
// writer takes an empty negative-radius or feed-factor channel as zeros and ones.
struct ToolpathGeometry
{
    ToolpathGeometry(const toolpath::Toolpath &path)
        : positions(path.positions), kinds(path.kinds), retractBefore(path.retractBefore),
          aAngles(path.aAngles), negativeRadius(path.negativeRadius),
          knifeAngles(path.knifeAngles), feedFactors(path.feedFactors),
          rotationAngle(path.rotationAngle)
    {
    }
    // A view of a temporary toolpath would dangle.
    ToolpathGeometry(toolpath::Toolpath &&) = delete;

    ListView<glm::vec3> positions;
    ListView<toolpath::MoveKind> kinds;
    ListView<std::int32_t> retractBefore;
    ListView<std::int32_t> aAngles;
    ListView<std::int32_t> negativeRadius;
    ListView<double> knifeAngles;
    ListView<double> feedFactors;
    double rotationAngle = 0.0;
};

} // namespace gcode
