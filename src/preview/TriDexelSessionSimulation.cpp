#include "TriDexelSessionSimulation.h"

#include <tridexel/TriDexelSimulation.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <system_error>

namespace preview {

namespace {

std::uint8_t byteOf(bool value)
{
    return value ? 1 : 0;
}

toolpath::TriDexelStatus previewStatus(const tridexel::TriDexelStatus &s)
{
    toolpath::TriDexelStatus out;
    out.loading = s.loading;
    out.ready = s.loaded;
    out.playing = s.running;
    out.failed = s.failed;
    out.refreshNeeded = s.busy;
    out.currentMove = s.currentMove;
    out.moveCount = s.moveCount;
    out.sourceLine = s.sourceLine;
    // The preview keeps the source position as two 64-bit values: the fraction's bits.
    std::uint64_t fraction = 0;
    static_assert(sizeof(fraction) == sizeof(s.lineFraction));
    std::copy_n(reinterpret_cast<const unsigned char *>(&s.lineFraction), sizeof(fraction),
                reinterpret_cast<unsigned char *>(&fraction));
    out.sourceColumn = fraction;
    out.elapsedSeconds = s.elapsedSeconds;
    out.statusText = s.text;
    out.toolKnown = s.cutterVisible;
    out.toolBytes = {byteOf(s.cutterIsBall), byteOf(s.cutterIsTapered),
                     byteOf(s.cutterTaperFromCorner), byteOf(s.cutterCuts)};
    out.toolNumber = static_cast<std::int32_t>(s.cutterToolNumber);
    out.toolDimensions = {s.cutterDiameter,       s.cutterFluteLength,
                          s.cutterHolderDiameter, s.cutterShoulderLength,
                          s.cutterTipDiameter,    s.cutterTaperHalfAngle};
    out.toolPosition = {s.cutterPosition[0], s.cutterPosition[1], s.cutterPosition[2]};
    out.stockMin = {s.stockMin[0], s.stockMin[1], s.stockMin[2]};
    out.stockMax = {s.stockMax[0], s.stockMax[1], s.stockMax[2]};
    out.toolOrientation = s.cutterRotation;
    out.stockTransform = glm::make_mat4(s.displayTransform.data());
    return out;
}

class SessionSimulation final : public toolpath::TriDexelSimulation
{
public:
    explicit SessionSimulation(std::shared_ptr<stocksim::SessionClock> clock)
        : session(tridexel::createTriDexelSimulation(std::move(clock)))
    {
    }

    void load(const std::string &program, float cellSize) override
    {
        std::string text = program;
        // The exported program is in the frame of the machining origin; placed for display, its
        // stock is the STOCK box around the ORIGIN record's point and the transform carries
        // it back to the scene, where the stock is centred on the origin.
        tridexel::loadTriDexelPreviewGcode(*session, text, cellSize);
    }

    toolpath::TriDexelStatus status() const override
    {
        return previewStatus(tridexel::getTriDexelStatus(*session));
    }

    void play() override { tridexel::playTriDexelSimulation(*session); }

    bool takeResultMesh(toolpath::TriDexelResultMesh &out) override
    {
        tridexel::TriDexelMesh mesh;
        if (!tridexel::takeTriDexelStockMesh(*session, mesh))
            return false;
        out.vertices.clear();
        out.vertices.reserve(mesh.vertices.size());
        for (const tridexel::TriDexelVertex &v : mesh.vertices)
            out.vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz});
        out.indices = std::move(mesh.indices);
        return true;
    }

private:
    tridexel::TriDexelSimulationHandle session;
};

} // namespace

std::unique_ptr<toolpath::TriDexelSimulation>
makeTriDexelSessionSimulation(std::shared_ptr<stocksim::SessionClock> clock)
{
    return std::make_unique<SessionSimulation>(std::move(clock));
}

std::function<std::unique_ptr<toolpath::TriDexelSimulation>()> triDexelSessionFactory()
{
    return []() -> std::unique_ptr<toolpath::TriDexelSimulation> {
        try {
            return makeTriDexelSessionSimulation();
        } catch (const std::system_error &) {
            // No worker thread: the build reports the rest stock as not simulated.
            return nullptr;
        }
    };
}

} // namespace preview
