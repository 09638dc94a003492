#pragma once

// Support profiles on the passes of a finished path: each box or triangle support is laid
// along every pass at the pass's nearest point, and the path is raised wherever the support's
// height profile lies above it, so that each depth pass leaves the support standing.
// Plain functions on values; any thread. Failures throw ToolpathError with the support path
// prefix ("SupportPathProcessingNewNew: ").

#include "PathHelper.h"
#include "PointClosures.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolpath {

inline constexpr char kTooManyInputVertices[] = "too many input vertices";
inline constexpr char kNonFiniteInput[] = "non-finite input coordinate or spindle angle";
inline constexpr char kInvalidSupport[] = "invalid support position, width or height";
inline constexpr char kInvalidPassRanges[] = "invalid or overlapping Pass ranges";
inline constexpr char kCyclicPassNotClosed[] = "cyclic Pass must have explicit matching XY endpoints";
inline constexpr char kArcLengthOverflow[] = "XY arc length overflow";
inline constexpr char kProjectionOverflow[] = "projection overflow";

// The ends of a cyclic pass must meet within this in XY (mm).
inline constexpr double kCyclicClosingTolerance = 1e-7;

// Most vertices a path handed to the profile routines may hold.
inline constexpr std::size_t kMaxProfileVertices = 0x3FFFFFFF;

// Where one support landed on one pass: the nearest point of the pass's feed segments to the
// support's centre. Arc positions are XY lengths in mm from the pass's first point.
struct SupportHit
{
    std::uint64_t nSupport = 0;
    std::uint64_t nPass = 0;
    std::int32_t nSegFirst = 0; // segment nSegFirst -> nSegLast of the path
    std::int32_t nSegLast = 0;
    double dT = 0.0; // 0..1 along that segment
    double dX = 0.0;
    double dY = 0.0;
    double dArcPos = 0.0;
    double dDistance = 0.0; // XY, from the support's centre
};

// One straight piece of height profile over the parameters [dU0, dU1] of one path segment
// (0 <= dU0 <= dU1 <= 1), at height dZ0 at dU0 and dZ1 at dU1.
struct ProfilePiece
{
    double dU0 = 0.0;
    double dU1 = 0.0;
    double dZ0 = 0.0;
    double dZ1 = 0.0;
};

struct SupportProfileResult
{
    std::vector<ToolpathPoint> lstVertices;
    std::vector<SupportHit> lstHits;
    // Some vertex was raised by more than 1e-9; otherwise lstVertices is the input as it was.
    bool bChanged = false;
};

// Throws for more than kMaxProfileVertices points, then for the first point whose x, y or z
// is not finite. The carried value is an integer in our move record and always finite.
void validatePathVertices(const std::vector<ToolpathPoint> &vertices);

// The path raised under the profile of every support on every pass range whose nearest point
// lies within half the support's width. A segment takes supports only when it ends in a feed
// point. Ranges are [first, last] vertex indices in path order, consecutive ranges sharing at
// most one vertex; a cyclic range's last point repeats its first within 1e-7 in XY. Fewer
// than two points or no supports: the path unchanged, nothing checked beyond the points.
// Work grows with ranges x supports x segments per range.
SupportProfileResult applySupportProfiles(const std::vector<ToolpathPoint> &vertices,
                                          const std::vector<ObjectSupportFootprint> &supports,
                                          const std::vector<PassRange> &passes);

// The path raised under the supports as they lie along a reference contour: the supports
// that reach the reference are placed on it (its points as feeds, a closed one repeating its
// first point at the end), and every feed segment of the path that lies on one reference
// segment takes the profile by its positions along the reference, in either direction.
// Result without hits.
SupportProfileResult applySupportProfilesAlongContour(const std::vector<ToolpathPoint> &path,
                                                      const std::vector<ObjectSupportFootprint> &supports,
                                                      const std::vector<ToolpathPoint> &reference,
                                                      bool closed);

// The path with each segment i raised to the highest of its pieces[i] where they lie above
// it, new points where a piece starts, ends, crosses another or meets the path; a vertical
// step between heights is a feed. pieces holds one list per segment (a missing list counts as
// empty); the hits are handed through to the result.
SupportProfileResult raisePathUnderProfiles(const std::vector<ToolpathPoint> &vertices,
                                            std::vector<std::vector<ProfilePiece>> pieces,
                                            std::vector<SupportHit> hits);

} // namespace toolpath
