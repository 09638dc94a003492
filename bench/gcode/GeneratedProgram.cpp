/*
 * Builds synthetic G-code programs in memory and sorts the command line into sizes, benchmark
 * flags and file names. Each generator writes a fixed header, then appends pseudo-random entries
 * until the text reaches the wanted size. The generators share no state: each seeds its own number
 * sequence with a constant. The sizes from the argument parser go to a generator and to the
 * matching name function, which labels that text in the results.
 */
#include "GeneratedProgram.h"

#include <XorShift.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string generatedProgram(double megabytes)
{
    // Megabytes here are 10^6 bytes, so 0.001 asks for 1000. The value must not be negative, since
    // it is cast to an unsigned size; programArguments clamps what it reads.
    const std::size_t size = std::size_t(megabytes * 1e6);
    std::string text = ";@FNK|BEGIN\n;@FNK|STOCK|id=cuboid|length=200|width=150|height=20"
                       "|diameter=0\n;@FNK|MAXFEEDRATE|value=5000\n;@FNK|TOOL|number=1|type=Flat"
                       " End|diameter=3.175|flutelength=12\n;@FNK|END\n\nG90 G21\n"
                       ";@FNK|TOOLPATH_START|toolpath_number=1\n; T1-3.175mm Flat End\nT1 M6\n"
                       "M3 S18000\n";
    // The loop tests the size before each entry, so the text ends on a whole line and may run past
    // the size by part of one; the extra room takes that in without regrowing.
    text.reserve(size + 128);
    std::uint32_t state = 2024;
    double x = 50;
    double y = 50;
    // Where the tool stands in the plane, as printed.
    double px = 0;
    double py = 0;
    char line[128];
    while (text.size() < size) {
        // One draw decides both the step and the kind of line, so adding a draw or reordering them
        // changes all the text that follows.
        const std::uint32_t r = benchrandom::nextRandom(state);
        // A step of -2 to +2 mm; fabs mirrors a negative result back, so 0.5 - 2 gives 1.5.
        // Rounding to three decimals keeps the variable equal to what %.3f prints, which the
        // comparisons with px and py rely on.
        x = std::round(std::fabs(x + double(int(r % 4001) - 2000) / 1000.0) * 1000) / 1000;
        y = std::round(std::fabs(y + double(int((r >> 12) % 4001) - 2000) / 1000.0) * 1000) / 1000;
        // The tests run in order and the first match wins: a multiple of both 97 and 23 becomes a
        // comment line.
        if (r % 97 == 0)
            std::snprintf(line, sizeof line, "(pass %u)\n", r % 1000);
        else if (r % 23 == 0)
            std::snprintf(line, sizeof line, "G1 Z%.3f F300\n", -double((r >> 3) % 40) / 10.0);
        else if (r % 11 == 0 && (x != px || y != py)) {
            // An arc the export could write: its end on the circle, the centre to the right
            // of the chord, so that it turns clockwise the short way.
            const double chord = std::hypot(x - px, y - py);
            // Being over half the chord by at least 0.5 keeps the root below positive.
            const double radius = chord / 2 + 0.5 + double(r % 500) / 100.0;
            const double rise = std::sqrt(radius * radius - chord * chord / 4);
            // The centre is the chord's midpoint moved by rise at right angles to it. From (0,0)
            // to (2,0) with radius 1.5, rise is 1.118 and the centre (1,-1.118), written as I1.000
            // J-1.118. The chord is not zero here, as the branch requires a changed x or y.
            const double cx = (px + x) / 2 + rise * (y - py) / chord;
            const double cy = (py + y) / 2 - rise * (x - px) / chord;
            std::snprintf(line, sizeof line, "G2 X%.3f Y%.3f I%.3f J%.3f F1200\n", x, y, cx - px,
                          cy - py);
            // Comment and Z lines leave px and py alone, so the next arc starts from the last
            // printed X and Y, however far x and y have wandered since.
            px = x;
            py = y;
        } else if (r % 31 == 0)
            std::snprintf(line, sizeof line, "G0 Z5.000\n");
        else {
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f\n", x, y);
            px = x;
            py = y;
        }
        text += line;
    }
    return text;
}

std::string generatedTurningProgram(double megabytes)
{
    const std::size_t size = std::size_t(megabytes * 1e6);
    std::string text = "G90 G21 G17\n; T1-6mm Ball End\nT1 M6\nM3 S12000\nG0 X0.000 Y0.000 Z25.000"
                       " A0.000\nG1 Z15.000 F600\n";
    text.reserve(size + 128);
    std::uint32_t state = 4051;
    // Along the part, across it and its radius; A in degrees, winding on as a wrap does.
    double x = 0;
    double y = 0;
    double z = 15;
    double a = 0;
    char line[160];
    while (text.size() < size) {
        const std::uint32_t r = benchrandom::nextRandom(state);
        const double px = x;
        const double py = y;
        // Steps run from -1 to +2 mm, so x drifts towards the 120 mm end and then hovers there.
        x = std::round(std::clamp(x + double(int(r % 3001) - 1000) / 1000.0, 0.0, 120.0) * 1000) /
            1000;
        y = std::round(std::clamp(y + double(int((r >> 12) % 2001) - 1000) / 1000.0, -8.0, 8.0) *
                       1000) /
            1000;
        // Steps run from -2 to +6 degrees, so A grows by about 2 a line and is not reduced at 360.
        a = std::round((a + double(int((r >> 4) % 801) - 200) / 100.0) * 1000) / 1000;
        if (r % 89 == 0)
            std::snprintf(line, sizeof line, "(wrap pass %u)\n", r % 1000);
        else if (r % 37 == 0) {
            // Kept in z because the retract entry below returns to this height after its rapid
            // move.
            z = 10 + double((r >> 7) % 80) / 10.0;
            std::snprintf(line, sizeof line, "G1 Z%.3f F400\n", z);
        } else if (r % 7 == 0 && (x != px || y != py)) {
            // An arc across the part that turns A as it goes, its end on the circle, the
            // centre to the right of the chord.
            const double chord = std::hypot(x - px, y - py);
            const double radius = chord / 2 + 0.5 + double(r % 300) / 100.0;
            const double rise = std::sqrt(radius * radius - chord * chord / 4);
            const double cx = (px + x) / 2 + rise * (y - py) / chord;
            const double cy = (py + y) / 2 - rise * (x - px) / chord;
            std::snprintf(line, sizeof line, "G2 X%.3f Y%.3f A%.3f I%.3f J%.3f F1500\n", x, y, a,
                          cx - px, cy - py);
        } else if (r % 53 == 0) {
            std::snprintf(line, sizeof line, "G0 Z25.000\nG0 X%.3f Y%.3f A%.3f\nG1 Z%.3f F600\n", x,
                          y, a, z);
        } else {
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f A%.3f F1500\n", x, y, a);
        }
        text += line;
    }
    return text;
}

