#pragma once

// One 2D operation on a drawing as the user gets it: the drawing imported into the work area,
// the operation calculated on the controller's operation job and exported to a program file,
// the file read back by rs274 (the tests' own interpreter where it is not installed) and
// checked with Boost.Geometry against the drawing's outlines as read by the tests, not by the
// program's importer.

#include "DrawingRings.h"

#include "../workarea/ControllerFixture.h"

#include <project/operation/PathDepth.h>
#include <project/operation/PathRamping.h>
#include <project/operation/PathSafePosition.h>

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

class Mesh;
class Paths;
class ProjectManager;
class Tool;

namespace camcheck {

struct Program;

constexpr double kDepth = 2.0; // mm below the stock top
constexpr double kToolDiameter = 3.0;
// A sharp bit carves the drawing's widest shapes to their middle in one layer: no flat
// floor is left.
constexpr double kVCarveDepth = 14.0;
constexpr double kPitch = 1.0; // of the thread mill

enum class Kind
{
    Pocket,
    ContourInside,
    ContourOutside,
    ContourOn,
    Drill,
    Chamfer,
    Thread,
    VCarve
};

// What the footprints are checked against.
enum class Rule
{
    InsideFill,  // inside the even-odd fill of the outlines: pockets, inside contours, V-carve
    OutsideFill, // never inside it: outside contours
    NearLines,   // within the footprint of the outlines themselves: contours on the line
    InCircles,   // inside the drawing's circles: drilling, threads
    Refused,     // the job must refuse, and nothing is exported
};

struct Case
{
    const char *name;
    const char *drawing;
    Kind kind;
    Rule rule;
    std::function<void(Paths &)> setUp; // the record's own settings
    bool coverage = false;              // the reachable area must be cleared
    const char *openFault = nullptr;    // a fault not mended yet: figures shown, case skipped
    bool arcFitting = false;            // the export page's arc fitting on
    double depth = kDepth;
    double tool = kToolDiameter; // diameter of the end mill
    double corner = 0.0;         // its corner radius: above 0 a bull-nose end mill
};

// Failures name the case, not its bytes.
void PrintTo(const Case &c, std::ostream *os);

// Ramping of the type (1 by distance, else by angle) with that distance or angle.
PathRamping ramp(int type, double distanceOrAngle);

// From the stock top to end mm deep, 15 mm clear and 5 mm retract heights.
template <typename Record> void depths(Record &record, double end)
{
    PathDepth d;
    d.setStartDepth(0.0);
    d.setEndDepth(end);
    d.setFinishStepDown(0.0);
    record.setDepth(d);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record.setSafePosition(safe);
}

// A sharp V-bit 6 mm wide of that included angle.
std::unique_ptr<Tool> vBit(double angle, int number);

// The record of the kind with its tool, from the stock top to depth.
std::unique_ptr<Paths> recordOf(const Case &c);

void pocketParallel(Paths &r);
void pocketOffset(Paths &r);

// Holes are picked as circles: the shape's points all lie on one of the drawing's circles.
bool isDrawnCircle(const Mesh &shape, const Drawing &drawing);

// The project's stock as tall as that about the work frame's zero, where the fixture's
// coordinate node stands: its bottom lies half of it deep.
void stockDownTo(ProjectManager &manager, double bottom);

class DrawingCheck : public controllertest::ControllerTest
{
protected:
    // The case on the drawing at drawingPath, imported as the user imports it, checked against
    // drawing: its outlines as the tests read them. Prints the figures with the case's name.
    void cutsOnlyWhereItMay(const Case &c, const QString &drawingPath, const Drawing &drawing);

    // The first half of that road: the drawing imported (only its drawn circles for InCircles,
    // when drawing is given), the case's record made on the shapes and calculated on the job,
    // its answer in answer. Only an answer of 0 outside Rule::Refused goes on to be exported
    // (arc fitting as the case says) and read back into program, a copy to $CAMCHECK_KEEP
    // when set. Failures are fatal to the test.
    void exportedProgram(const Case &c, const QString &drawingPath, const Drawing *drawing,
                         std::unique_ptr<Paths> &record, std::int32_t &answer,
                         Program &program);

    QTemporaryDir dir;
};

} // namespace camcheck
