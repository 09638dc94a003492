/*
 * Turns boolean operations, offsets and area checks on the public path types into runs of an
 * integer clipping engine, and turns the engine's rings back. Double coordinates are multiplied by
 * a scale derived from the precision, and results return through that same scale; lengths such as
 * the offset are scaled once, areas twice. The two clipper classes gather converted paths until
 * Execute reads them, and Execute does not clear them. The boolean free functions mostly wrap a
 * short-lived clipper, while the offset functions convert, call the bridge and convert back in one
 * go. The scale is worked out before the shortcut for a zero offset, so a bad precision throws
 * even then.
 */
#include "Clipper.h"

#include "internal/ClipperBridge.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Clip {

// Input is held in the engine's own form, converted once as it is added, so several Execute calls
// can run over the same paths with different clip types or fill rules.
struct Clipper64::Private
{
    ClipperLib::Paths subjects;
    ClipperLib::Paths clips;
};

Clipper64::Clipper64() : d(std::make_unique<Private>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Private to delete
// it.
Clipper64::~Clipper64() = default;

void Clipper64::AddSubject(const Paths64 &subjects)
{
    // Paths are appended, so repeated calls add up until Clear. Each is stored as soon as it
    // converts: when the third of a list throws, the first two stay added.
    for (const Path64 &path : subjects)
        d->subjects.push_back(Bridge::toEngine(path, "Clipper64::AddSubject"));
}

void Clipper64::AddClip(const Paths64 &clips)
{
    for (const Path64 &path : clips)
        d->clips.push_back(Bridge::toEngine(path, "Clipper64::AddClip"));
}

void Clipper64::Clear()
{
    d->subjects.clear();
    d->clips.clear();
}

bool Clipper64::Execute(ClipType clipType, FillRule fillRule, Paths64 &solution)
{
    ClipperLib::Paths out;
    const bool ok = Bridge::execute(d->subjects, d->clips, clipType, fillRule, out);
    // Replaced even when the run failed, so rings from an earlier call never linger in solution.
    solution = Bridge::fromEngine(out);
    return ok;
}

// The rings of a boolean run hung under their parents (-1 for the top), each converted once.
template <typename PathT, typename Convert>
static void buildTree(const ClipperLib::Paths &rings, const std::vector<int> &parents,
                      PolyPath<PathT> &tree, Convert convert)
{
    // One slot per ring plus a last one for the top level, since -1 cannot be an index. Three
    // rings with parents -1, 0, 0 give children[3] = {0} and children[0] = {1, 2}.
    std::vector<std::vector<std::size_t>> children(rings.size() + 1);
    for (std::size_t i = 0; i < rings.size(); ++i)
        children[parents[i] < 0 ? rings.size() : static_cast<std::size_t>(parents[i])].push_back(i);
    // Depth first without recursion: nesting may run deep.
    std::vector<std::pair<std::size_t, PolyPath<PathT> *>> open{{rings.size(), &tree}};
    while (!open.empty()) {
        // Copied, not referenced: the entry is popped at once and the emplace_back below may move
        // the stack's storage.
        const auto [ring, node] = open.back();
        open.pop_back();
        // Siblings are added in ring order even though the stack visits them last to first. The
        // node pointers wait on the stack while further siblings are added, so AddChild must
        // return addresses that stay valid as a node gains children.
        for (const std::size_t child : children[ring])
            open.emplace_back(child, node->AddChild(convert(rings[child])));
    }
}

bool Clipper64::Execute(ClipType clipType, FillRule fillRule, PolyTree64 &tree)
{
    // Cleared before the run, so a failed one leaves an empty tree and not the previous result.
    tree.Clear();
    ClipperLib::Paths rings;
    // Runs parallel to rings: parents[i] is the index of the ring that holds rings[i], negative at
    // the top.
    std::vector<int> parents;
    if (!Bridge::execute(d->subjects, d->clips, clipType, fillRule, rings, &parents))
        return false;
    buildTree(rings, parents, tree,
              [](const ClipperLib::Path &ring) { return Bridge::fromEngine(ring); });
    return true;
}

// Open subjects are kept apart from closed ones because the engine takes them as a separate
// argument, as lines rather than rings.
struct ClipperD::Private
{
    ClipperLib::Paths subjects;
    ClipperLib::Paths openSubjects;
    ClipperLib::Paths clips;

    // The closed forms of Execute call this before touching their output, so a refusal leaves the
    // caller's solution or tree as it was.
    void refuseOpen(const char *operation) const
    {
        if (!openSubjects.empty())
            Bridge::fail(operation, "open subjects need the open solution");
    }
};

double ScaleForPrecision(int precision)
{
    return Bridge::clipperScale(precision, "ScaleForPrecision");
}

// The scale is fixed for the object's life, since paths are converted when added and must share
// one grid with the result. At precision 2 it is 128, the power of two just above 100, so 1.5 is
// stored as 192. A precision out of range throws from the constructor.
ClipperD::ClipperD(int precision)
    : d(std::make_unique<Private>()), scale_(Bridge::clipperScale(precision, "ClipperD"))
{
}

ClipperD::~ClipperD() = default;

void ClipperD::AddSubject(const PathsD &subjects)
{
    // The whole list is converted before any of it is stored, so a coordinate that is refused
    // leaves the object unchanged.
    ClipperLib::Paths scaled = Bridge::toEngine(subjects, scale_, "ClipperD::AddSubject");
    for (ClipperLib::Path &path : scaled)
        d->subjects.push_back(std::move(path));
}

void ClipperD::AddOpenSubject(const PathsD &subjects)
{
    ClipperLib::Paths scaled = Bridge::toEngine(subjects, scale_, "ClipperD::AddOpenSubject");
    for (ClipperLib::Path &path : scaled)
        d->openSubjects.push_back(std::move(path));
}

void ClipperD::AddClip(const PathsD &clips)
{
    ClipperLib::Paths scaled = Bridge::toEngine(clips, scale_, "ClipperD::AddClip");
    for (ClipperLib::Path &path : scaled)
        d->clips.push_back(std::move(path));
}

void ClipperD::AddSubjectPath(const PathD &subject)
{
    // Errors carry the list form's name, as this is the same operation on a single path.
    d->subjects.push_back(Bridge::toEngine(subject, scale_, "ClipperD::AddSubject"));
}

void ClipperD::AddClipPath(const PathD &clip)
{
    d->clips.push_back(Bridge::toEngine(clip, scale_, "ClipperD::AddClip"));
}

// The scale stays, so paths added afterwards lie on the same grid as before.
void ClipperD::Clear()
{
    d->subjects.clear();
    d->openSubjects.clear();
    d->clips.clear();
}

bool ClipperD::Execute(ClipType clipType, FillRule fillRule, PathsD &solution)
{
    d->refuseOpen("ClipperD::Execute");
    ClipperLib::Paths out;
    const bool ok = Bridge::execute(d->subjects, d->clips, clipType, fillRule, out);
    solution = Bridge::fromEngine(out, scale_);
    return ok;
}

bool ClipperD::Execute(ClipType clipType, FillRule fillRule, PolyTreeD &tree)
{
    d->refuseOpen("ClipperD::Execute");
    tree.Clear();
    ClipperLib::Paths rings;
    std::vector<int> parents;
    if (!Bridge::execute(d->subjects, d->clips, clipType, fillRule, rings, &parents))
        return false;
    // The lambda reaches scale_ through this; buildTree calls it once per ring and keeps no copy
    // after returning.
    buildTree(rings, parents, tree, [this](const ClipperLib::Path &ring) {
        return Bridge::fromEngine(ring, scale_);
    });
    return true;
}

// The one form that accepts open subjects, so it has no refusal. Both outputs are overwritten
// whatever the run returns.
bool ClipperD::Execute(ClipType clipType, FillRule fillRule, PathsD &closedSolution,
                       PathsD &openSolution)
{
    ClipperLib::Paths closed;
    ClipperLib::Paths open;
    const bool ok = Bridge::executeWithOpen(d->subjects, d->openSubjects, d->clips, clipType,
                                            fillRule, closed, open);
    closedSolution = Bridge::fromEngine(closed, scale_);
    openSolution = Bridge::fromEngine(open, scale_);
    return ok;
}

// The success flag is not passed on. A failed run gives an empty solution, which looks the same to
// the caller as an operation that keeps nothing.
static Paths64 run64(ClipType type, const Paths64 &subjects, const Paths64 &clips,
                     FillRule fillRule)
{
    Clipper64 clipper;
    clipper.AddSubject(subjects);
    clipper.AddClip(clips);
    Paths64 solution;
    clipper.Execute(type, fillRule, solution);
    return solution;
}

static PathsD runD(ClipType type, const PathsD &subjects, const PathsD &clips, FillRule fillRule,
                   int precision)
{
    // Built first so that a bad precision throws before any path is converted.
    ClipperD clipper(precision);
    clipper.AddSubject(subjects);
    clipper.AddClip(clips);
    PathsD solution;
    clipper.Execute(type, fillRule, solution);
    return solution;
}

Paths64 Union(const Paths64 &subjects, FillRule fillRule)
{
    // Without clips the subjects are merged among themselves under the fill rule.
    return run64(ClipType::Union, subjects, {}, fillRule);
}

Paths64 Union(const Paths64 &subjects, const Paths64 &clips, FillRule fillRule)
{
    return run64(ClipType::Union, subjects, clips, fillRule);
}

Paths64 Difference(const Paths64 &subjects, const Paths64 &clips, FillRule fillRule)
{
    return run64(ClipType::Difference, subjects, clips, fillRule);
}

Paths64 Intersection(const Paths64 &subjects, const Paths64 &clips, FillRule fillRule)
{
    return run64(ClipType::Intersection, subjects, clips, fillRule);
}

PathsD Union(const PathsD &subjects, FillRule fillRule, int precision)
{
    return runD(ClipType::Union, subjects, {}, fillRule, precision);
}

PathsD Union(const PathsD &subjects, const PathsD &clips, FillRule fillRule, int precision)
{
    return runD(ClipType::Union, subjects, clips, fillRule, precision);
}

PathsD Difference(const PathsD &subjects, const PathsD &clips, FillRule fillRule, int precision)
{
    return runD(ClipType::Difference, subjects, clips, fillRule, precision);
}

PathsD Intersection(const PathsD &subjects, const PathsD &clips, FillRule fillRule, int precision)
{
    return runD(ClipType::Intersection, subjects, clips, fillRule, precision);
}

PathsD IntersectionCover(const PathsD &subjects, const PathsD &clips, FillRule fillRule,
                         int precision)
{
    // The same scale as a ClipperD of this precision, so this and Intersection work on the same
    // integer input and differ in how the rings are finished.
    const double scale = Bridge::clipperScale(precision, "IntersectionCover");
    ClipperLib::Paths out;
    Bridge::executeCover(Bridge::toEngine(subjects, scale, "IntersectionCover"),
                         Bridge::toEngine(clips, scale, "IntersectionCover"),
                         ClipType::Intersection, fillRule, out);
    return Bridge::fromEngine(out, scale);
}

PathsD InflatePaths(const PathsD &paths, double delta, JoinType joinType, EndType endType,
                    double miterLimit, int precision, double arcTolerance)
{
    // Offsets scale by 10^precision, not by the clipper's power of two: at precision 2 a delta of
    // 0.5 becomes 50 and an arc tolerance of 0.01 becomes 1. The miter limit is a ratio and is
    // passed unscaled.
    const double scale = Bridge::offsetScale(precision, "InflatePaths");
    // A zero offset hands back its input, open paths included.
    if (delta == 0.0)
        return paths;
    const ClipperLib::Paths in = Bridge::toEngine(paths, scale, "InflatePaths");
    const ClipperLib::Paths out = Bridge::inflate(in, delta * scale, joinType, endType,
                                                  miterLimit, arcTolerance * scale,
                                                  "InflatePaths");
    return Bridge::fromEngine(out, scale);
}

PathsD InflatePathsByGroups(const PathsD &paths, double delta, JoinType joinType, EndType endType,
                            double miterLimit, int precision, double arcTolerance)
{
    const double scale = Bridge::offsetScale(precision, "InflatePathsByGroups");
    // Returned before conversion, so neither the grid nor the coordinate check touches the paths
    // of a zero offset.
    if (delta == 0.0)
        return paths;
    const ClipperLib::Paths in = Bridge::toEngine(paths, scale, "InflatePathsByGroups");
    const ClipperLib::Paths out =
        Bridge::inflateByGroups(in, delta * scale, joinType, endType, miterLimit,
                                arcTolerance * scale, "InflatePathsByGroups");
    return Bridge::fromEngine(out, scale);
}

namespace {

// Shared body of the two region growers, which differ in repair and in the operation name that
// errors carry. Join and end type are fixed to round joins on closed polygons.
PathsD growRegion(const PathsD &region, double delta, int precision, double arcTolerance,
                  const char *operation, bool repair)
{
    const double scale = Bridge::offsetScale(precision, operation);
    if (delta == 0.0)
        return region;
    const ClipperLib::Paths in = Bridge::toEngine(region, scale, operation);
    return Bridge::fromEngine(Bridge::inflateByGroups(in, delta * scale, JoinType::Round,
                                                      EndType::Polygon, 2.0, arcTolerance * scale,
                                                      operation, repair, true),
                              scale);
}

} // namespace

PathsD GrowRegionByGroups(const PathsD &region, double delta, int precision, double arcTolerance)
{
    return growRegion(region, delta, precision, arcTolerance, "GrowRegionByGroups", true);
}

PathsD GrowRegionCoverByGroups(const PathsD &region, double delta, int precision,
                               double arcTolerance)
{
    // Without the repair the rings may touch themselves or each other at a vertex, which is enough
    // for callers that only need the area covered.
    return growRegion(region, delta, precision, arcTolerance, "GrowRegionCoverByGroups", false);
}

namespace {

// With smallArea, none once a column proves a ring smaller than it (never seamless).
std::optional<PathsD> inflateByColumns(const PathsD &paths, double delta, JoinType joinType,
                                       EndType endType, double miterLimit, int precision,
                                       double arcTolerance, const char *operation, bool seamless,
                                       std::optional<double> smallArea = std::nullopt)
{
    const double scale = Bridge::offsetScale(precision, operation);
    // Returns the input even when smallArea is given: no ring is measured for a zero offset.
    if (delta == 0.0)
        return paths;
    const ClipperLib::Paths in = Bridge::toEngine(paths, scale, operation);
    // This branch and the one above always yield a value; nullopt comes only from the smallArea
    // run below. Callers that pass no smallArea rely on this when they dereference the result.
    if (!smallArea)
        return Bridge::fromEngine(Bridge::inflateByColumns(in, delta * scale, joinType, endType,
                                                           miterLimit, arcTolerance * scale,
                                                           operation, seamless),
                                  scale);
    // An area takes the scale twice: at precision 2 a smallArea of 0.5 becomes 5000 square grid
    // units. The seamless flag plays no part in this run.
    const std::optional<ClipperLib::Paths> out = Bridge::inflateByColumnsUnlessSmallRing(
        in, delta * scale, joinType, endType, miterLimit, arcTolerance * scale, operation,
        *smallArea * scale * scale);
    if (!out)
        return std::nullopt;
    return Bridge::fromEngine(*out, scale);
}

} // namespace

PathsD InflatePathsByColumns(const PathsD &paths, double delta, JoinType joinType, EndType endType,
                             double miterLimit, int precision, double arcTolerance)
{
    // The dereference holds because no smallArea is passed, so the result is never empty.
    return *inflateByColumns(paths, delta, joinType, endType, miterLimit, precision, arcTolerance,
                             "InflatePathsByColumns", false);
}

std::optional<PathsD> InflatePathsByColumnsUnlessSmallRing(const PathsD &paths, double delta,
                                                           int precision, double smallArea)
{
    return inflateByColumns(paths, delta, JoinType::Round, EndType::Polygon, 2.0, precision, 0.0,
                            "InflatePathsByColumnsUnlessSmallRing", false, smallArea);
}

PathsD InflatePathsByColumnsAsOneRun(const PathsD &paths, double delta, JoinType joinType,
                                     EndType endType, double miterLimit, int precision,
                                     double arcTolerance)
{
    // Dereferenced on the same ground as in InflatePathsByColumns; true asks for rings without the
    // extra vertices on the column lines.
    return *inflateByColumns(paths, delta, joinType, endType, miterLimit, precision, arcTolerance,
                             "InflatePathsByColumnsAsOneRun", true);
}

double InflatedAreaByColumns(const PathsD &paths, double delta, JoinType joinType,
                             EndType endType, double miterLimit, int precision,
                             double arcTolerance)
{
    const double scale = Bridge::offsetScale(precision, "InflatedAreaByColumns");
    if (delta == 0.0)
        return Area(paths);
    const ClipperLib::Paths in = Bridge::toEngine(paths, scale, "InflatedAreaByColumns");
    // The bridge sums in square grid units, hence the division by the squared scale: at precision
    // 2, 25000 comes back as 2.5.
    return Bridge::inflatedAreaByColumns(in, delta * scale, joinType, endType, miterLimit,
                                         arcTolerance * scale, "InflatedAreaByColumns") /
           (scale * scale);
}

std::optional<double> InflatedAreaUnlessShort(const PathsD &paths, double delta, int precision,
                                              double reference, double shortfall,
                                              double arcTolerance)
{
    const double scale = Bridge::offsetScale(precision, "InflatedAreaUnlessShort");
    // With no offset the plain area is returned, and reference and shortfall are not consulted.
    if (delta == 0.0)
        return Area(paths);
    const ClipperLib::Paths in = Bridge::toEngine(paths, scale, "InflatedAreaUnlessShort");
    // Delta and arc tolerance are lengths and scale once; reference and shortfall are areas and
    // scale twice. Mixing these up would shift the threshold by a factor of the scale.
    const std::optional<double> area = Bridge::inflatedAreaUnlessShort(
        in, delta * scale, arcTolerance * scale, "InflatedAreaUnlessShort",
        reference * scale * scale, shortfall * scale * scale);
    if (!area)
        return std::nullopt;
    return *area / (scale * scale);
}

bool OpeningFallsShort(const PathsD &paths, double delta, int precision, double shortfall)
{
    const double scale = Bridge::offsetScale(precision, "OpeningFallsShort");
    // Written as negated comparisons so that a NaN in either value also answers false. False means
    // only that no shortfall was shown.
    if (!(delta < 0.0) || !(shortfall > 0.0))
        return false;
    return Bridge::openingFallsShort(Bridge::toEngine(paths, scale, "OpeningFallsShort"),
                                     delta * scale, 0.0, "OpeningFallsShort",
                                     shortfall * scale * scale);
}

Paths64 InflatePaths(const Paths64 &paths, double delta, JoinType joinType, EndType endType,
                     double miterLimit, double arcTolerance)
{
    // Integer paths are already in the engine's units, so delta and arc tolerance go through
    // unscaled and there is no precision to check.
    if (delta == 0.0)
        return paths;
    const ClipperLib::Paths in = Bridge::toEngine(paths, "InflatePaths");
    return Bridge::fromEngine(Bridge::inflate(in, delta, joinType, endType, miterLimit,
                                              arcTolerance, "InflatePaths"));
}

} // namespace Clip
