#pragma once

#include "Geometry2D.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class dimeArc;
class dimeBlock;
class dimeCircle;
class dimeEllipse;
class dimeEntity;
class dimeInsert;
class dimeLine;
class dimeLWPolyline;
class dimeModel;
class dimePolyline;
class dimeSolid;
class dimeSpline;
class dimeText;

namespace dxfwrap {

class Arc;
class Circle;
class LineList;

// Bounds on what one drawing may cost: a file beyond them is refused, a
// drawing that reaches them keeps what was converted so far.
constexpr long long kMaxDxfFileBytes = 256LL * 1024 * 1024;
constexpr long long kMaxDxfPoints = 64LL * 1024 * 1024;
constexpr long long kMaxDxfObjects = 1024LL * 1024;
// Blocks nest at most this deep; a block never expands inside itself.
constexpr int kMaxInsertDepth = 32;
constexpr int kMaxSplineDegree = 25;
// How far the chords of a spline drawn through its fit points may stray from
// the curve, in drawing units.
constexpr double kFitSplineTolerance = 0.001;
// Work of the join pass per drawing (end points looked at): pieces piled on
// one spot would otherwise cost the square of their number.
constexpr long long kMaxJoinAttempts = 32LL * 1024 * 1024;

// Axes of an entity coordinate system (the DXF arbitrary axis algorithm).
struct OcsAxes
{
    glm::dvec3 ax{1.0, 0.0, 0.0};
    glm::dvec3 ay{0.0, 1.0, 0.0};
    glm::dvec3 n{0.0, 0.0, 1.0};

    glm::dvec3 map(const glm::dvec3 &p) const { return p.x * ax + p.y * ay + p.z * n; }
};
OcsAxes ocsAxes(const glm::dvec3 &extrusion);
// (0, 0, 1) within 1e-6 per component.
bool isDefaultExtrusion(const glm::dvec3 &extrusion);

// An INSERT inside a block definition, kept until the block is placed.
struct InsertRecord
{
    std::string blockName;
    bool hasBlock = false;
    // Scale factors of a size other than 1: placed at drawn size all the same.
    bool scaled = false;
    // A negative scale factor mirrors the block across its own y (x) axis.
    bool mirrorX = false;
    bool mirrorY = false;
    // An array insertion: columns along the rotated x axis, rows along y.
    int columns = 1;
    int rows = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    glm::dvec2 basePoint{0.0};
    glm::dvec3 insertionPoint{0.0};
    double extrusionZ = 1.0;
    double rotationDegrees = 0.0;
};

// One converted entity of a block definition, owned by the block cache.
using BlockItem = std::variant<std::unique_ptr<LineList>, std::unique_ptr<Circle>,
                               std::unique_ptr<Arc>, InsertRecord>;

// What a drawing lost on its way in; every count is of entities.
struct DxfReadReport
{
    // dime parsed the file.
    bool read = false;
    bool tooLarge = false;
    // A binary DXF, refused: dime's binary reader cannot be checked first.
    bool binary = false;
    // kMaxDxfPoints or kMaxDxfObjects was reached: later entities are missing.
    bool limitReached = false;
    // The block insertions would place more than kMaxDxfObjects objects: the
    // drawing was refused before any of them was built, and nothing is kept.
    // limitReached is set as well.
    bool tooManyPlacements = false;
    // Non-finite or malformed values (knot arrays too short, degenerate bulges).
    int refused = 0;
    // Insertions refused because their block is already being placed or
    // nests deeper than kMaxInsertDepth.
    int recursiveInserts = 0;
    // Drawn differently from the file: the sizes of scale factors are not
    // applied (their signs are), spline weights not used.
    int scaledInserts = 0;
    int weightedSplines = 0;
    // The join pass stopped at kMaxJoinAttempts; some touching pieces stay apart.
    bool joinLimited = false;
    // TEXT entities left out for want of a font.
    int textsWithoutFont = 0;
    // Splines given by fit points alone, drawn as the cubic through them.
    int fitSplines = 0;
    // Entities of kinds the reader does not draw, by DXF entity name; those
    // inside a block count once for each insertion of the block.
    std::map<std::string, long long> notDrawn;
    // The read was stopped through its progress callback: nothing was kept.
    bool stopped = false;
};

// Reads one DXF file through dime into 2D geometry: LINE, ARC, CIRCLE,
// ELLIPSE, POLYLINE, LWPOLYLINE, SPLINE (by its control points, or through
// its fit points when it has none), SOLID and TEXT of the model space and
// INSERTs of block definitions, then chains touching pieces of each layer.
// Entities of other kinds are counted in the report. All work happens in the
// constructor; nothing throws: a file that cannot be read gives no geometry.
// No GL; one thread per reader.
class DxfReader
{
public:
    // Told the share of the file dime has read (0..1), and 1 now and then
    // while the drawing is converted. Answering false stops the read: the
    // reader then keeps nothing and sets report.stopped.
    using Progress = std::function<bool(double fraction)>;

