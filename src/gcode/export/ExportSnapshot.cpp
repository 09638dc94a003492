/*
 * Judges an operation laser by its type code alone, ignoring its settings.
 */
#include "ExportSnapshot.h"

#include <project/PathType.h>

namespace gcode {

bool ExportOperation::isLaser() const
{
    return type == PathType::kLaserImage || type == PathType::kLaserVector;
}

} // namespace gcode
