/*
 * Turns G-code text, on a thread of its own, into three results: the parsed moves, a rewritten
 * program for the preview to replay, and collar and spindle outlines per tool. The worker parses
 * first, since both the outlines and the rewritten text are built from the parsed moves. It works
 * on locals and stores its results under a lock together with a done flag. Callers poll that flag,
 * read the error, then move each result out once.
 */
#include "GcodePreparation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>

namespace stocksim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Millimetres of arc per replay step, and the steps an arc run takes at least and at most.
constexpr double kArcStep = 0.2;
constexpr double kFewestArcSteps = 4;
constexpr double kMostArcSteps = 4096;
constexpr std::int32_t kLaserTool = gcode::kLaserToolNumber;
// The laser's reach into the stock in the preview: deeper than any mark.
constexpr double kLaserFluteLength = 10.0;
// An array rather than a pointer, so that sizeof kTag - 1 gives the tag's length without its
// closing null: 5 here.
constexpr char kTag[] = "@FNK|";
// The header records the preview reads; the only ones copied.
constexpr const char *kCopiedRecords[] = {"ORIGIN|", "STOCK|", "TOOL|"};
constexpr char kUnknownPreparationError[] = "Unknown G-code preparation error";

// %.17g: 0.5 as 0.5, a third as 0.33333333333333331.
std::string number(double value)
{
    // The longest finite double in this format takes 24 characters, such as
    // -1.7976931348623157e+308, so 40 leaves room for the closing null.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool isRapid(const gcode::CncMove &m)
{
    return m.command == gcode::CncMotion::G0;
}

bool isArc(const gcode::CncMove &m)
{
    return m.command == gcode::CncMotion::G2 || m.command == gcode::CncMotion::G3;
}

double distance(const std::array<float, 3> &a, const std::array<float, 3> &b)
{
    const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1], dz = double(b[2]) - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// Writes the copied header records, then for each move a SOURCE record, a tool word and one
// straight motion. Moves that share a source line are handled as a group, because progress and
// pace are shares of that line.
PreparedProgram writePreparedProgram(const gcode::CNC &cnc, const std::string &source)
{
    std::ostringstream out;
    bool laserRecord = false;
    // Header copy: ORIGIN, STOCK and TOOL records, from the tag on, in source order.
    std::size_t begin = 0;
    // The <= lets an empty source through for one pass over an empty line; the break below ends
    // the loop at the last line, with or without a newline after it.
    while (begin <= source.size()) {
        std::size_t end = source.find('\n', begin);
        if (end == std::string::npos)
            end = source.size();
        const std::string_view line(source.data() + begin, end - begin);
        const std::size_t tag = line.find(kTag);
        if (tag != std::string_view::npos) {
            const std::string_view record = line.substr(tag + sizeof kTag - 1);
            for (const char *kind : kCopiedRecords)
                if (record.substr(0, std::char_traits<char>::length(kind)) == kind) {
                    // Whatever stood before the tag is dropped and a semicolon put in its place,
                    // so the record is always a comment in the output.
                    out << ';' << line.substr(tag) << '\n';
                    if (record.find("number=321") != std::string_view::npos &&
                        std::string_view(kind) == "TOOL|")
                        laserRecord = true;
                }
        }
        if (end == source.size())
            break;
        begin = end + 1;
    }
    bool burns = false;
    {
        gcode::CncRunWalker runs(cnc);
        for (std::size_t i = 0; i < cnc.moves.size() && !burns; ++i) {
            const gcode::CncRun &run = runs.of(cnc.moves[i]);
            burns = run.toolNumber == kLaserTool && run.laserMode && cnc.moves[i].laserOn;
        }
    }
    if (burns && !laserRecord) {
        // Used when no laser tool has a positive diameter; among several that do, the last one
        // wins.
        float diameter = 0.1f;
        for (const gcode::CncTool &tool : cnc.tools)
            if (tool.number == kLaserTool && tool.diameter > 0)
                diameter = tool.diameter;
        out << ";@FNK|TOOL|number=321|id=laser|name=laser|type=laser|diameter="
            << number(double(diameter)) << "|flutelength=" << number(kLaserFluteLength) << '\n';
    }
    out << "G21 G90\n";

    PreparedProgram prepared;
    prepared.sourceProgress.reserve(cnc.moves.size());
    const std::size_t count = cnc.moves.size();
    gcode::CncRunWalker runWalk(cnc);
    for (std::size_t first = 0; first < count;) {
        std::size_t past = first + 1;
        while (past < count && cnc.moves[past].sourceLine == cnc.moves[first].sourceLine)
            ++past;
        const std::size_t n = past - first;
        const gcode::CncMove &last = cnc.moves[past - 1];
        // Null for the first group, whose turn is then measured from an angle of 0.
        const gcode::CncMove *prior = first > 0 ? &cnc.moves[first - 1] : nullptr;
        double pace = 1;
        if (!isRapid(last)) {
            const double turn =
                std::fabs(double(cnc.aAt(past - 1)) - (prior ? double(cnc.aAt(first - 1)) : 0.0));
            // One step per two degrees of turn, and at least one: 90 degrees give 45 steps, 3
            // degrees give 2. Rapids keep a pace of 1.
            pace = std::max(1.0, std::ceil(turn * 0.5));
        }
        if (isArc(last)) {
            double length = 0;
            // Without a move before it, the path starts at the first move's own end, so that move
            // adds no length.
            std::array<float, 3> at = cnc.localPosition(prior ? *prior : cnc.moves[first]);
            for (std::size_t k = first; k < past; ++k) {
                const std::array<float, 3> next = cnc.localPosition(cnc.moves[k]);
                length += distance(at, next);
                at = next;
            }
            // An arc run of 1 mm takes 5 steps; one of 0.3 mm would take 2 and is raised to 4; one
            // of 1000 mm would take 5000 and is held at 4096.
            const double steps =
                std::clamp(std::ceil(length / kArcStep), kFewestArcSteps, kMostArcSteps);
            // An arc that also turns the stock takes the larger of the two counts, not their sum.
            pace = std::max(pace, steps);
        }
        const double runs = double(n);
        // One line, one run.
        const gcode::CncRun &run = runWalk.of(cnc.moves[first]);
        for (std::size_t j = 0; j < n; ++j) {
            const gcode::CncMove &m = cnc.moves[first + j];
            const float angle = cnc.aAt(first + j);
            // One entry per move, in move order, so an index into the moves is also one into the
            // progress. A line of four moves ends them at 0.25, 0.5, 0.75 and 1.
            prepared.sourceProgress.push_back({m.sourceLine, double(j + 1) / runs});
            // The line's pace is split evenly over its moves: 50 steps over 10 moves give 5 each,
            // and a pace of 1 over 4 moves gives 0.25.
            out << ";@FNK|SOURCE|line=" << m.sourceLine << "|begin=" << number(double(j) / runs)
                << "|end=" << number(double(j + 1) / runs) << "|pace=" << number(pace / runs)
                << '\n';
            out << 'T' << run.toolNumber << '\n';
            const double a = double(angle) * kPi / 180.0;
            const std::array<float, 3> local = cnc.localPosition(m);
            const double x = local[0], y = local[1];
            double z = local[2];
            bool rapid = isRapid(m);
            // The laser runs a little into the stock throughout, so each burning move leaves
            // an even mark; moves with the beam off or at no power only travel.
            if (run.toolNumber == kLaserTool && run.laserMode) {
                // Taken off before the rotation below, so the depth follows the local Z at
                // whatever angle the stock is turned to.
                z -= double(gcode::kLaserMarkDepth);
                rapid = rapid || !m.laserOn || !(m.power > 0);
            }
            // Local Y and Z are turned about X by the A angle: at 90 degrees the local point Y 0,
            // Z 5 is written as Y -5, Z 0.
            out << (rapid ? "G0" : "G1") << " X" << number(x) << " Y"
                << number(y * std::cos(a) - z * std::sin(a)) << " Z"
                << number(y * std::sin(a) + z * std::cos(a)) << " A" << number(double(angle)) << '\n';
        }
        first = past;
    }
    prepared.text = out.str();
    return prepared;
}

// Tools that are lasers, lack a usable flute length or have no cutting radii get no entry, so a
// lookup by tool number can come up empty.
std::map<int, ToolAssemblyProfile> buildToolAssemblyProfiles(const gcode::CNC &cnc)
{
    const std::vector<ProfilePoint> collar = {{0, 5}, {4, 5}};
    const std::vector<ProfilePoint> spindle = {{4, 6}, {12, 6}, {18, 14}, {20, 14}};
    std::map<int, ToolAssemblyProfile> profiles;
    for (const gcode::CncTool &tool : cnc.tools) {
        if (tool.type == "laser" || !std::isfinite(tool.fluteLength) || !(tool.fluteLength > 0) ||
            tool.cuttingRadii.empty())
            continue;
        // The shoulder counts only when it is finite and no shorter than the flutes: flutes of 20
        // with a shoulder of 30 give 30, with a shoulder of 0 they give 20.
        const float d =
            std::isfinite(tool.shoulderLength) && tool.shoulderLength >= tool.fluteLength
                ? tool.shoulderLength
                : tool.fluteLength;
        // Takes the points by value, leaving the two templates unshifted for the next tool. Both
        // get the same shift, so collar and spindle keep their places relative to each other.
        auto shifted = [d](std::vector<ProfilePoint> points) {
            for (ProfilePoint &p : points)
                p.axial += d + 7.0f;
            return points;
        };
        // With a repeated tool number, emplace keeps the first profile.
        profiles.emplace(tool.number, ToolAssemblyProfile{shifted(collar), shifted(spindle)});
    }
    return profiles;
}

// The thread starts during member initialisation, so every member that run touches must be
// declared ahead of m_thread.
GcodePreparation::GcodePreparation(std::string program, Options options)
    : m_thread([this, text = std::move(program), options] { run(text, options); })
{
}

// The worker uses this object, and destroying a thread still joinable would end the program, so
// destruction blocks until the work is over.
GcodePreparation::~GcodePreparation()
{
    wait();
}

void GcodePreparation::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void GcodePreparation::run(const std::string &program, Options options)
{
    try {
        auto cnc = std::make_unique<gcode::CNC>();
        cnc->yUp = false;
        cnc->cylinderStock = options.cylinderStock;
        cnc->hasRotaryWords = false;
        cnc->rotary = options.rotary;
        cnc->flipped = options.bottomSide;
        cnc->readCncText(program, std::string());
        std::map<int, ToolAssemblyProfile> profiles = buildToolAssemblyProfiles(*cnc);
        PreparedProgram prepared = writePreparedProgram(*cnc, program);
        // Results and flag are set under one lock, so whoever sees the flag after a success finds
        // all three in place.
        const std::lock_guard<std::mutex> lock(m_lock);
        m_cnc = std::move(cnc);
        m_profiles = std::move(profiles);
        m_prepared = std::move(prepared);
        m_done = true;
    } catch (const std::exception &e) {
        const std::lock_guard<std::mutex> lock(m_lock);
        // An empty message is replaced, so a failure always leaves text for error() to return.
        m_error = *e.what() ? e.what() : kUnknownPreparationError;
        m_done = true;
    } catch (...) {
        // An exception leaving the thread's function would end the program, so anything else
        // thrown is caught here too.
        const std::lock_guard<std::mutex> lock(m_lock);
        m_error = kUnknownPreparationError;
        m_done = true;
    }
}

// True after a failure as well, so error() has to be read before the results are used.
bool GcodePreparation::isDone() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_done;
}

// Ownership passes to the caller; null before the work is done, after a failure and on a second
// call.
std::unique_ptr<gcode::CNC> GcodePreparation::takeCnc()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return std::move(m_cnc);
}

std::map<int, ToolAssemblyProfile> GcodePreparation::takeProfiles()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return std::move(m_profiles);
}

// Text and progress leave together, so take them once, after isDone().
PreparedProgram GcodePreparation::takePreparedProgram()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return std::move(m_prepared);
}

std::string GcodePreparation::error() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

} // namespace stocksim
