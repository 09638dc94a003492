#pragma once

// A plate with a row of round holes, built with OpenCASCADE and written as STEP: a real
// B-rep part whose hole sizes the tests know exactly.

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Writer.hxx>
#include <gp_Ax2.hxx>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct PlateHole
{
    double diameter;
    double depth; // 0: through the 5 mm plate
};

// A 60 x 20 x 5 mm plate with the holes in a row, written as STEP.
inline std::string writePlate(const QTemporaryDir &dir, const std::vector<PlateHole> &list)
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10.0 * double(list.size() + 1), 20, 5).Shape();
    double x = 10;
    for (const PlateHole &h : list) {
        const double z = h.depth > 0 ? 5 - h.depth : -1;
        const double height = h.depth > 0 ? h.depth + 1 : 7;
        const TopoDS_Shape cyl =
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 10, z), gp_Dir(0, 0, 1)), h.diameter / 2, height).Shape();
        plate = BRepAlgoAPI_Cut(plate, cyl).Shape();
        x += 10;
    }
    const std::string path = dir.filePath(QStringLiteral("plate.step")).toStdString();
    STEPControl_Writer writer;
    EXPECT_EQ(writer.Transfer(plate, STEPControl_AsIs), IFSelect_RetDone);
    EXPECT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
    return path;
}

