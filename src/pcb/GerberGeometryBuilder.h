#pragma once

// Replays the commands of a fabrication layer into shapes (strokes, arcs, flashes, regions,
// drill hits) and assembles them into the final polygons of the layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class JobContext;
struct Aperture;
struct ApertureOutline;
struct FabricationLayer;
struct PcbFabricationFile;

struct ShapePoint
{
    // Millimetres.
    float x = 0.0f;
    float y = 0.0f;
    // Stroke width in file units (not scaled); 0 for outlines and zero-width strokes.
    float width = 0.0f;
};

struct FabricationShape
{
    std::vector<ShapePoint> points;
    bool clear = false;
    bool flash = false;
    // "DRILL_SLOT" after a move, the aperture's name after a flash.
    std::string name;
    // File units: half the aperture's first parameter.
    double halfWidth = 0.0;
    // The points already run counter-clockwise around area and clockwise around holes (an
    // aperture with a hole or clear macro primitives); the merge keeps their direction.
    bool oriented = false;
};

// Builds the shapes of one layer. One builder serves one build at a time: make one per
// layer (or reset it); nothing is shared between builders, so separate threads may each
// build with their own.
class GerberGeometryBuilder
{
public:
    GerberGeometryBuilder();
    ~GerberGeometryBuilder();
    GerberGeometryBuilder(const GerberGeometryBuilder &) = delete;
    GerberGeometryBuilder &operator=(const GerberGeometryBuilder &) = delete;

    // Largest deviation of arc chords from the true arc, in millimetres.
    static constexpr double kChordTolerance = 0.001;

    void reset();
    // Room for this many shapes, the layer's operations being a good guess; capped, so a
    // file of a great many operations reserves no more than a real layer needs.
    static constexpr std::size_t kMaxReservedShapes = std::size_t(1) << 20;
    void reserveShapes(std::size_t count)
    {
        shapes_.reserve(count < kMaxReservedShapes ? count : kMaxReservedShapes);
    }
    void attach(const FabricationLayer *layer);
    void flushShape();
    // Target (x, y) and arc offsets (i, j) in file units; aperture -1 for none. Throws
    // PcbReadError "g is not binded" without an attached layer.
    void applyOperation(double x, double y, double i, double j, std::int32_t aperture,
                        std::int32_t dCode, std::int32_t interpolation, bool plainPolyline);
    // Appends arc points to the current shape: centre and radius in file units, angles in
    // radians. Steps follow kChordTolerance (at most 5 degrees).
    void addArc(double cx, double cy, double radius, double start, double end, float width,
                bool counterClockwise);
    void setPolarityClear(bool clear) { polarityClear_ = clear; }
    // The most points one build may make; past it the build throws PcbReadError. A few
    // bytes of file can ask for thousands of points (a large flash), so the file size alone
    // does not bound the shapes.
    static constexpr std::size_t kDefaultPointBudget = 20000000;
    void setPointBudget(std::size_t budget) { pointBudget_ = budget; }
    void setSingleQuadrant(bool single) { singleQuadrant_ = single; }
    // Polygon points per cell of the polarity merge. A layer of more points is merged on a
    // grid of cells of about this many and joined again, which keeps every boolean run
    // small and narrow and the merge near-linear in the layer's size.
    static constexpr std::size_t kDefaultMergeSlabPoints = 1000;
    void setMergeSlabPoints(std::size_t points) { mergeSlabPoints_ = points > 0 ? points : 1; }
    // Cells pay off where a scan line over the whole layer crosses many edges: below this
    // many on average (and without an outline too large for one run) the layer is merged
    // whole. Since shapes are cut to their cells, cells measured faster down to about 20 on
    // gerbv's examples (a negative image's field, a board of one large net). 0 takes cells
    // for every layer above the cell size.
    static constexpr double kDefaultMergeTileCrossing = 20.0;
    void setMergeTileCrossing(double edges) { mergeTileCrossing_ = edges; }
    // Pieces whose bounds chain into a cluster are merged apart from the rest (on by
    // default); off, the layer is merged as one set, as a reference for the clusters.
    void setMergeClusters(bool clusters) { mergeClusters_ = clusters; }
    // Flash shapes are also kept apart for flashShapes() and the flash selection of
    // assembleShapes (on by default); off saves their second copy.
    void setKeepFlashShapes(bool keep) { keepFlashShapes_ = keep; }

