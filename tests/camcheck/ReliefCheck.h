#pragma once

// 3D reliefs as the user gets them: the part in the work area, the job calculated on the
// controller's operation job and exported, the file read back by the tests' own interpreter,
// and every cutting move checked against the tests' brute-force drop-cutter over the part's
// triangles; rest machining also against the heights the programs leave on a 0.1 mm grid.

#include "../gcode/GcodeInterpreter.h"
#include "../workarea/ControllerFixture.h"
#include "DropCutterOracle.h"

#include <geometry/Box3.h>

#include <QTemporaryDir>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class Paths;
class Relief3DPath;
class Tool;

namespace camcheck {

// How deep the tool may reach into the part before the writer's rounding is added.
constexpr double kReliefTolerance = 0.01;

enum class CutterKind
{
    Flat,
    Ball,
    Bull
};

// A 3 mm cutter of the kind stepping over half its width (a bull nose with a 0.5 mm corner).
std::unique_ptr<Tool> cutterTool(CutterKind kind);
// Its shape for the drop-cutter.
droporacle::Tool oracleTool(CutterKind kind);
// The shape of a tool as the program reads its type, diameter and corner radius.
droporacle::Tool oracleToolOf(const Tool &tool);

struct Worst
{
    double depth = 0.0;
    std::size_t moves = 0;    // cutting moves checked
    std::size_t intoPart = 0; // of them reaching in beyond the tolerance
    std::string line;         // the first at fault
    glm::dvec3 at{0.0};
};

// Every cutting move sampled every 0.01 mm (a move across a drop is that short) and at its
// ends: how far the part reaches into the tool beyond the tolerance.
Worst checkMoves(const gcodetest::Program &program, const droporacle::DropCutter &part,
                 const droporacle::Tool &tool, double tolerance,
                 const std::vector<std::string> &lines);

// The most decimals any X, Y or Z word is written with; the relief writer rounds to hundredths
// and leaves off trailing zeros.
int coordinateDecimals(const std::vector<std::string> &lines);

// The triangles of every surface mesh under root, in world coordinates, three vertices of
// x, y, z each.
std::vector<float> worldTriangles(Mesh *root);

// Per grid cell over the box the lowest height a tool swept along the cutting moves leaves of
// the stock (x and y from 0 to its length and width, its top the box's); -inf off the stock.
// The cells' middles lie half a cell off the box's corner, off the walls of the parts here.
class SweptHeights
{
public:
    SweptHeights(const Box3 &box, double cell, const glm::dvec2 &stock);

    void sweep(const gcodetest::Program &program, const droporacle::Tool &tool);
    double at(int c, int r) const { return heights[std::size_t(r) * columns + c]; }
    glm::dvec2 point(int c, int r) const { return {x0 + c * cell, y0 + r * cell}; }

    const double x0, y0, cell;
    const int columns, rows;

private:
    void stamp(const glm::dvec3 &tip, const droporacle::Tool &tool);
    std::vector<double> heights;
};

// Where the user puts the part: turned about the work frame's Z, its box's low corner at.
struct Placement
{
    float turn = 0.0f; // degrees, counter-clockwise
    glm::vec2 at{0.0f};
};

// A relief over the part from its top to its bottom (no finishing level), 15 mm clear and 5 mm
// retract heights, raster lines, the tool kept on the part's box, 3 mm steps down.
std::unique_ptr<Relief3DPath> reliefOf(Mesh *part, std::unique_ptr<Tool> tool, bool finishing,
                                       const char *name, int strategy = 1);

class ReliefCheck : public controllertest::ControllerTest
{
protected:
    // The part under the coordinate node, turned and scaled about its box's low corner and
    // moved so its top is at the stock top (z 0) and that corner where placed.
    Mesh *placePart(Mesh *root, float scale, const Placement &placement = {});
    // The same for the single part of a mesh file; null when the file gives another count.
    Mesh *loadPart(const char *file, float scale, const Placement &placement = {});
    // The record exported as the window exports it; CAMCHECK_KEEP names a folder for a copy.
    std::string exportProgram(Paths &record);

    // The relief calculated on the operation job and exported: no cutting move reaches into
    // the part beyond the tolerance and the writer's rounding. Prints the figures.
    void neverReachesIntoThePart(Mesh *part, std::unique_ptr<Tool> tool, bool finishing,
                                 int strategy, const char *name);

    // The coordinate node at the stock's top front left corner, as the work area places it
    // for that origin: the simulated stock's top is then the part's.
    void nodeAtStockCorner();
    // Rest machining over the part (placed after nodeAtStockCorner): first with the first tool,
    // then the rest tool (made twice by restTool) with the first as its rest source, and once
    // without a source. The rest program must not reach into the part, must take away what
    // the first tool left within the rest tool's reach (what the plain run takes), and cut
    // only where the first tool left material. Prints the figures.
    void cutsWhatTheFirstToolLeft(Mesh *part, std::unique_ptr<Tool> firstTool,
                                  const std::function<std::unique_ptr<Tool>()> &restTool,
                                  bool finishing, const char *name);

    QTemporaryDir dir;
};

} // namespace camcheck
