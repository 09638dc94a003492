#include "DrawnStockBuffer.h"

#include "../internal/Gl.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::glReady;

namespace {

constexpr std::int64_t kFloats = kToolMeshFloats;
// Triangles a grown block's range holds beyond its piece: a cut adds a few hundred to a block,
// and a fresh range for every one of them would spend the buffer's room in a few publishes.
constexpr std::int64_t kSpareTriangles = 64;

std::int64_t vertexCount(const DrawnStockBuffer::Piece &piece)
{
    return piece ? std::int64_t(piece->size()) / kFloats : 0;
}

// A range for n vertices. Most blocks never change once the stock is loaded: they get just
// their piece, as the GL driver fills the whole buffer as it makes it. A block that grew is
// being cut and grows on: half as much again.
std::int64_t roomFor(std::int64_t n, bool grows)
{
    if (n == 0 || !grows)
        return n;
    const std::int64_t triangles = (n + 2) / 3;
    return 3 * (triangles + triangles / 2 + kSpareTriangles);
}

// Unused ranges of the buffer, first -> size, neighbours joined.
using Holes = std::map<std::int64_t, std::int64_t>;

// Gives [first, first + size) back; a hole that reaches the buffer's used end moves that back.
void giveBack(Holes &holes, std::int64_t &end, std::int64_t first, std::int64_t size)
{
    if (size == 0)
        return;
    auto next = holes.lower_bound(first);
    if (next != holes.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second == first) {
            first = before->first;
            size += before->second;
            holes.erase(before);
        }
    }
    if (next != holes.end() && first + size == next->first) {
        size += next->second;
        holes.erase(next);
    }
    if (first + size == end)
        end = first;
    else
        holes.emplace(first, size);
}

// The first of size vertices in a hole or past the used end; -1 when neither has them.
std::int64_t take(Holes &holes, std::int64_t &end, std::int64_t capacity, std::int64_t size)
{
    for (auto h = holes.begin(); h != holes.end(); ++h) {
        if (h->second < size)
            continue;
        const std::int64_t first = h->first, left = h->second - size;
        holes.erase(h);
        if (left > 0)
            holes.emplace(first + size, left);
        return first;
    }
    if (end + size > capacity)
        return -1;
    end += size;
    return end - size;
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
    m_holes.clear();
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
    std::vector<std::int64_t> firsts;
    Holes holes = m_holes;
    std::int64_t end = m_end;
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        if (samePiece(m_ranges[b].uploaded, pieces[b]))
            continue;
        changed.push_back(b);
        const Range &r = m_ranges[b];
        const std::int64_t n = vertexCount(pieces[b]);
        if (n <= r.room) {
            firsts.push_back(r.first);
            continue;
        }
        giveBack(holes, end, r.first, r.room);
        firsts.push_back(take(holes, end, m_capacity, roomFor(n, true)));
        if (firsts.back() < 0) {
            rebuild(pieces);
            return;
        }
    }
    if (changed.empty())
        return;
    m_holes = std::move(holes);
    m_end = end;
    glBindBuffer(GL_ARRAY_BUFFER, m_part.vertexBuffer);
    for (std::size_t k = 0; k < changed.size(); ++k) {
        const std::size_t b = changed[k];
        Range &r = m_ranges[b];
        const std::int64_t n = vertexCount(pieces[b]);
        if (n > r.room) {
            r.first = firsts[k];
            r.room = roomFor(n, true);
            r.grows = true;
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
    // The blocks that grew keep their room in the new buffer.
    std::vector<bool> grows(pieces.size(), false);
    if (m_ranges.size() == pieces.size()) {
        for (std::size_t b = 0; b < pieces.size(); ++b)
            grows[b] = m_ranges[b].grows;
    }
    release();
    m_lastRebuilt = true;
    m_ranges.resize(pieces.size());
    std::int64_t total = 0;
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        Range &r = m_ranges[b];
        r.first = total;
        r.count = vertexCount(pieces[b]);
        r.grows = grows[b];
        r.room = roomFor(r.count, r.grows);
        r.uploaded = pieces[b];
        total += r.room;
    }
    m_end = total;
    // An eighth more for the pieces that outgrow their ranges.
    m_capacity = total + std::max<std::int64_t>(total / 8, 3 * 4 * kSpareTriangles);
    // A stock no buffer can hold is not drawn.
    if (total == 0 ||
        m_capacity * kFloats * std::int64_t(sizeof(float)) >
            std::int64_t(std::numeric_limits<GLsizeiptr>::max()) ||
        m_capacity > std::numeric_limits<std::int32_t>::max()) {
        m_ranges.clear();
        m_capacity = m_end = 0;
        return;
    }
    makeToolMeshBuffer(m_part, nullptr, m_capacity * kFloats, true);
    glBindBuffer(GL_ARRAY_BUFFER, m_part.vertexBuffer);
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        sendVertices(m_ranges[b].first, pieces[b], m_ranges[b].count);
        m_lastUploadFloats += std::size_t(m_ranges[b].count * kFloats);
    }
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
