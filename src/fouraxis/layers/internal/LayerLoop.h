#pragma once

#include "../CombinedMds.h"
#include "PlaneFrame.h"
#include "SliceKernel.h"

#include "../../collision/MeshCollisionGeometry.h"
#include "../../collision/ToolBody.h"
#include "../../sections/SectionLoops.h"

#include <optional>
#include <vector>

class JobContext;

namespace fouraxis {

// What one layer's loop assembly and its links work with. The checker and cutter may be
// absent; the material (the layer's contours links must not cross) too.
struct LayerLoopSettings
{
    const std::vector<SectionLoop> *material = nullptr;
    PlaneFrame frame;
    float spacing = 0.1f;    // sampling spacing L, mm
    float toolLength = 0;    // the tool's overall length, for the shank tests
    float safetyRadius = 0;  // asked for the safety cylinder, mm (at least 1 is used)
    bool linkChecks = false; // test links against the material and drop unreachable pieces
    bool skipDirectTest = false;
    const MeshCollisionGeometry *checker = nullptr;
    const ToolBody *cutter = nullptr;
    bool fast = false;
    const JobContext *job = nullptr; // asked between poses; a Stop throws JobCancelled
};

// Both flags of testLink.
struct LinkTest
{
    bool crossesMaterial = false;
    bool problem = false;
};

// The links between poses of one layer: collision-planned (FAST), straight feed, lifted part
// of the way to the safety cylinder, or a full transfer over it; every link ends exactly at
// its target. Appends to the layer's pose loop and counts into its counters.
class LayerLinks
{
public:
    LayerLinks(MdsLayer &layer, const CombinedMds &program, const LayerLoopSettings &settings);

    void linkPoses(const MdsPose &from, const MdsPose &to);
    LinkTest testLink(const MdsPose &a, const MdsPose &b) const;
    bool sweepClear(const MdsPose &a, const MdsPose &b) const;
    void emitSampledMove(const MdsPose &a, const MdsPose &b, float step, bool rapid);
    void emitToolAxisTurn(const Vec3 &position, const Vec3 &from, const Vec3 &to);
    // Appends unless equal to the loop's last pose.
    void append(const MdsPose &pose);

    const std::optional<MaterialPolygons> &material() const { return m_material; }
    float linkTolerance() const { return m_linkTolerance; }

private:
    bool tryLiftedShortcut(const MdsPose &from, const MdsPose &to, const Vec3 &startExit,
                           const Vec3 &endExit, const Vec3 &d0, const Vec3 &d1);
    bool liftedShortcutClear(const MdsPose &from, const MdsPose &to, const Vec3 &startExit,
                             const Vec3 &endExit, const Vec3 &d0, const Vec3 &d1, float x) const;
    bool straightMoveClear(const MdsPose &a, const MdsPose &b, const Vec3 &d) const;
    bool collides(const MdsPose &pose) const;

    MdsLayer &m_layer;
    const CombinedMds &m_program;
    LayerLoopSettings m_settings;
    std::optional<MaterialPolygons> m_material;
    Vec3 m_normal{};
    Vec3 m_axisPoint{};
    Vec3 m_axisDirection{};
    float m_linkTolerance;
    float m_rapidStep;
    float m_radius;
};

// Orders the layer's pieces, drops short unreachable ones when link checks are on, appends
// their poses with links between them and closes the loop back to the first pose.
void assembleLayerLoop(MdsLayer &layer, const CombinedMds &program,
                       const LayerLoopSettings &settings);

// Position and direction equal within 1e-12 squared.
bool samePose(const MdsPose &a, const MdsPose &b);

} // namespace fouraxis
