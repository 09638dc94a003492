#pragma once

#include <geometry/Box3.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <any>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One named vertex attribute: the values on the CPU side and the GL array
// buffer they were uploaded into. The buffer belongs to the attribute and is
// deleted with it; a copy has none of its own until uploaded.
template <typename T>
class GeometryAttribute
{
public:
    GeometryAttribute() = default;
    GeometryAttribute(const std::string &attributeName, bool isEnabled)
        : name(attributeName), enabled(isEnabled)
    {
    }
    GeometryAttribute(const GeometryAttribute &other)
        : values(other.values), name(other.name), enabled(other.enabled)
    {
    }
    GeometryAttribute &operator=(const GeometryAttribute &) = delete;
    ~GeometryAttribute() { releaseBuffer(); }

    // Replaces the values (an empty list is fine) and enables the attribute;
    // the GPU copy changes at the next upload.
    void setData(const std::vector<T> &list)
    {
        values = list;
        enabled = true;
    }
    void setData(std::vector<T> &&list)
    {
        values = std::move(list);
        enabled = true;
    }
    // Creates the buffer when missing, or re-creates it when replace is set.
    // Needs a current context; leaves the buffer bound to GL_ARRAY_BUFFER.
    void uploadBuffer(bool replace);
    void releaseBuffer();

    std::vector<T> values;
    std::string name = "undefined";
    bool enabled = false;
    unsigned int buffer = 0;
    std::uint64_t bufferContext = 0;
    // Which upload the buffer holds: a number no other upload in the process had (0: none).
    std::uint64_t uploadSerial = 0;
};

// Vertex data of one drawable object: named attributes in separate buffers,
// an index list, the box of the positions and the GL objects they upload into.
//
// Building and changing a geometry needs no GL context: upload() computes the
// box at once and moves the data to the GPU at the first draw
// (bindVertexArray) when no context is current. The GL objects belong to the
// geometry and are deleted with it; a copy starts without any. GL work on
// the GUI thread.
class Geometry
{
public:
    Geometry();
    Geometry(const Geometry &other);
    Geometry &operator=(const Geometry &) = delete;
    virtual ~Geometry();

    // A copy of the same class with GL objects of its own. Caller owns it.
    virtual Geometry *clone() const;

    // "position" and "normal" take std::vector<glm::vec3>, "uv"
    // std::vector<glm::vec2>; anything else is ignored.
    void setAttribute(const std::string &attributeName, const std::any &value);
    // Recomputes the box and uploads the enabled attributes (now when a
    // context is current, else at the next bindVertexArray). refresh replaces
    // existing attribute buffers; the vertex array and index buffer are always
    // made anew. keepPrevious is kept for callers; the previous objects of this
    // geometry are released either way, since no other geometry shares them.
    void uploadBuffers(bool refresh, bool keepPrevious);
    void upload() { uploadBuffers(true, false); }
    // Binds the vertex array in the current context, creating it (and doing a
    // pending upload) when needed. False without a context.
    bool bindVertexArray();
    // Empties position, normal, uv and indices and uploads.
    void clearAttributes();
    // One position per index (or the positions when there are no indices).
    // Throws std::out_of_range for an index beyond the positions.
    std::vector<glm::vec3> unindexedPositions() const;
    // Data waiting for a context, uploaded at the next bindVertexArray.
    bool uploadPending() const { return pendingUpload; }
    // Number of indices drawn.
    std::size_t indexCount() const { return indices.values.size(); }
    // Vertices a draw takes: the indices, or every position for a geometry drawn in order.
    std::size_t drawCount() const
    {
        return drawsInOrder() ? position.values.size() : indices.values.size();
    }
    bool drawsInOrder() const { return inOrder && indices.values.empty(); }

    GeometryAttribute<glm::vec3> position{"position", true};
    GeometryAttribute<glm::vec3> normal{"normal", false};
    GeometryAttribute<glm::vec2> uv{"uv", false};
    GeometryAttribute<glm::vec3> color{"color", false};
    GeometryAttribute<float> ao{"ao", false};
    GeometryAttribute<float> face_id{"face_id", false};
    GeometryAttribute<glm::vec4> tangent{"tangent", false};
    bool uploaded = false;
    GeometryAttribute<std::uint32_t> indices{"indices", false};
    unsigned int vao = 0;
    std::uint64_t ownerContext = 0;
    unsigned int indexBuffer = 0;
    // As GeometryAttribute::uploadSerial, for the index buffer.
    std::uint64_t indexUploadSerial = 0;
    int drawMode = 4; // GL_TRIANGLES; line geometries use GL_LINES (1)
    // Drawn without an index list while it has none: every position in order (a toolpath's
    // millions of points would only be counted by indices).
    bool inOrder = false;
    Box3 boundingBox;

protected:
    // The upload the last uploadBuffers asked for, not yet done for lack of a
    // context.
    bool pendingUpload = false;
    bool pendingRefresh = false;

private:
    void uploadNow(bool refresh);
    void releaseGlObjects();
};

constexpr int kDrawTriangles = 4;
constexpr int kDrawLines = 1;
