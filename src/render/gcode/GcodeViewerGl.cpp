/*
 * Connects a loaded viewer to its drawing: line geometry moves from the viewer into the renderer,
 * the program's tools become meshes, and the display line kept by the renderer decides where the
 * active tool stands. Changes to the display line or offset made here end in
 * updateToolPlacement(), which keeps tool and lines together. Setting them directly on the
 * renderer skips that step. Until the first geometry arrives there is no renderer, and the
 * playback calls do nothing or return zeros or null.
 */
#include "GcodeViewerGl.h"

#include "GcodeRenderer.h"
#include "internal/GcodeToolMeshSet.h"

#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeViewer.h>

#include <algorithm>

GcodeViewerGl::GcodeViewerGl() : m_toolMeshes(std::make_unique<GcodeToolMeshSet>()) {}

GcodeViewerGl::~GcodeViewerGl() = default;

void GcodeViewerGl::finishLoad(GcodeViewer &viewer)
{
    // Set first, because uploadGeometry() and showAll() read the viewer through this pointer.
    m_viewer = &viewer;
    uploadGeometry();
    // The meshes come before showAll(): building drops all placements, and showAll() ends by
    // placing the tool.
    if (viewer.program())
        m_toolMeshes->build(*viewer.program());
    else
        m_toolMeshes->clear();
    showAll();
}

void GcodeViewerGl::updateGeometry()
{
    if (!m_viewer)
        return;
    uploadGeometry();
    showAll();
}

void GcodeViewerGl::uploadGeometry()
{
    GcodeLineGeometry geometry = m_viewer->takeLineGeometry();
    if (m_renderer)
        m_renderer->upload(std::move(geometry));
    else
        m_renderer = std::make_unique<GcodeRenderer>(std::move(geometry));
    m_renderer->hideFastMoves = !m_viewer->showRapidMoves;
}

void GcodeViewerGl::showAll()
{
    if (!m_renderer)
        return;
    m_renderer->setDisplayIndex(m_renderer->displayRange().second);
    updateToolPlacement();
}

void GcodeViewerGl::clear()
{
    m_viewer = nullptr;
    m_toolMeshes->clear();
    // The renderer object is kept, so pointers given out by renderer() and setPlaying() stay
    // valid.
    if (m_renderer)
        m_renderer->upload(GcodeLineGeometry());
}

void GcodeViewerGl::render(const glm::mat4 &view, const glm::mat4 &projection)
{
    if (m_viewer && !m_viewer->visible)
        return;
    if (m_renderer)
        m_renderer->draw(view, projection);
    if (m_viewer && m_viewer->showTools && m_viewer->program())
        m_toolMeshes->draw(view, projection);
}

void GcodeViewerGl::setDisplayLine(std::int32_t line)
{
    if (!m_renderer)
        return;
    m_renderer->setDisplayIndexClamped(line);
    updateToolPlacement();
}

void GcodeViewerGl::setDisplayLineUnclamped(std::int32_t line)
{
    if (!m_renderer)
        return;
    m_renderer->setDisplayIndex(line);
    updateToolPlacement();
}

void GcodeViewerGl::setDisplayLine(float line)
{
    setDisplayLineUnclamped(std::int32_t(line));
}

void GcodeViewerGl::setDisplayFraction(float fraction)
{
    if (!m_renderer)
        return;
    const std::int32_t total = m_viewer ? m_viewer->totalLines() : 0;
    const std::int32_t lines = total > 0 ? total : m_renderer->displayRange().second;
    m_renderer->setDisplayIndex(std::int32_t(float(lines) * fraction));
    updateToolPlacement();
}

void GcodeViewerGl::rewind()
{
    setDisplayLineUnclamped(0);
}

std::pair<std::int32_t, std::int32_t> GcodeViewerGl::displayRange() const
{
    return m_renderer ? m_renderer->displayRange() : std::pair<std::int32_t, std::int32_t>{0, 0};
}

GcodeRenderer *GcodeViewerGl::setPlaying(bool playing)
{
    if (m_renderer)
        m_renderer->playing = playing;
    return m_renderer.get();
}

void GcodeViewerGl::togglePlaying()
{
    if (m_renderer)
        m_renderer->playing = !m_renderer->playing;
}

std::int32_t GcodeViewerGl::playSpeed() const
{
    return m_renderer ? m_renderer->playSpeedPercent : 0;
}

void GcodeViewerGl::setPlaySpeed(float percent)
{
    if (m_renderer)
        m_renderer->playSpeedPercent = std::int32_t(percent);
}

void GcodeViewerGl::setOffset(const glm::vec3 &offset)
{
    if (!m_renderer)
        return;
    m_renderer->offset = offset;
    updateToolPlacement();
}

void GcodeViewerGl::updateToolPlacement()
{
    if (!m_viewer || !m_viewer->program() || !m_renderer)
        return;
    const auto &ranges = m_viewer->drawnRanges();
    if (ranges.empty())
        return;
    const auto &moves = m_viewer->program()->moves;
    // Raised to 0 before the cast, as a negative index would become a huge unsigned line.
    const auto line = std::uint64_t(std::max(m_renderer->displayRange().first, 0));
    const std::int32_t shown = m_renderer->displayRange().first;
    // The first range that starts after the display line.
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), line,
        [&moves](std::uint64_t l, const std::pair<std::size_t, std::size_t> &range) {
            return l < moves[range.first].sourceLine;
        });
    m_toolMeshes->clearPlacements();
    if (shown <= 0 || after == ranges.begin())
        return;
    const auto &range = *(after - 1);
    // The last move of that range at or before the display line.
    std::size_t first = range.first;
    std::size_t end = range.second;
    while (end - first > 1) {
        const std::size_t middle = first + (end - first) / 2;
        if (moves[middle].sourceLine <= line)
            first = middle;
        else
            end = middle;
    }
    const gcode::CncMove &move = moves[first];
    const glm::vec3 position(move.position[0], move.position[1], move.position[2]);
    // The offset is added because the lines are drawn shifted by it, and the minus turns the tool
    // against the program's A angle.
    m_toolMeshes->place(m_viewer->program()->runOf(move).toolNumber, position + m_renderer->offset,
                        -m_viewer->program()->aAt(first));
}
