#pragma once

#include <gcode/reader/CNC.h>
#include <gcode/reader/MachineVariableTable.h>

// Puts a loaded program's extents (work mm) into the machine variable table the bed diagram
// reads; all zero means no program.
inline void setProgramExtents(double xmin, double ymin, double xmax, double ymax)
{
    MachineVariableTable &vars = gcode::CNC::vars();
    vars.setValue("xmin", xmin);
    vars.setValue("ymin", ymin);
    vars.setValue("xmax", xmax);
    vars.setValue("ymax", ymax);
}
