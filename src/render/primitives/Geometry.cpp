/*
 * Moves vertex data from CPU lists into GL buffers and keeps those buffers matched to the context
 * that made them. setData changes only the lists; uploadBuffers then uploads at once or, without a
 * context, records the request for bindVertexArray to carry out. bindVertexArray also uploads
 * everything again when the vertex array is not valid in the current context. Each GL name is
 * stored with its context, which is handed over again at release.
 */
#include "Geometry.h"

#include "internal/Digest.h"
#include "internal/Gl.h"
#include "internal/Log.h"

#include <stdexcept>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::glReady;
using fenrik::render::internal::releaseGlObject;

namespace {
// One flag for the whole process, so the message appears for the first geometry concerned and not
// for later ones.
bool vaoContextLogged = false;
} // namespace

// With replace false an existing buffer is left alone even if the values have changed or it came
// from another context; callers that need either handled must pass true.
template <typename T>
void GeometryAttribute<T>::uploadBuffer(bool replace)
{
    if (buffer != 0 && !replace)
        return;
    // Must run before bufferContext is overwritten, since the old buffer is released under the
    // context that made it.
    releaseBuffer();
    glGenBuffers(1, &buffer);
    bufferContext = currentGlContext();
    // GL may hand out a deleted buffer's name again, so the name alone cannot show that the
    // contents changed; the serial can.
    uploadSerial = fenrik::render::internal::nextContentSerial();
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(T)),
                 values.empty() ? nullptr : values.data(), GL_DYNAMIC_DRAW);
}

template <typename T>
void GeometryAttribute<T>::releaseBuffer()
{
    releaseGlObject(bufferContext, GlObject::Buffer, buffer);
    buffer = 0;
    bufferContext = 0;
    uploadSerial = 0;
}

// The member bodies are in this source file, so a new element type needs its own line here or it
// fails to link.
template class GeometryAttribute<glm::vec2>;
template class GeometryAttribute<glm::vec3>;
template class GeometryAttribute<glm::vec4>;
template class GeometryAttribute<float>;
template class GeometryAttribute<std::uint32_t>;

Geometry::Geometry() = default;

Geometry::Geometry(const Geometry &other)
    : position(other.position), normal(other.normal), uv(other.uv), color(other.color),
      ao(other.ao), face_id(other.face_id), tangent(other.tangent), indices(other.indices),
      drawMode(other.drawMode), inOrder(other.inOrder), boundingBox(other.boundingBox)
{
    // The copy gets GL objects of its own at its first upload or draw.
    pendingUpload = true;
    // The vertex array and index buffer names keep their zero defaults, so two geometries never
    // release the same object.
    pendingRefresh = true;
}

Geometry::~Geometry()
{
    releaseGlObjects();
}

// Both releases need ownerContext, so it is cleared last. The attribute buffers are not touched
// here; each attribute releases its own.
void Geometry::releaseGlObjects()
{
    releaseGlObject(ownerContext, GlObject::VertexArray, vao);
    vao = 0;
    releaseGlObject(ownerContext, GlObject::Buffer, indexBuffer);
    indexBuffer = 0;
    indexUploadSerial = 0;
    ownerContext = 0;
}

Geometry *Geometry::clone() const
{
    auto *copy = new Geometry(*this);
    copy->uploadBuffers(true, true);
    return copy;
}

void Geometry::setAttribute(const std::string &attributeName, const std::any &value)
{
    if (attributeName == "position" || attributeName == "normal") {
        // The pointer form of any_cast gives null for a different type instead of throwing, so a
        // mismatched value leaves the attribute as it was.
        const auto *list = std::any_cast<std::vector<glm::vec3>>(&value);
        if (!list)
            return;
        (attributeName == "position" ? position : normal).setData(*list);
    } else if (attributeName == "uv") {
        if (const auto *list = std::any_cast<std::vector<glm::vec2>>(&value))
            uv.setData(*list);
    }
}