    // The file by its path.
    explicit DxfReader(const std::wstring &path, Progress progress = {});
    // A drawing held in memory.
    DxfReader(const char *data, std::size_t size);
    ~DxfReader();
    DxfReader(const DxfReader &) = delete;
    DxfReader &operator=(const DxfReader &) = delete;

    void addToBlock(BlockItem item);

    // The result in conversion order; TypeJoined entries stay in the list.
    std::vector<std::unique_ptr<Geometry2D>> geometries;
    std::string currentBlock;
    std::map<std::string, std::vector<BlockItem>> blocks;
    DxfReadReport report;

private:
    struct TextFont;

    void readBytes(const char *data, std::size_t size);
    bool keepGoing(double fraction);
    static int dimeProgress(float fraction, void *reader);
    void readModel(dimeModel &model);
    void dispatch(const dimeEntity *entity, bool inBlock);
    void output(std::unique_ptr<Geometry2D> g, bool inBlock);
    bool budgetLeft(std::size_t points) const;
    void refuse() { ++report.refused; }

    void readLine(const dimeLine *e, bool inBlock);
    void readArc(const dimeArc *e, bool inBlock);
    void readCircle(const dimeCircle *e, bool inBlock);
    void readEllipse(const dimeEllipse *e, bool inBlock);
    void readPolyline(const dimePolyline *e, bool inBlock);
    void readSolid(const dimeSolid *e, bool inBlock);
    void readLwPolyline(const dimeLWPolyline *e, bool inBlock);
    void readSpline(const dimeSpline *e, bool inBlock);
    void readFitSpline(const dimeSpline *e, bool inBlock);
    void readText(const dimeText *e);
    void readInsert(const dimeInsert *e, bool inBlock);
    void expandInsert(const InsertRecord &insert, const glm::mat2 &u, const glm::vec2 &tp,
                      std::vector<std::string> &path);
    long long placedObjects(const std::string &blockName, std::vector<std::string> &path);
    void joinPass();
    void logReport(const std::string &source) const;

    Progress onProgress;
    long long pointCount = 0;
    long long objectCount = 0;
    long long expansions = 0;
    // Objects one placement of a block makes, its nested insertions included;
    // at most kMaxDxfObjects + 1.
    std::map<std::string, long long> placementCounts;
    // Entity kinds left out of each block, by DXF entity name.
    std::map<std::string, std::map<std::string, long long>> blockNotDrawn;
    std::unique_ptr<TextFont> font;
};

// Points of a bulge polyline: arcs sampled every 5 degrees, ending at the
// last vertex (the first one when closed). A bulge between coincident
// vertices or a non-finite bulge gives a straight segment; degenerate counts
// those.
struct BulgeVertex
{
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};
std::vector<glm::vec2> polylineToPoints(const std::vector<BulgeVertex> &vertices, bool closed,
                                        int *degenerate = nullptr);
// Appends the points of the segment from p1 (with its bulge) towards p2: both
// ends for a straight one, the 5-degree samples short of p2 for an arc. False
// when the arc cannot be drawn (coincident ends, values out of range): the
// segment is then straight.
bool bulgeToPoints(const BulgeVertex &p1, const BulgeVertex &p2, std::vector<glm::vec2> &out);
// de Boor on span i; the caller makes sure knots and points cover the span.
glm::vec2 evaluateBSpline(int span, double t, const std::vector<glm::vec2> &controlPoints,
                          const std::vector<double> &knots, int degree);

// The cubic B-spline through fit points as a CAD program draws it: clamped,
// knots at the points' chord-length parameters on [0, 1], so every point is
// a span end. A non-zero tangent (a unit direction) fixes the slope at its
// end, scaled to the curve's length; without one that end has no curvature.
// A closed curve returns to its first point, through it smoothly when no
// tangent is given. Repeated points count once. False for fewer than two
// distinct points or values out of range.
bool interpolateFitPoints(std::vector<glm::dvec2> fit, glm::dvec2 startTangent,
                          glm::dvec2 endTangent, bool closed, std::vector<glm::dvec2> &control,
                          std::vector<double> &knots);

// The TrueType file TEXT is outlined with, from the installation's data
// folder or the system fonts; empty when there is none.
std::string dxfTextFontPath();

} // namespace dxfwrap
