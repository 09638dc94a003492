#pragma once

#include <gcode/reader/GcodeViewer.h>
#include <render/gcode/GcodeViewerGl.h>
#include <render/view/ViewServices.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>

// The G-code viewer the workbench plugs into the 3D view when no other one is there: a loaded
// program drawn with its tools, and a player that shows it up to a move and runs through it
// at a speed in lines per second. Moves are the program's source lines, as the viewer counts
// them. GUI thread, with the view's GL context current.
namespace workbench {

class WorkbenchGcodePlayer : public GcodeLayer
{
public:
    // Seconds on a steady clock; empty: the steady clock.
    using Clock = std::function<double()>;
    explicit WorkbenchGcodePlayer(Clock clock = {});

    // Advances a running player by the time since the last frame, then draws.
    void draw(const glm::mat4 &view, const glm::mat4 &projection) override;
    bool isPlaying() const override { return m_playing; }

    // Replaces the program and shows all of it; false (the viewer cleared) when unreadable.
    bool load(const std::string &path);
    bool loaded() const { return moveCount() > 0; }

    std::int32_t moveCount() const;
    // Shows the program up to `index`, held to 0..moveCount.
    void showUpTo(std::int32_t index);
    // 0..1 through the program.
    float progress() const;
    // Lines per second; 0 before a program was loaded.
    std::int32_t moveSpeed() const;
    // Kept as an integer; nothing before a program was loaded.
    void setMoveSpeed(float speed);
    // Runs from the shown move, from the first one when the end is shown.
    void play();
    // Back to the first move; a running player keeps running from there.
    void reset();
    // Where the program's origin is drawn; nothing before a program was loaded.
    void setOriginOffset(const glm::vec3 &offset);
    // Moves a running player on by `seconds`, stopping at the last move.
    void advance(double seconds);
    const GcodeViewerGl &drawing() const { return m_gl; }

private:
    Clock m_clock;
    double m_lastFrame = -1.0;
    GcodeViewer m_viewer;
    GcodeViewerGl m_gl;
    bool m_hasProgram = false;
    bool m_playing = false;
    double m_position = 0.0;
};

} // namespace workbench
