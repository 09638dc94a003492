#pragma once

#include "CutterShape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tridexel {

using Vec3 = std::array<double, 3>;
// Unit quaternion w, x, y, z.
using Quat = std::array<double, 4>;

// What a load asks of the parser, the stock and the worker; all false for a plain load.
struct TriDexelLoadOptions
{
    bool placeForDisplay = false;
    bool flipForDisplay = false;
    bool rotaryProgram = false;
    bool cylinderStock = false;
    bool blockMeshing = false;
    // Whole-stock meshes rebuilt from the blocks a cut touched, the others kept.
    bool reuseMeshBlocks = false;
    bool trackTopFace = false;
    bool trackAssemblyTags = false;
    // Above 0: the worker hands whole-stock meshes over as they are drawn, thinned to about
    // this many triangles and flattened (takeTriDexelDrawnStock), so the reader does no
    // per-triangle work. takeTriDexelStockMesh then has nothing.
    std::size_t drawnTriangles = 0;
};

// The options a preview loads a program with: the stock placed where the program's STOCK and
// ORIGIN records put it (the ORIGIN record is the program zero in the scene, the stock
// centred on the scene's origin), the display transform carrying it into the scene.
TriDexelLoadOptions triDexelPreviewOptions();

// A cutter as the program names it. kind: 0 ball end, 1 flat end, 2 tapered ball end,
// 3 tapered flat end. Millimetres and degrees; cuts is false for a laser.
struct TriDexelCutterParams
{
    int kind = 1;
    double radius = 1.5875;
    double fluteLength = 18.0;
    double tipRadius = 1.5875;
    double taperHalfAngle = 0;
    bool taperFromCorner = false;
    double holderRadius = 0;
    double shoulderLength = 0;
    bool cuts = true;
};

// One straight piece of the program in the stock frame. kind 0 cuts, 1 is a rapid.
struct TriDexelMove
{
    int kind = 0;
    Vec3 startPosition{};
    Quat startRotation{1, 0, 0, 0};
    Vec3 endPosition{};
    Quat endRotation{1, 0, 0, 0};
    int toolNumber = 0;
    std::uint64_t sourceLine = 0;
    double lineFraction = 0;
    double pace = 1.0;
};

// A parsed program: stock box and kind, cutters by number, moves, and the column-major
// transform from the stock frame into the scene (translation in elements 12..14).
struct TriDexelProgram
{
    Vec3 stockMin{};
    Vec3 stockMax{};
    bool cylinderStock = false;
    TriDexelCutterParams defaultCutter;
    std::map<int, TriDexelCutterParams> cutters;
    std::vector<TriDexelMove> moves;
    std::array<double, 16> displayTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Parses prepared G-code (G0-G3, G20/21, G90/91, T, X Y Z A I J and the ";@FNK|" records it
// reads). Throws TriDexelError, or std::invalid_argument for a tool that fails its check,
// with a fixed English message. Any thread.
TriDexelProgram parseTriDexelProgram(std::string_view text, const TriDexelLoadOptions &options);

// The stock-frame pose of machine position p at rotary angle a (degrees about +X): p turned by
// -a about +X, and that rotation.
std::pair<Vec3, Quat> rotaryPose(const Vec3 &p, double angle);

void appendTriDexelLinearMove(std::vector<TriDexelMove> &moves, int kind, const Vec3 &start,
                              double startAngle, const Vec3 &end, double endAngle, int toolNumber);
void appendTriDexelArcMoves(std::vector<TriDexelMove> &moves, bool clockwise, const Vec3 &start,
                            double startAngle, const Vec3 &end, double endAngle, double i, double j,
                            int toolNumber);

std::string stripGcodeComments(std::string_view line);
std::vector<std::pair<char, double>> tokenizeGcodeWords(std::string_view text);
std::optional<double> lastWordValue(const std::vector<std::pair<char, double>> &words, char letter);

CutterShape cutterShapeOf(const TriDexelCutterParams &params);

} // namespace tridexel
