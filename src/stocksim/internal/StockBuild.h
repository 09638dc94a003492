#pragma once

#include "../CompressData.h"
#include "../ToolAssemblyProfile.h"
#include "../ToolSolids.h"

#include <gcode/reader/CNC.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

// The stock volume, the copied moves and every tool map a program's simulation needs, built on
// the calling thread (the session's simulation thread).
namespace stocksim {

class ToolMapSource;

using StockReadyCallback = std::function<void(const std::shared_ptr<CompressData> &)>;

// The stock box of the record (the STOCK record's, else the toolpath's extent) as a volume
// from the origin. Throws std::runtime_error without either box, and what the volume throws.
CompressVolume createStockVolume(const gcode::CNC &cnc, float cellSize);

// Fills result with a new block: stock, moves, then (after stockReady, when given) the tool
// maps. Top-side maps come from source (the rasteriser on this thread when null); a program
// machined from below rasterises its own. A raised cancel flag ends the build quietly with the
// parts built so far (no maps). Throws std::invalid_argument / std::length_error for bad
// boxes, cell sizes and sizes, std::runtime_error for memory and tool map failures, and what
// the tool lookups throw.
void buildStockData(std::shared_ptr<CompressData> &result, const gcode::CNC &cnc, bool bottomSide,
                    float cellSize, const std::map<int, ToolAssemblyProfile> &profiles,
                    const StockReadyCallback &stockReady, const std::atomic<bool> *cancelFlag,
                    ToolMapSource *source = nullptr);

// A program read from a file or a text and built top side with no holder profiles. Throws
// std::runtime_error "G-code file not found: <path>" for a path where nothing exists, and
// what the reader and buildStockData throw.
std::shared_ptr<CompressData> loadStockFromFile(const std::string &path, float cellSize,
                                                ToolMapSource *source = nullptr,
                                                const std::atomic<bool> *cancelFlag = nullptr);
std::shared_ptr<CompressData> loadStockFromText(const std::string &text, float cellSize,
                                                const std::string &name,
                                                ToolMapSource *source = nullptr,
                                                const std::atomic<bool> *cancelFlag = nullptr);

// Whether the shank above the flutes can reach the stock on a move from start to end along
// the tool axis; reach is how far up the axis it can (0 when not).
bool shankMayReachStock(const gcode::CncTool &tool, Vec3 axis, Vec3 start, Vec3 end,
                        const CompressVolume &stock, float cellSize, float &reach);
// Whether a holder part's outline swept from start to end can touch the stock box.
bool partMayReachStock(const std::vector<ProfilePoint> &polyline, Vec3 axis, Vec3 start, Vec3 end,
                       const CompressVolume &stock, float cellSize);

} // namespace stocksim