std::string generatedLaserProgram(double megabytes)
{
    const std::size_t size = std::size_t(megabytes * 1e6);
    std::string text = "G90 G21\n; laser picture\nM321\nG0 X0.000 Y0.000 Z0.000\nM3\n";
    text.reserve(size + 128);
    std::uint32_t state = 7211;
    char line[96];
    // Rows 0.1 mm apart, back and forth, of 0.1 mm steps each burning as dark as the picture
    // is there; now and then a step at the power of the one before, which writes no S.
    constexpr int kRowSteps = 600;
    double y = 0;
    // Outside the 0 to 1 range of power, so the first step never counts as a repeat.
    double previous = -1;
    for (int row = 0; text.size() < size; ++row) {
        const bool forwards = row % 2 == 0;
        std::snprintf(line, sizeof line, "G0 X%.3f Y%.3f\n", forwards ? 0.0 : kRowSteps * 0.1, y);
        text += line;
        for (int k = 1; k <= kRowSteps && text.size() < size; ++k) {
            const std::uint32_t r = benchrandom::nextRandom(state);
            // Forward rows run from 0.1 to 60.0, backward ones from 59.9 to 0.0, each from the end
            // its G0 went to.
            const double x = (forwards ? k : kRowSteps - k) * 0.1;
            const double shade = 0.5 + 0.4 * std::sin(x / 7.0) * std::cos(y / 5.0) +
                                 double(int(r % 101) - 50) / 1000.0;
            // Rounded as it is printed, so equal values here mean equal S words.
            const double power = std::round(std::clamp(shade, 0.0, 1.0) * 1000) / 1000;
            if (power == previous || r % 23 == 0)
                std::snprintf(line, sizeof line, "G1 X%.3f F3000\n", x);
            else
                std::snprintf(line, sizeof line, "G1 X%.3f S%.3f F3000\n", x, power);
            previous = power;
            text += line;
        }
        y += 0.1;
    }
    // Written even when the size cut the last row short.
    text += "M5\nM322\n";
    return text;
}

ProgramArguments programArguments(int argc, char **argv, double defaultGeneratedMB,
                                  double defaultTurningMB, double defaultLaserMB)
{
    ProgramArguments arguments;
    // benchmark::Initialize expects the program name first. The flags stay pointers into argv.
    arguments.flags.push_back(argv[0]);
    arguments.generatedMB = defaultGeneratedMB;
    arguments.generatedTurningMB = defaultTurningMB;
    arguments.generatedLaserMB = defaultLaserMB;
    constexpr const char *kSizeFlag = "--generated-mb=";
    constexpr const char *kTurningFlag = "--generated-turning-mb=";
    constexpr const char *kLaserFlag = "--generated-laser-mb=";
    for (int i = 1; i < argc; ++i) {
        // The last use of a flag wins. atof gives 0 for text that is not a number, which makes
        // main leave this program out; the plain size below is instead held at 0.001 or more, as
        // that program is always generated.
        if (std::strncmp(argv[i], kTurningFlag, std::strlen(kTurningFlag)) == 0)
            arguments.generatedTurningMB =
                std::max(0.0, std::atof(argv[i] + std::strlen(kTurningFlag)));
        else if (std::strncmp(argv[i], kLaserFlag, std::strlen(kLaserFlag)) == 0)
            arguments.generatedLaserMB =
                std::max(0.0, std::atof(argv[i] + std::strlen(kLaserFlag)));
        else if (std::strncmp(argv[i], kSizeFlag, std::strlen(kSizeFlag)) == 0)
            arguments.generatedMB = std::max(0.001, std::atof(argv[i] + std::strlen(kSizeFlag)));
        else if (std::strncmp(argv[i], "--", 2) == 0)
            arguments.flags.push_back(argv[i]);
        else
            arguments.files.emplace_back(argv[i]);
    }
    return arguments;
}

// Rounds to whole megabytes: 2.5 gives generated_3MB and 0.4 gives generated_0MB.
std::string generatedProgramName(double megabytes)
{
    return "generated_" + std::to_string(int(std::lround(megabytes))) + "MB";
}

// The differing prefixes keep benchmark names apart when two programs have the same size, as the 3
// MB defaults do.
std::string generatedTurningProgramName(double megabytes)
{
    return "generated_turning_" + std::to_string(int(std::lround(megabytes))) + "MB";
}

std::string generatedLaserProgramName(double megabytes)
{
    return "generated_laser_" + std::to_string(int(std::lround(megabytes))) + "MB";
}
