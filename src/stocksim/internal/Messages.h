/*
 * Gathers failure texts as character arrays fixed at compile time, so code that throws or reports
 * a failure uses a name in place of a literal. Being inline, each array is one object however many
 * sources include it. Some are whole sentences; those ending in a colon and a space are beginnings
 * for a detail to follow.
 */
#pragma once

// The fixed English texts of the library's failures, each written once.
namespace stocksim::messages {

inline constexpr const char kVolumeNotPositive[] =
    "CompressVolume dimensions and cellSize must be positive.";
inline constexpr const char kToolNotFound[] = "tool number not found.";
// One sample gives a point but no segment to revolve.
inline constexpr const char kFewSamples[] = "xs must contain at least 2 samples.";
inline constexpr const char kSampleCounts[] = "xs and ys must have the same number of samples.";
inline constexpr const char kNegativeRadius[] =
    "xs must be non-negative because they are revolution radii.";
// Three is the fewest segments that enclose an area around the axis.
inline constexpr const char kFewSegments[] = "radialSegments must be >= 3.";
inline constexpr const char kEmptyMesh[] = "mesh is empty.";
inline constexpr const char kCellNotPositive[] = "cellSize must be positive.";

inline constexpr const char kBoundsInvalid[] = "Dexel stock bounds or cell size are invalid.";
inline constexpr const char kDimensionsInvalid[] =
    "Dexel stock dimensions must be finite and positive (Z may be zero).";
inline constexpr const char kGridTooLarge[] = "Dexel stock grid exceeds the supported cell count.";
inline constexpr const char kTooManyMoves[] = "G-code move count exceeds the supported range.";
inline constexpr const char kStockNoMemory[] =
    "Insufficient memory to allocate the Dexel stock or copy G-code moves.";
inline constexpr const char kStockTooLarge[] =
    "Dexel stock or G-code move allocation exceeds the supported size.";
inline constexpr const char kNoBounds[] =
    "cannot create volume because no stock or toolpath bounds are available.";
// The path follows directly, so the trailing space must stay: loadStockFromFile promises "G-code
// file not found: <path>".
inline constexpr const char kFileNotFound[] = "G-code file not found: ";
// Also a beginning, with its own separating space, for the cause to follow.
inline constexpr const char kToolMapsFailed[] = "Tool map preparation failed: ";
inline constexpr const char kToolMapsTooLarge[] =
    "The tool maps this program needs exceed the memory of this computer.";
inline constexpr const char kCacheWorkerFailed[] = "OpenCL cache worker failed: ";
inline constexpr const char kSweepTooLong[] = "Tool sweep exceeds the supported sample count.";

inline constexpr const char kAlreadyRunning[] = "DexelMillingSession is already running.";
inline constexpr const char kNoVolumeData[] = "failed to acquire milling volume data.";
// The 0.1 mm is literal text; no cell size is formatted into it.
inline constexpr const char kNoMemory[] =
    "Insufficient memory for the 0.1 mm Dexel stock or preview data.";
inline constexpr const char kUnknownError[] = "Unknown preview initialization error.";

} // namespace stocksim::messages
