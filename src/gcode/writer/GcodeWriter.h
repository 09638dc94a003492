#pragma once

#include "ToolpathGeometry.h"

#include <toolpath/laser/RasterImageView.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

class JobContext;

namespace toolpath {
struct PathGenParams;
}

namespace gcode {

// The knife angle last written by one tangential knife toolpath.
struct KnifeAngleState
{
    bool hasPrevious = false;
    double previous = 0.0;
};

// The state of one G-code export, shared by the writers of its toolpaths in order, so that
// what is in force on the machine (tool, S, F, position, height, laser mode) carries into the
// next toolpath. Each write* call returns the lines of one toolpath. A call that throws leaves
// the state as it was: the writers work on a copy and keep it only on success. Errors:
// ToolpathError ("invalid vector subscript") for a per-point list shorter than the
// positions, GcodeError for input the writer cannot represent. One export, one thread.
class GcodeWriter
{
public:
    std::int32_t currentTool = -1; // -1: no tool change written yet
    float lastS = 0.0f;            // spindle rpm or laser power in force; 0 none
    float lastZ = 0.0f;            // commanded height
    float lastFeed = 0.0f;         // F taken as in force; 0 asks for F again
    float lastX = 0.0f;            // last toolpath point processed, unrounded
    float lastY = 0.0f;
    float lastPointZ = 0.0f;
    bool laserStarted = false;
    float entryX = 0.0f;
    float entryY = 0.0f;
    float entryZ = 0.0f;
    float entryDepth = 0.0f;
    // Size of the work area's ground grid (mm); the rotary end block parks Y beyond it. Set by
    // the export driver from the scene.
    glm::vec3 gridSize{0.0f};
    // Helper threads the arc writers may fit a large toolpath on, and the milling writer write
    // a long walk on: 0 as many as the machine offers, 1 none. The program is the same for any
    // number.
    unsigned fitThreads = 0;
    // The job whose Stop the writers ask inside a long toolpath, every few thousand moves,
    // throwing JobCancelled; null for none. Asked on the writer's thread only: the arc writers'
    // helpers only read stopRequested.
    const JobContext *job = nullptr;

    // Straight moves only: milling (drilling, thread and general walks) or laser passes.
    std::string writeMillingPath(const ToolpathGeometry &geometry,
                                 const toolpath::PathGenParams &params, bool lastToolpath);
    // Fitted arcs as G2/G3 (with Z on helices) and modal point runs.
    std::string writeFullPathArcs(const ToolpathGeometry &geometry,
                                  const toolpath::PathGenParams &params, bool lastToolpath);
    std::string writeFullPath(const ToolpathGeometry &geometry,
                              const toolpath::PathGenParams &params, bool lastToolpath);
    // A polyline (not segment pairs): with writeRawPoints every vertex a drilling
    // point reached from startZ, otherwise cutting runs fitted to lines and 2D arcs (G2/G3).
    // Slopes become straight moves with Z.
    std::string writeArcPath(const ToolpathGeometry &geometry,
                             const toolpath::PathGenParams &params, bool lastToolpath);
    // 3D relief and pocket: modal words, lifts, tab hops, fast approaches.
    std::string writeModalPath(const ToolpathGeometry &geometry,
                               const toolpath::PathGenParams &params, bool lastToolpath);
    // Rotary relief in X, radial Z and A, thinned; ends beyond the grid in Y.
    std::string writeRotaryPath(const ToolpathGeometry &geometry,
                                const toolpath::PathGenParams &params);
    // Four-axis relief at the geometry's rotation angle, turned at the safe height.
    std::string writeIndexedRotaryPath(const ToolpathGeometry &geometry,
                                       const toolpath::PathGenParams &params, bool lastToolpath);
    // Tangential knife: the point values are C angles in degrees.
    std::string writeTangentialKnifePath(const ToolpathGeometry &geometry,
                                         const toolpath::PathGenParams &params,
                                         bool lastToolpath);
    // Laser image: planePositions holds the plane's corners, the second is the image's line 0,
    // column 0; image lines run towards -Y, columns towards +X, one line interval apart.
    std::string writeLaserRaster(const ListView<glm::vec3> &planePositions,
                                 const toolpath::PathGenParams &params,
                                 const toolpath::RasterImageView &image);

    // Every field but the job the same, floats bit for bit: the text any writer gives from
    // either is the same.
    bool sameAs(const GcodeWriter &other) const;

    // A rapid with X and/or Y when they change as written (or always with force).
    void emitXY(std::string &out, glm::vec2 point, bool force) const;
    // A rapid to z when it changes lastZ as written; then lastZ = z.
    void emitZ(std::string &out, float z);
    // "G1 C..." when the angle rounded to hundredths differs from the last one written.
    static void emitKnifeAngle(std::string &out, KnifeAngleState &state, double angle);
};

} // namespace gcode
