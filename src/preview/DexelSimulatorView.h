#pragma once

#include <render/dexel/DexelSimulatorLayer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DexelFrameOverlay;
namespace DexelNS {
class DexelSimulator;
struct SimFrame;
} // namespace DexelNS

// The dexel simulator replaying a G-code file in the 3D view: each drawn frame cuts the next
// moves, lets the simulator render when its pacing says so, and lays the newest picture over
// the scene with its depths. The OpenCL caster draws the stock textured; where it cannot run,
// the CPU caster's depths are shown in grey. GUI thread, view context current in tick.
class DexelSimulatorView : public DexelSimulatorLayer
{
public:
    // camera: the view's camera, which the simulator's reset turns orthographic (each tick
    // takes the camera it is given instead); may be null. stockPicture: the project's stock
    // picture, encoded, for the OpenCL caster's texture.
    explicit DexelSimulatorView(Camera *camera = nullptr,
                                std::vector<std::uint8_t> stockPicture = {});
    ~DexelSimulatorView() override;

    enum class Start { Playing, NoMoves, Refused };
    // Loads the program and starts playing it from its first move; the next tick frames the
    // view on its stock. A file without cutting
    // moves, or one the simulator refuses (`error` then says why), leaves nothing to show.
    Start start(const std::string &path, std::string *error = nullptr);
    void stop();
    void tick(Camera *camera, const glm::vec3 &gridSize) override;
    bool isPlaying() const override;
    const DexelNS::DexelSimulator &simulator() const { return *m_simulator; }
    // Moves cut per drawn frame (DexelNS::RenderPacing::kMovesPerTick unless set).
    int movesPerTick;
    // Told once when a replay stops on an error (the replay then rests at that move).
    std::function<void(const std::string &reason)> failed;

private:
    std::unique_ptr<DexelNS::DexelSimulator> m_simulator;
    std::unique_ptr<DexelFrameOverlay> m_overlay;
    Camera *m_camera = nullptr;
    int m_shownFrames = 0;
    bool m_frameStock = false;
};

// The overlay pixels of a frame: RGB and window depth, nothing-hit pixels beyond 1. A frame
// of the CPU caster (no colours) shows its depths in grey in front of the scene. With the
// size of a pixel in cells, the device's colours are lit from the depth slope (the frame
// carries no normals), so cuts in a plain stock show.
std::vector<float> dexelOverlayPixels(const DexelNS::SimFrame &frame, bool cpuFrame,
                                      float pixelCells = 0.0f);
