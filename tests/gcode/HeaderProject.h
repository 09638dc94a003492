#pragma once

#include <gcode/export/ExportSnapshot.h>

namespace gcodetest {

// A project with every field the header writes: machine, material, stock, origin, CAM version
// and the most feed rate.
inline gcode::ExportProject headerProject()
{
    gcode::ExportProject p;
    p.machineId = "SV-4";
    p.machineName = "Sorvika 4";
    p.materialId = "m17";
    p.materialName3 = "Beech";
    p.materialName1 = "Wood";
    p.materialName2 = "Hardwood";
    p.materialUuid1 = "9f3c";
    p.stockLength = 100.5;
    p.stockWidth = 80.0;
    p.stockHeight = 20.0;
    p.originId = 6;
    p.camVersion = "2.4.1";
    p.maxFeedRate = 5000.0;
    return p;
}

} // namespace gcodetest
