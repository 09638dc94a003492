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

struct Pass
{
    glm::dvec3 p;
    toolpath::MoveKind kind;
};

// Every point of the record's generated passes, in the work frame the program is written in,
// at the writers' resolution (hundredths of a millimetre, counted in single precision: the
// program can give back the passes to 1e-3 mm only at that resolution).
std::vector<Pass> generatedPasses(Scene &scene, const Paths &record);

// The two readings of the program agree with the passes within 1e-3 mm: every cutting point
// of the passes lies on a feed move (line or arc), and every feed move ends on a point of the
// passes (with plungesToo also those straight down, which otherwise are the writer's own approach).
void expectMovesOnPasses(const std::vector<Pass> &passes, const std::string &program,
                         bool plungesToo);

// What a program does: its feed moves, the length they cut and the box of their ends.
struct ProgramStatistics
{
    std::size_t feedMoves = 0;
    std::size_t rapidMoves = 0;
    double cutLength = 0.0; // mm
    glm::dvec3 low{1e30}, high{-1e30};
};
ProgramStatistics statisticsOf(const std::string &program);

} // namespace controllertest::readback
