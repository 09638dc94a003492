/*
 * Plays a loaded program back against a clock: each draw turns the seconds since the previous one
 * into moves, passes the new line to the GL side and then renders. The position is a fractional
 * move count, while the display gets its whole part. Loading stops playback and jumps to the end,
 * so a fresh program is shown complete. Without a program, play and the setters do nothing.
 */
#include "internal/WorkbenchGcodePlayer.h"

#include <algorithm>
#include <chrono>

namespace workbench {

WorkbenchGcodePlayer::WorkbenchGcodePlayer(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

void WorkbenchGcodePlayer::draw(const glm::mat4 &view, const glm::mat4 &projection)
{
    const double now = m_clock();
    // While m_lastFrame is negative there is no earlier frame to measure from, so no time is
    // counted. The max keeps a clock that steps backwards from rewinding playback.
    if (m_lastFrame >= 0.0)
        advance(std::max(now - m_lastFrame, 0.0));
    m_lastFrame = now;
    if (m_hasProgram)
        m_gl.render(view, projection);
}

bool WorkbenchGcodePlayer::load(const std::string &path)
{
    m_playing = false;
    m_position = 0.0;
    m_gl.setPlaying(false);
    m_gl.clear();
    m_hasProgram = m_viewer.load(path);
    if (m_hasProgram) {
        m_gl.finishLoad(m_viewer);
        m_position = double(moveCount());
    }
    return m_hasProgram;
}

std::int32_t WorkbenchGcodePlayer::moveCount() const
{
    return m_hasProgram ? m_gl.displayRange().second : 0;
}

void WorkbenchGcodePlayer::showUpTo(std::int32_t index)
{
    if (!m_hasProgram)
        return;
    m_position = double(std::clamp(index, 0, moveCount()));
    m_gl.setDisplayLine(std::int32_t(m_position));
}

float WorkbenchGcodePlayer::progress() const
{
    const std::int32_t count = moveCount();
    return count > 0 ? float(std::clamp(m_position / double(count), 0.0, 1.0)) : 0.0f;
}

std::int32_t WorkbenchGcodePlayer::moveSpeed() const
{
    return m_hasProgram ? m_gl.playSpeed() : 0;
}

void WorkbenchGcodePlayer::setMoveSpeed(float speed)
{
    if (m_hasProgram)
        m_gl.setPlaySpeed(speed);
}

void WorkbenchGcodePlayer::play()
{
    if (!m_hasProgram || moveCount() <= 0)
        return;
    // Playing from the end starts over; from any other position it resumes there.
    if (m_position >= double(moveCount()))
        showUpTo(0);
    m_playing = true;
    m_gl.setPlaying(true);
}

void WorkbenchGcodePlayer::reset()
{
    showUpTo(0);
}

void WorkbenchGcodePlayer::setOriginOffset(const glm::vec3 &offset)
{
    if (m_hasProgram)
        m_gl.setOffset(offset);
}

void WorkbenchGcodePlayer::advance(double seconds)
{
    if (!m_playing)
        return;
    const double end = double(moveCount());
    // Keeping the fraction matters at low speeds: 10 moves per second over a 0.02 s frame adds
    // 0.2, which truncation here would lose every time.
    m_position = std::min(m_position + double(moveSpeed()) * seconds, end);
    m_gl.setDisplayLine(std::int32_t(m_position));
    if (m_position >= end) {
        m_playing = false;
        m_gl.setPlaying(false);
    }
}

} // namespace workbench
