#pragma once

// The fixed English texts of the tri-dexel simulation: error messages raised by the parser,
// the cutter check and the meshers, and the status texts the session shows.

namespace tridexel::msg {

inline constexpr const char kToolSizes[] =
    "Tool diameter, cutting length, and overall length must be finite positive numbers.";
inline constexpr const char kTipAboveShank[] =
    "Tool tip diameter cannot be greater than shank diameter.";
inline constexpr const char kCuttingAboveOverall[] =
    "Tool cutting length cannot be greater than overall length.";
inline constexpr const char kTaperAngle[] = "Taper half-angle must be between 0 and 90 degrees.";
inline constexpr const char kUntaperedAngle[] = "Non-tapered tools cannot specify a taper angle.";

inline constexpr const char kSourceCursor[] = "Invalid CPU standby source cursor";
inline constexpr const char kExplicitBounds[] = "Invalid explicit four-axis stock bounds";
inline constexpr const char kCylinderStock[] =
    "Cylinder stock requires a positive length and diameter";
inline constexpr const char kArcPlane[] = "Only G17 XY-plane arcs are supported";
inline constexpr const char kAxes[] = "Only XYZ+A motion is supported";
inline constexpr const char kArcOffsets[] = "G2/G3 arcs require I and J offsets";
inline constexpr const char kNoMovement[] = "G-code contains no supported movement";
inline constexpr const char kBoundsTransform[] =
    "Explicit stock bounds require their display transform";
inline constexpr const char kNoCutting[] = "G-code contains no cutting movement";
// Raised when the program's sizes would make a stock grid beyond what the simulation allocates.
inline constexpr const char kStockTooLarge[] = "TriDexel stock is too large";

inline constexpr const char kMeshTooLarge[] = "TriDexel dual contour mesh is too large";
inline constexpr const char kRemovedTooLarge[] = "Removed region mesh is too large";

inline constexpr const char kReady[] = "Ready";
inline constexpr const char kParsing[] = "Parsing G-code and creating stock";
inline constexpr const char kSimulationReady[] = "Simulation ready";
inline constexpr const char kSimulating[] = "Simulating";
inline constexpr const char kPaused[] = "Paused";
inline constexpr const char kComplete[] = "Simulation complete";

} // namespace tridexel::msg

namespace tridexel::msg {

// A T, G or tool number beyond what an int holds.
inline constexpr const char kWordRange[] = "G-code word value is out of range";
// More moves than one simulation keeps in memory.
inline constexpr const char kTooManyMoves[] = "G-code program has too many moves";

} // namespace tridexel::msg