void Geometry::uploadBuffers(bool refresh, bool keepPrevious)
{
    Q_UNUSED(keepPrevious)
    if (!position.values.empty()) {
        boundingBox = Box3();
        boundingBox.expandByPoints(position.values.data(), position.values.size());
    }
    if (!glReady()) {
        pendingUpload = true;
        // Requests add up while waiting: refresh true followed by refresh false still replaces the
        // buffers at the first bind. Keeping only the last request would leave old attribute data
        // on the GPU.
        pendingRefresh = pendingRefresh || refresh;
        return;
    }
    uploadNow(refresh);
}

void Geometry::uploadNow(bool refresh)
{
    releaseGlObjects();
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    ownerContext = currentGlContext();
    // Positions are uploaded even when the list is empty; the other attributes only when enabled.
    position.uploadBuffer(refresh);
    if (normal.enabled)
        normal.uploadBuffer(refresh);
    if (uv.enabled)
        uv.uploadBuffer(refresh);
    if (color.enabled)
        color.uploadBuffer(refresh);
    if (face_id.enabled)
        face_id.uploadBuffer(refresh);
    if (ao.enabled)
        ao.uploadBuffer(refresh);
    if (tangent.enabled)
        tangent.uploadBuffer(refresh);
    glGenBuffers(1, &indexBuffer);
    indexUploadSerial = fenrik::render::internal::nextContentSerial();
    // The element buffer binding is part of the vertex array's state, so this has to happen while
    // the new vertex array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.values.size() * sizeof(std::uint32_t)),
                 indices.values.empty() ? nullptr : indices.values.data(), GL_DYNAMIC_DRAW);
    pendingUpload = false;
    pendingRefresh = false;
    uploaded = true;
}

bool Geometry::bindVertexArray()
{
    if (!glReady())
        return false;
    if (pendingUpload) {
        uploadNow(pendingRefresh);
        return true;
    }
    const std::uint64_t current = currentGlContext();
    // Names are small numbers that different contexts reuse, so a valid name alone proves nothing:
    // vertex array 3 here may belong to something else. The owner context has to match as well.
    const bool valid = vao != 0 && glIsVertexArray(vao) == GL_TRUE;
    if (current == ownerContext && valid) {
        glBindVertexArray(vao);
        return true;
    }
    if (current != ownerContext && valid && !vaoContextLogged) {
        // The name belongs to another object of this context: say so once.
        GLint previous = 0, buffer = 0, size = 0, stride = 0, divisor = 0;
        // The attribute queries read the bound vertex array, so the foreign one is bound for a
        // moment and the previous binding is put back.
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
        glBindVertexArray(vao);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
        glBindVertexArray(static_cast<GLuint>(previous));
        qCInfo(lcRender).nospace()
            << "[ProjectGeometry][vao-context-recreated] foreignVao=" << vao
            << " ownerContext=" << ownerContext << " currentContext=" << current
            << " attribute=0 buffer=" << buffer << " size=" << size << " stride=" << stride
            << " divisor=" << divisor;
        vaoContextLogged = true;
    }
    // Neither the vertex array nor, between contexts that share nothing, the buffers
    // are this context's: upload everything here again and let the old objects go with
    // their own context. Drawing with the other context's buffer names reads memory the
    // driver does not own.
    uploadNow(true);
    return vao != 0 && glIsVertexArray(vao) == GL_TRUE;
}

// setData also enables each attribute, so normal and uv are enabled with empty buffers afterwards.
// Colour, ao, face_id and tangent keep their values.
void Geometry::clearAttributes()
{
    position.setData({});
    normal.setData({});
    uv.setData({});
    indices.setData({});
    uploadBuffers(true, false);
}

std::vector<glm::vec3> Geometry::unindexedPositions() const
{
    if (position.values.empty())
        return {};
    if (indices.values.empty())
        return position.values;
    std::vector<glm::vec3> out;
    out.reserve(indices.values.size());
    // Repeated indices repeat the position: indices 0, 2, 2 give three points, the last two equal.
    for (std::uint32_t index : indices.values)
        out.push_back(position.values.at(index));
    return out;
}
