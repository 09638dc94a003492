#pragma once

#include <string>
#include <vector>

// A milling program of the kind the export writes: header, feed moves, plunges, arcs, a few
// comments and tool changes, of about `megabytes` MB. Fixed seed: the same text every run.
std::string generatedProgram(double megabytes);

// A program that turns the A axis as it cuts, of about `megabytes` MB: feed moves and arcs
// that turn A by a few degrees each, as a wrapped toolpath is written, with retracts and
// comments between. Fixed seed: the same text every run.
std::string generatedTurningProgram(double megabytes);

// A laser engraving of a picture of about `megabytes` MB, as the export writes one: the laser
// selected and on, rows of short feed moves each at a power of its own (an S word on nearly
// every line), a rapid between rows. Fixed seed: the same text every run.
std::string generatedLaserProgram(double megabytes);

// The command line of a reader benchmark: "--generated-mb=N" sets the generated program's size
// (at least 0.001 MB), other "--" flags go on to the benchmark library, the rest name G-code
// files; "--generated-turning-mb=N" the turning program's size and "--generated-laser-mb=N"
// the laser program's (0: none).
struct ProgramArguments
{
    std::vector<char *> flags; // argv[0] first, as benchmark::Initialize wants them
    std::vector<std::string> files;
    double generatedMB = 0;
    double generatedTurningMB = 0;
    double generatedLaserMB = 0;
};
ProgramArguments programArguments(int argc, char **argv, double defaultGeneratedMB,
                                  double defaultTurningMB = 0, double defaultLaserMB = 0);

// The benchmarks' name of the generated program: "generated_<N>MB".
std::string generatedProgramName(double megabytes);
// And of the turning one: "generated_turning_<N>MB".
std::string generatedTurningProgramName(double megabytes);
// And of the laser one: "generated_laser_<N>MB".
std::string generatedLaserProgramName(double megabytes);
