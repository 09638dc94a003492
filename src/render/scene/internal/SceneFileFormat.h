#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The scene file as plain records, apart from the scene and GL: the reader
// checks a whole file before anyone touches the scene, and the fuzz target
// links nothing else. Little-endian, no padding, texts as int32 length +
// bytes, attribute lists as int32 byte length + packed values.
namespace scenefile {

inline constexpr const char *kHeaderV1 = "scene";
inline constexpr const char *kHeaderV2 = "scene_v2";
inline constexpr const char *kHeaderV3 = "scene_v3";
inline constexpr const char *kGroupTag = "group";
inline constexpr const char *kGCodeGeometryClass = "GCodeGeometry";
inline constexpr const char *kPlaneGeometryClass = "PlaneGeometry";

// Bounds of what a file may claim before memory is spent on it.
inline constexpr std::int32_t kMaxTextBytes = 1024;
inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMaxMeshRecords = 1u << 20;
inline constexpr std::int32_t kMaxTextureSide = 16384;
// The project archive's limit of one member.
inline constexpr std::int64_t kMaxFileBytes = 1LL << 30;

// Kinds the file layout depends on.
inline constexpr std::int32_t kKindAxisNode = 8;
inline constexpr std::int32_t kKindToolpath = 4;

struct TextureBlock
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 4;
    // width * height * channels bytes, bottom row first.
    std::vector<std::uint8_t> pixels;
};

struct MaterialBlock
{
    std::string typeName;
    std::array<float, 3> diffuse{1.0f, 1.0f, 1.0f};
    std::array<float, 3> baseColor{1.0f, 1.0f, 1.0f};
    bool hasTexture = false;
    TextureBlock texture;
};

// A run of values the writer reads where they lie.
template <typename T> struct ValueRun
{
    const T *data = nullptr;
    std::size_t size = 0;
    // Not 0: `data` holds this many values, written over and over until `size` are; for a
    // list whose values the geometry does not hold, being the same for every vertex.
    std::size_t period = 0;
    // `data` unused: the values 0, 1, 2 ... below `size`, the indices of a geometry drawn in
    // order.
    bool counts = false;
};

// A geometry's lists as the writer sees them: its own arrays lent for the write.
struct GeometryRuns
{
    ValueRun<float> positions;
    ValueRun<float> normals;
    ValueRun<float> uvs;
    ValueRun<float> colors;
    ValueRun<std::uint32_t> indices;
    ValueRun<std::int32_t> gcodeValues;
    ValueRun<float> faceIds;
};

struct GeometryBlock
{
    std::int32_t primitiveMode = 4;
    // Flat floats: three per position, normal and colour, two per uv.
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<float> colors;
    std::vector<std::uint32_t> indices;
    // Only in records of kind 4.
    std::string geometryClass;
    // Only after the class "GCodeGeometry".
    std::vector<std::int32_t> gcodeValues;
    bool faceIdsEnabled = false;
    std::vector<float> faceIds;
    // Set by a writer that lends a mesh's arrays instead of copying them: the writer reads
    // these and the lists above stay empty. The reader never sets it; the arrays must outlive
    // the write.
    std::optional<GeometryRuns> lent;
};

struct MeshRecord
{
    std::string name;
    std::string uuid;
    // Column-major local matrix.
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::int32_t kind = 1;
    bool pickable = true;
    std::int32_t originPoint = 0;
    bool pickChildren = false;
    std::int32_t faceCount = 0;
    std::int32_t selectedFaceId = -1;
    std::vector<std::int32_t> selectedFaceIds;
    bool hasGeometry = false;
    GeometryBlock geometry;
    MaterialBlock material;
    std::vector<MeshRecord> children;
    // Only written for kind 8.
    std::vector<MeshRecord> toolpaths;
};

struct GroupMember
{
    std::string layer;
    std::int32_t position = -1;
};

struct SceneFileData
{
    int version = 3;
    std::vector<MeshRecord> records;
    std::vector<std::vector<GroupMember>> groups;
};

// Takes the next piece of the file; false stops the write.
using ByteSink = std::function<bool(const char *bytes, std::size_t size)>;

// The bytes of a version 3 file, handed to `sink` in pieces of about a megabyte so that a
// large scene is never held whole. Texts longer than kMaxTextBytes are cut to it; the caller
// keeps nesting and counts within the reader's bounds. False once the sink refuses a piece.
bool writeSceneFile(const SceneFileData &data, const ByteSink &sink);
// The same bytes in one string.
std::string writeSceneFile(const SceneFileData &data);

// Parses a whole file (versions 1 to 3). False, with an English reason, for
// an unknown header or any damage: a short read, a negative or oversized
// count or length, a list length that is no whole number of values, a
// texture whose pixel block is not width x height x channels, nesting deeper
// than kMaxDepth, or bytes left after the groups. `out` is only complete on
// success.
bool readSceneFile(const std::uint8_t *bytes, std::size_t size, SceneFileData &out,
                   std::string *error = nullptr);

} // namespace scenefile
