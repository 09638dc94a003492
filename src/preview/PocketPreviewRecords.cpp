/*
 * Cuts an operation down to one tool's record, and gives the named path a move that also clears
 * the source's closed flag.
 */
#include "PocketPreviewRecords.h"

#include <utility>

namespace preview {

// The base initialiser takes just the layer settings; ramping, stock, depth and the other
// sub-records stay behind.
ToolPassRecord::ToolPassRecord(const PocketOperationRecord &operation)
    : LayerPassSettings(operation), passMode(operation.passMode),
      reservedModeFlag(operation.reservedModeFlag), carried(operation.carried)
{
}

NamedPath3d::NamedPath3d(NamedPath3d &&other) noexcept
{
    *this = std::move(other);
}

NamedPath3d &NamedPath3d::operator=(NamedPath3d &&other) noexcept
{
    if (this == &other)
        return *this;
    points = std::exchange(other.points, {});
    name = std::exchange(other.name, {});
    colour = std::exchange(other.colour, {});
    closed = std::exchange(other.closed, false);
    return *this;
}

void NamedPath3d::translate(const glm::dvec3 &offset)
{
    for (glm::dvec3 &p : points)
        p += offset;
}

} // namespace preview
