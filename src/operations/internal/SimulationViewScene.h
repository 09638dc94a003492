#pragma once

#include "../SimulationView.h"
#include "CpuStockSession.h"

#include <gcode/reader/CNC.h>
#include <render/core/ShaderProgram.h>
#include <render/dexel/DexelDisplay.h>
#include <render/dexel/DrawnStockBuffer.h>
#include <render/dexel/ToolMeshes.h>
#include <render/dexel/ToolpathLineBuffer.h>
#include <render/dexel/TriDexelStockShading.h>
#include <tridexel/TriDexelSimulation.h>
#include <tridexel/TriDexelStatus.h>

#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// What the simulation view draws, shared by its GPU and CPU halves.
struct SimulationView::Scene
{
    explicit Scene(std::function<DexelDisplay::Clock::time_point()> now)
        : display(std::move(now))
    {
    }
    DexelDisplay display;
    // A quick frame is on screen while the camera may still move: a paint once it rests asks
    // for the sharper one.
    bool stillFrameOwed = false;
    ToolMeshMap toolMeshes;
    ToolpathLineBuffer lines;
    gcode::CNC cnc;
    bool rebuild = false;
    // No lines and the tool at the origin until the next program.
    bool overlaysReleased = false;
    glm::vec3 stockMin{0.0f};
    glm::vec3 stockMax{0.0f};
    QElapsedTimer starting;
    QTimer *frameTimer = nullptr;
    // The CPU preview: the session the work area's stock layer shares, and the stock drawn.
    std::shared_ptr<CpuStockSession> cpuSession;
    tridexel::TriDexelStatus cpuStatus;
    DrawnStockBuffer cpuStock;
    ToolMeshPart cpuCutter;
    std::uint32_t cpuCutterTool = 0;
    bool cpuHasMesh = false;
    std::unique_ptr<ShaderProgram> litProgram;
    TriDexelStockShading stockShading;
    bool cpuTexture = true;
    // The project's picture (RGBA rows, top first); empty without one.
    std::vector<std::uint8_t> picture;
    std::int32_t pictureWidth = 0;
    std::int32_t pictureHeight = 0;
    // The largest texture side of the view's context (bounds the PCB cut map's grid).
    std::int32_t maxTextureSize = 0;
    // Which tools and toolpaths the lines show (empty: all), and whether only up to the move
    // the stock was cut to.
    ToolpathLineFilter toolFilter;
    ToolpathLineFilter toolpathFilter;
    bool onlyTraversed = true;
    // Whether the picture is to be shown (the display's own switch also needs a picture).
    bool showTexture = true;
};

namespace simulation_view {

// The CPU preview's cell (mm): fine enough for a desktop stock, cheap enough to mesh often.
inline constexpr double kCpuCellSize = 0.2;
inline const glm::vec3 kCpuStockBase(0.72f, 0.76f, 0.82f);

// The most triangles of the stock drawn: more than the pixels a stock covers in a full-screen
// view. A finer stock is thinned to about this before it is uploaded.
inline constexpr std::size_t kDrawnStockTriangles = 1500000;

} // namespace simulation_view
