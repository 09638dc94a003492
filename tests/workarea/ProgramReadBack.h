#pragma once

// Reading an exported program back onto the passes a job generated, through the program's
// reader and through the tests' own interpreter.

#include <toolpath/Toolpath.h>

#include <glm/vec3.hpp>

#include <string>
#include <vector>

class Paths;
class QString;
class Scene;

namespace controllertest::readback {

// The whole file; empty when it cannot be read.
std::string readFile(const QString &path);

// Prints "program-digest <test>#<n> <sha256> <bytes>" for the program, the n-th of the test, so
// that runs of two builds can be compared byte for byte (scripts/compare-export-road.sh); the
// digest leaves out the comments that time the run's stages.
void noteDigest(const std::string &program);

// The frame points are compared in. Work: x, y, z as the program's X Y Z. Rotary: the rotary
// writer's own, x along the axis, y the A angle (degrees) and z the signed distance from the
// axis, as the program's X, A and Z (its Y stays on the axis).
enum class Frame
{
    Work,
    Rotary
};

struct Pass
{
    glm::dvec3 p;
    toolpath::MoveKind kind;
    double c = 0.0; // the knife's blade angle at the point (degrees), where it has one
    bool hasKnife = false;
};

// Every point of the record's generated passes, in the frame the program is written in, at the
// writers' resolution (hundredths of a millimetre or degree, counted in single precision: the
// program can give back the passes to 1e-3 only at that resolution).
std::vector<Pass> generatedPasses(Scene &scene, const Paths &record, Frame frame = Frame::Work);

// The two readings of the program agree with the passes within 1e-3 mm: every cutting point
// of the passes lies on a feed move (line or arc), and every feed move ends on a point of the
// passes (with plungesToo also those straight down, which otherwise are the writer's own approach).
// A knife's cutting points are reached with their blade angle in C. With startsToo every
// straight feed move across also starts on a point of the passes (no pass is fed into from
// the start height).
void expectMovesOnPasses(const std::vector<Pass> &passes, const std::string &program,
                         bool plungesToo, Frame frame = Frame::Work, bool startsToo = false);

// What a program does: its feed moves, the length they cut and the box of their ends, in the
// frame given (in the rotary frame the length is that of the chords on the turning part).
struct ProgramStatistics
{
    std::size_t feedMoves = 0;
    std::size_t rapidMoves = 0;
    double cutLength = 0.0; // mm
    glm::dvec3 low{1e30}, high{-1e30};
};
ProgramStatistics statisticsOf(const std::string &program, Frame frame = Frame::Work);

} // namespace controllertest::readback
