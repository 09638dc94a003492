#pragma once

#include <string>

// A milling program of the kind the export writes: header, feed moves, plunges, arcs, a few
// comments and tool changes, of about `megabytes` MB. Fixed seed: the same text every run.
std::string generatedProgram(double megabytes);
