#include "ExportSnapshot.h"

#include <project/Paths.h>

namespace gcode {

bool ExportOperation::isLaser() const
{
    return type == PathType::kLaserImage || type == PathType::kLaserVector;
}

} // namespace gcode