    // Repeats the shapes made since shape index first (see shapes()) nx by ny times, stepped
    // by di, dj file units; the copy at (0, 0) is the block itself. Counts toward the point
    // budget.
    void repeatBlock(std::size_t first, int nx, int ny, double di, double dj);

    // Final shapes: drill mode keeps hits and outlines slots, outline mode chains the board
    // outline, otherwise strokes are outlined and the polarity runs applied in file order
    // (dark united, clear subtracted); a negative image first lays a dark field over the
    // extent of the dark objects and inverts every polarity. Selection 1 takes flash shapes
    // only, -1 all.
    // A context, when given, gets progress through the merge and stops it (JobCancelled) once
    // cancelled.
    std::vector<FabricationShape> assembleShapes(bool drillMode, bool outlineMode, int selection,
                                                 JobContext *context = nullptr);

    const std::vector<FabricationShape> &shapes() const { return shapes_; }
    const std::vector<FabricationShape> &flashShapes() const { return flashShapes_; }

private:
    struct OutlineCache;

    void addPoint(double x, double y, float width);
    // Arc points in file units from start to end angle (radians), ends included.
    std::vector<std::pair<double, double>> arcPoints(double cx, double cy, double radius,
                                                     double start, double end,
                                                     bool counterClockwise) const;
    // Centre of an arc from the current point to (x, y) with offsets (i, j).
    std::pair<double, double> arcCentre(double x, double y, double i, double j,
                                        bool counterClockwise) const;
    // The area a non-circular aperture covers along a draw through points (file units).
    void sweepAperture(const std::vector<std::pair<double, double>> &path,
                       std::int32_t apertureIndex);
    void placeOutline(double x, double y, std::int32_t apertureIndex);
    // Counts points toward the budget; PcbReadError past it.
    void countPoints(std::size_t count);
    void appendPoint(const ShapePoint &point);
    // Adds a finished shape, and to the flashes too when it is one and they are kept.
    void keepShape(FabricationShape &&shape);
    void flashAperture(double x, double y, std::int32_t apertureIndex);
    void restartCurrent();
    // The layer's aperture at index (null when undefined) and its outline, remembered for
    // the last index asked.
    const Aperture *apertureAt(std::int32_t index);
    const ApertureOutline &outlineAt(std::int32_t index);
    void forgetAperture();

    std::vector<FabricationShape> shapes_;
    std::vector<FabricationShape> flashShapes_;
    FabricationShape current_;
    bool pendingStart_ = false;
    bool polarityClear_ = false;
    bool singleQuadrant_ = true;
    const FabricationLayer *layer_ = nullptr;
    double currentX_ = 0.0;
    double currentY_ = 0.0;
    double currentI_ = 0.0;
    double currentJ_ = 0.0;
    std::size_t pointBudget_ = kDefaultPointBudget;
    std::size_t pointCount_ = 0;
    std::size_t mergeSlabPoints_ = kDefaultMergeSlabPoints;
    double mergeTileCrossing_ = kDefaultMergeTileCrossing;
    bool mergeClusters_ = true;
    bool keepFlashShapes_ = true;
    // One outline per aperture, made on its first use.
    std::unique_ptr<OutlineCache> outlines_;
    std::int32_t lastIndex_ = -1;
    const Aperture *lastAperture_ = nullptr;
    const ApertureOutline *lastOutline_ = nullptr;
};

// Replays the file's current layer with the given builder (reset first) and returns the
// assembled shapes. GeometryError may come from the clipping of absurd coordinates. With a
// context the build reports progress (replay first, then the merge) and throws JobCancelled
// at its next check once the context is cancelled. Any thread; the context's.
std::vector<FabricationShape> buildLayerShapes(const PcbFabricationFile &file,
                                               GerberGeometryBuilder &builder,
                                               JobContext *context = nullptr);
std::vector<FabricationShape> buildLayerShapes(const PcbFabricationFile &file);

// Sum of the signed areas of closed shapes, mm² (holes count negative).
double shapesArea(const std::vector<FabricationShape> &shapes);
