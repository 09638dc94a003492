#include "DrawnStockBuffer.h"

#include "../internal/Gl.h"
#include "internal/VertexLayout.h"

#include <algorithm>
#include <limits>
#include <utility>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::GlObject;
using fenrik::render::internal::glReady;
using fenrik::render::internal::releaseGlObject;

namespace {

constexpr std::int64_t kFloats = 6;
// Triangles a block's range holds beyond its piece: a cut adds a few hundred to a block, and a
// fresh range for every one of them would spend the buffer's end in a few publishes.
constexpr std::int64_t kSpareTriangles = 64;

std::int64_t vertexCount(const DrawnStockBuffer::Piece &piece)
{
    return piece ? std::int64_t(piece->size()) / kFloats : 0;
}

// A range for n vertices, whole triangles; none for an empty block, which mostly stays so.
std::int64_t roomFor(std::int64_t n)
{
    if (n == 0)
        return 0;
    const std::int64_t triangles = (n + 2) / 3;
    return 3 * (triangles + triangles / 4 + kSpareTriangles);
}

bool samePiece(const std::weak_ptr<const std::vector<float>> &uploaded,
               const DrawnStockBuffer::Piece &piece)
{
    return !uploaded.owner_before(piece) && !piece.owner_before(uploaded);
}

void sendVertices(std::int64_t first, const DrawnStockBuffer::Piece &piece, std::int64_t count)
{
    if (count > 0)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * kFloats * GLintptr(sizeof(float))),
                        GLsizeiptr(count * kFloats * GLsizeiptr(sizeof(float))), piece->data());
}

} // namespace

DrawnStockBuffer::~DrawnStockBuffer()
{
    release();
}

void DrawnStockBuffer::release()
{
    releaseToolMeshPart(m_part);
    m_ranges.clear();
    m_capacity = m_end = 0;
    m_drawFirsts.clear();
    m_drawCounts.clear();
    m_drawnVertices = 0;
}

void DrawnStockBuffer::update(const std::vector<Piece> &pieces)
{
    m_lastUploadFloats = 0;
    m_lastRebuilt = false;
    if (!glReady())
        return;
    if (m_part.vertexBuffer == 0 || m_part.context != currentGlContext() ||
        m_ranges.size() != pieces.size()) {
        rebuild(pieces);
        return;
    }
    // Where each changed piece goes, before anything is sent: one that finds no room makes the
    // whole buffer again.
    std::vector<std::size_t> changed;
    std::int64_t end = m_end;
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        if (samePiece(m_ranges[b].uploaded, pieces[b]))
            continue;
        changed.push_back(b);
        const std::int64_t n = vertexCount(pieces[b]);
        if (n > m_ranges[b].room)
            end += roomFor(n);
    }
    if (end > m_capacity) {
        rebuild(pieces);
        return;
    }
    if (changed.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, m_part.vertexBuffer);
    for (std::size_t b : changed) {
        Range &r = m_ranges[b];
        const std::int64_t n = vertexCount(pieces[b]);
        if (n > r.room) {
            // The old range is left unused until the buffer is made again.
            r.first = m_end;
            r.room = roomFor(n);
            m_end += r.room;
        }
        sendVertices(r.first, pieces[b], n);
        r.count = n;
        r.uploaded = pieces[b];
        m_lastUploadFloats += std::size_t(n * kFloats);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    updateDrawRanges();
}

void DrawnStockBuffer::rebuild(const std::vector<Piece> &pieces)
{
    release();
    m_lastRebuilt = true;
    m_ranges.resize(pieces.size());
    std::int64_t total = 0;
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        Range &r = m_ranges[b];
        r.first = total;
        r.count = vertexCount(pieces[b]);
        r.room = roomFor(r.count);
        r.uploaded = pieces[b];
        total += r.room;
    }
    m_end = total;
    // A quarter more at the end for the pieces that outgrow their ranges.
    m_capacity = total + std::max<std::int64_t>(total / 4, 3 * 4 * kSpareTriangles);
    // A stock no buffer can hold is not drawn.
    if (total == 0 ||
        m_capacity * kFloats * std::int64_t(sizeof(float)) >
            std::int64_t(std::numeric_limits<GLsizeiptr>::max()) ||
        m_capacity > std::numeric_limits<std::int32_t>::max()) {
        m_ranges.clear();
        m_capacity = m_end = 0;
        return;
    }
    m_part.context = currentGlContext();
    m_part.arrayContext = m_part.context;
    glGenVertexArrays(1, &m_part.vertexArray);
    glGenBuffers(1, &m_part.vertexBuffer);
    glBindVertexArray(m_part.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_part.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_capacity * kFloats * GLsizeiptr(sizeof(float))),
                 nullptr, GL_DYNAMIC_DRAW);
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        sendVertices(m_ranges[b].first, pieces[b], m_ranges[b].count);
        m_lastUploadFloats += std::size_t(m_ranges[b].count * kFloats);
    }
    dexel_vertex::bindTwoVec3Attributes();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    updateDrawRanges();
}

void DrawnStockBuffer::updateDrawRanges()
{
    std::vector<std::pair<std::int64_t, std::int64_t>> used;
    used.reserve(m_ranges.size());
    for (const Range &r : m_ranges) {
        if (r.count > 0)
            used.emplace_back(r.first, r.count);
    }
    std::sort(used.begin(), used.end());
    m_drawFirsts.clear();
    m_drawCounts.clear();
    m_drawnVertices = 0;
    for (const auto &[first, count] : used) {
        if (!m_drawFirsts.empty() && m_drawFirsts.back() + m_drawCounts.back() == first)
            m_drawCounts.back() += std::int32_t(count);
        else {
            m_drawFirsts.push_back(std::int32_t(first));
            m_drawCounts.push_back(std::int32_t(count));
        }
        m_drawnVertices += count;
    }
    m_part.vertexCount = std::int32_t(m_drawnVertices);
}
