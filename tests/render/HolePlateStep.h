#pragma once

// A machined plate written as a STEP file by OpenCASCADE: through holes, a flat-bottomed and
// a drilled blind hole, and a round boss on top, with the numbers the tests measure against.

#include <string>

struct HolePlate
{
    static constexpr double kThickness = 10.0;
    static constexpr double kThroughDiameter = 6.0;
    static constexpr double kFlatDiameter = 8.0;
    static constexpr double kFlatDepth = 6.0;
    static constexpr double kDrilledDiameter = 5.0;
    static constexpr double kDrilledDepth = 7.0; // to the start of the point
    static constexpr double kBossDiameter = 10.0;
    static constexpr double kBossHeight = 8.0;
    static constexpr int kThroughHoles = 2;
};

// Writes the plate (60 x 40, top at z = 10, boss up to z = 18) to path; false when OpenCASCADE
// could not build or write it.
bool writeHolePlateStep(const std::string &path);

// A 100 x 40 x 10 plate with flat-floored recesses cut from its top: a 20 x 10 pocket 5 deep,
// two 12 long slots 3 deep, 5.998 and 6 wide, and two flat-bottomed holes 4 deep, 3 and 4
// wide.
struct PocketPlate
{
    static constexpr double kThickness = 10.0;
    static constexpr double kPocketDepth = 5.0;
    static constexpr double kSlotDepth = 3.0;
    static constexpr double kNarrowSlot = 5.998;
    static constexpr double kWideSlot = 6.0;
    static constexpr double kHoleDepth = 4.0;
    static constexpr double kSmallHole = 3.0;
    static constexpr double kLargeHole = 4.0;
};

bool writePocketPlateStep(const std::string &path);

// Two separate 10 mm cubes, 5 mm apart, as one STEP shape.
bool writeTwoBlocksStep(const std::string &path);

class Mesh;

// Reads the mesh's face records again from its STEP file, as the work area's scene does.
bool readModelStepFaces(Mesh *mesh, const std::string &path);
