#pragma once

// The preview mesh of a toolpath value: a "gcode_polyline" line mesh whose vertex colours tell
// the moves that cut from those that do not.

#include <cam/OperationResult.h>
#include <toolpath/Toolpath.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GCodeGeometry;
class Mesh;
class Scene;

namespace preview {

inline constexpr const char *kToolpathMeshName = "gcode_polyline";

// Vertex colours of a toolpath preview. The toolpath material's "only slow moves" switch keeps
// the fragments of exactly blue, so cutting moves are blue unless a builder asks otherwise.
struct ToolpathColours
{
    glm::vec3 cut{0.0f, 0.0f, 1.0f};
    glm::vec3 travel{1.0f, 0.0f, 0.0f};
};

// The colour of a point reached by a move of that kind.
glm::vec3 toolpathColour(toolpath::MoveKind kind, const ToolpathColours &colours = {});

// The line geometry of a toolpath: its positions, one colour per point from the point's kind (a
// point without a kind takes the travel colour), the A angles (or, without them, the retract
// markers) as vertexTags, the radius flags as secondTags, the rotation as angleDegrees, and the
// value itself as sourceToolpath, which the export writes. Throws std::invalid_argument for a
// null path. Any thread: without a current GL context its buffers are made at the first draw.
std::unique_ptr<GCodeGeometry> makeToolpathGeometry(std::shared_ptr<const toolpath::Toolpath> path,
                                                    const ToolpathColours &colours = {});

// A mesh "gcode_polyline" of kind 4 over makeToolpathGeometry, drawn with its own GCodeMaterial.
// The caller hangs it under the scene's current axis node. Throws as makeToolpathGeometry. Any
// thread, as makeToolpathGeometry: without a current GL context its program is built at the
// first draw too.
std::unique_ptr<Mesh> makeToolpathMesh(std::shared_ptr<const toolpath::Toolpath> path,
                                       const ToolpathColours &colours = {});

// A makeToolpathMesh preview of the value under the scene's current axis node (the scene's
// layer without one), which holds it; its id, or empty when the scene takes none. GUI thread.
std::string placeToolpathMesh(Scene &scene, std::shared_ptr<const toolpath::Toolpath> path);

// The drill shown at a hole: a cyan drill of the radius (kind 128, which the axis node keeps
// with its toolpath meshes) under the scene's current axis node (the scene's layer without
// one), its pivot there. The mesh; null when the scene takes none. GUI thread.
Mesh *placeDrillMarker(Scene &scene, const glm::vec3 &pivot, float radius);

// One preview placed for an operation's result: its layer, its mesh id and the toolpath it
// shows (null for a drill marker or a plate), or the plate, and the mesh the scene holds.
struct PlacedPreview
{
    std::int32_t layer = 0;
    std::string id;
    std::shared_ptr<const toolpath::Toolpath> path;
    const cam::LaserPlate *plate = nullptr;
    Mesh *mesh = nullptr;
};
// The toolpath meshes of a result's previews (makeToolpathMesh), made where the result was (an
// operation's job): one per toolpath of resultEntries, in that order. The GUI thread then only
// hangs them into the scene; their GL buffers and programs are made at the first draw.
struct PreparedPreviews
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    PreparedPreviews();
    ~PreparedPreviews();
    PreparedPreviews(PreparedPreviews &&) noexcept;
    PreparedPreviews &operator=(PreparedPreviews &&) noexcept;
};
// Any thread; the result must not change until the previews are placed.
PreparedPreviews prepareOperationPreviews(const cam::OperationResult &made);

// The result's toolpaths as previews by layer, its drill markers among the first layer's
// where they belong, then its plates; a preview the scene takes none of is left out. The
// toolpaths take the prepared meshes when they are those of this result (as many as its
// toolpaths, each over the same value), else theirs are made here. GUI thread.
std::vector<PlacedPreview> placeOperationPreviews(Scene &scene, const cam::OperationResult &made,
                                                  PreparedPreviews *prepared = nullptr);

} // namespace preview
