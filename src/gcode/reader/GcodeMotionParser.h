#pragma once

#include "BoundingBox.h"
#include "GcodeToolShape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One point of the interpreted program: mm and degrees.
struct GcodePathPoint
{
    double x = 0;
    double y = 0;
    double z = 0;
    double a = 0;
    // 1.0 while material is cut (a feed move with the spindle on), else 0.0.
    float cutting = 0;
    // The line number given with the source line.
    std::int32_t line = 0;
    std::int32_t tool = 0;
};

// A position on the four axes (mm, degrees).
struct GcodeAxes
{
    double x = 0;
    double y = 0;
    double z = 0;
    double a = 0;
};

// One word of a G-code line: its upper-case letter and its number.
struct GcodeWord
{
    char letter = 0;
    double value = 0;
};

// One straight move of a line: where it ends, and whether it feeds (cuts) or is a rapid.
struct GcodeLineMove
{
    GcodeAxes to;
    bool feed = false;
};

// A toolpath of a loaded program as the viewer lists it.
struct GcodeToolpathInfo
{
    std::int32_t number = 0;
    std::int32_t toolNumber = 0;
    std::string name;
};

// Interprets G-code one line at a time into path points (arcs cut into chords, drilling cycles
// into their plunges) with the modal state of a simple controller, and collects the stock size
// and tool shapes of the ";@FNK|" header and the tool-change comments. Bounds are kept here,
// not in the process-wide table: whoever finishes a load publishes them. A line it cannot
// take is skipped with a note; nothing is raised. One thread at a time.
class GcodeMotionParser
{
public:
    GcodeMotionParser();

    // Forgets the program: the state below returns to its initial values.
    void reset();
    // Processes one source line; `lineNumber` is 1-based and goes into the points.
    void interpretLine(std::string_view line, std::int32_t lineNumber);
    // Resets, then interprets every line of `in`, numbered from 1. False when the stream
    // failed before its end.
    bool parseProgram(std::istream &in);

    // The steps of one G-code line.
    void executeWords(const std::vector<GcodeWord> &words);
    // The points of the line's motion (x, y, z, a), valid until the next call.
    const std::vector<GcodeAxes> &interpolate();
    // The straight moves of the line executeWords took last, as a controller runs them: the
    // points of interpolate() with whether each is fed, and for G28 and G30 the rapids by the
    // line's point to home, which the points leave out. Call before finishMotion; valid until
    // the next call.
    const std::vector<GcodeLineMove> &lineMoves();
    // Centre of the line's arc in the plane's two coordinates; false when the R form has no
    // centre (a radius below half the chord).
    bool arcCentre(double &first, double &second);
    void finishMotion();

    // Output.
    std::vector<GcodePathPoint> points;
    std::map<std::int32_t, GcodeToolShape> toolShapes;
    // Filled and read by the G-code viewer only.
    std::vector<GcodeToolpathInfo> toolpaths;
    // From the header's STOCK record (mm); -1 without one.
    double stockLength = -1;
    double stockWidth = -1;
    double stockHeight = -1;
    // Extent of the points of non-rapid motions.
    BoundingBox bounds;
    // Some line carried an A word.
    bool rotaryAxisSeen = false;
    // Lines that moved, by motion: G0, G1, G2, G3 and drilling cycles.
    std::array<std::int64_t, 5> movingLines{};
    // Lines left out: not G-code the parser can take, or too long.
    std::int64_t skippedLines = 0;
    // "line N: why" for the first skipped lines and other remarks; noteCount counts them all.
    std::vector<std::string> notes;
    std::int64_t noteCount = 0;

    // Modal state.
    GcodeAxes current;
    GcodeAxes target;
    GcodeAxes delta;
    double arcOffsetI = 0;
    double arcOffsetJ = 0;
    double arcOffsetK = 0;
    // R word of an arc, for its own line only; 0 without one.
    double radius = 0;
    // R level of the drilling cycles; stays until another R on a cycle line.
    double retractLevel = 0;
    // Q of the pecking cycles (G73, G83); stays like R.
    double peckDepth = 0;
    double unitScale = 1.0;
    double spindle = 0;
    std::int32_t repeatCount = 1;
    std::int32_t tool = 0;
    std::int32_t motionMode = 0;
    bool absolute = true;
    bool arcCentreAbsolute = false;
    bool returnToInitial = true;
    // 0 XY (G17), 1 XZ (G18), 2 YZ (G19).
    std::int32_t plane = 0;
    GcodeAxes lastPoint;

private:
    void interpretGcode(std::string_view line, std::int32_t lineNumber);
    void interpretComment(std::string_view line, std::int32_t lineNumber);
    bool splitWords(std::string_view line, std::int32_t lineNumber);
    void arcPoints();
    void cyclePoints();
    // This line's drilling: the R plane, the level the tool leaves each hole for, the bottom
    // of the holes, how many it drills and the feeds each hole may take.
    struct CycleLine
    {
        double r = 0;
        double clear = 0;
        double bottom = 0;
        int holes = 0;
        std::size_t feedsPerHole = 1;
    };
    CycleLine cycleLine() const;
    // Where a home line takes the tool from `from`: the axes it names, or all, at home.
    GcodeAxes homedFrom(const GcodeAxes &from) const;
    void selectWorkOffset(int index);
    void setWorkOffset(const std::vector<GcodeWord> &words);
    void skip(std::int32_t lineNumber, const std::string &why);

    std::vector<GcodeWord> m_words;
    std::vector<GcodeAxes> m_interpolated;
    // Whether the move to each point of m_interpolated feeds.
    std::vector<bool> m_interpolatedFeeds;
    std::vector<GcodeLineMove> m_lineMoves;
    // The point a home line passes on its way home.
    GcodeAxes m_homeWaypoint;
    // Ends of the feed moves of the line's drilling cycle.
    std::vector<GcodeAxes> m_cycleFeedEnds;
    std::string m_clean;
    // What G92 added to the positions: the frame without it is `current` plus this.
    GcodeAxes m_positionOffset;
    // The offset G92 last set, which G92.3 brings back.
    GcodeAxes m_savedPositionOffset;
    // Origins of G54..G59.3 in the frame without them, and the one in force.
    std::array<GcodeAxes, 9> m_workOffsets{};
    int m_workOffset = 0;
    // What the current line's non-modal code does with its axis words.
    int m_axisUse = 0;
    bool m_homeAfterLine = false;
    // The axes a home line names.
    int m_homeAxes = 0;
    // The line gives a drilling cycle something to drill (an axis word or R).
    bool m_cycleLine = false;
    // Radius of the line's arc, from R or from the centre offsets.
    double m_arcRadius = 0;
    std::int32_t m_lineNumber = 0;
};
