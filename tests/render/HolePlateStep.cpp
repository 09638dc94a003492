/*
 * Builds small test solids with OpenCASCADE, exports them as STEP files, and loads the face
 * records of a STEP file back onto a mesh. Each plate starts as a box at the origin and gets its
 * recesses by subtracting one tool solid after another. The hole and slot sizes come from
 * HolePlate and PocketPlate while the positions are fixed here, so a larger size can make
 * neighbouring features overlap or break through the plate.
 */
#include "HolePlateStep.h"

#include <import/step/StepReader.h>
#include <render/scene/ModelFaceRecords.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <STEPControl_Writer.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <utility>

namespace {

gp_Ax2 upAt(double x, double y, double z)
{
    return gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1));
}

// A failed subtraction gives a null shape, which the plate writers test for before they export.
TopoDS_Shape cut(const TopoDS_Shape &a, const TopoDS_Shape &b)
{
    BRepAlgoAPI_Cut op(a, b);
    return op.IsDone() ? op.Shape() : TopoDS_Shape();
}

} // namespace

bool writeHolePlateStep(const std::string &path)
{
    const double t = HolePlate::kThickness;
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, t).Shape();
    const double rt = HolePlate::kThroughDiameter / 2;
    // The tool runs from z = -1 to z = 11, past both faces of the 10 thick plate, so the boolean
    // never has to resolve end faces that coincide with the plate's.
    for (double x : {10.0, 22.0})
        plate = cut(plate, BRepPrimAPI_MakeCylinder(upAt(x, 12, -1), rt, t + 2).Shape());
    const double rf = HolePlate::kFlatDiameter / 2;
    // The floor lies at z = 10 - 6 = 4; the extra 1 of height carries the tool out through the
    // top.
    plate = cut(plate, BRepPrimAPI_MakeCylinder(upAt(36, 28, t - HolePlate::kFlatDepth), rf,
                                                HolePlate::kFlatDepth + 1)
                           .Shape());
    // A drilled hole: a 118 degree point below the wall.
    const double rd = HolePlate::kDrilledDiameter / 2;
    const double bottom = t - HolePlate::kDrilledDepth;
    // Half of 118 degrees is 59, so the point is 2.5 / tan(59) = 1.50 high. Its tip ends near z =
    // 1.50, still above the underside, which keeps the hole blind.
    const double point = rd / std::tan(59.0 * M_PI / 180.0);
    plate = cut(
        plate,
        BRepPrimAPI_MakeCylinder(upAt(12, 30, bottom), rd, HolePlate::kDrilledDepth + 1).Shape());
    // Radius 0 sits at the tip and rd at the upper end, where the cone meets the cylinder's rim at
    // z = 3.
    plate = cut(plate, BRepPrimAPI_MakeCone(upAt(12, 30, bottom - point), 0.0, rd, point).Shape());
    BRepAlgoAPI_Fuse boss(plate,
                          BRepPrimAPI_MakeCylinder(upAt(50, 12, t), HolePlate::kBossDiameter / 2,
                                                   HolePlate::kBossHeight)
                              .Shape());
    if (!boss.IsDone() || plate.IsNull())
        return false;
    STEPControl_Writer writer;
    if (writer.Transfer(boss.Shape(), STEPControl_AsIs) != IFSelect_RetDone)
        return false;
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool writePocketPlateStep(const std::string &path)
{
    using P = PocketPlate;
    const double t = P::kThickness;
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 100, 40, t).Shape();
    // Captures plate by reference, so each call cuts into the result of the one before.
    auto recess = [&](double x, double y, double dx, double dy, double depth) {
        plate = cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(x, y, t - depth), dx, dy, depth + 1).Shape());
    };
    recess(5, 5, 20, 10, P::kPocketDepth);
    recess(35, 5, P::kNarrowSlot, 12, P::kSlotDepth);
    recess(50, 5, P::kWideSlot, 12, P::kSlotDepth);
    // d is a diameter, hence the halving below; both floors lie at z = 10 - 4 = 6.
    for (const auto &[x, d] : {std::pair{70.0, P::kSmallHole}, std::pair{85.0, P::kLargeHole}})
        plate = cut(plate, BRepPrimAPI_MakeCylinder(upAt(x, 20, t - P::kHoleDepth), d / 2,
                                                    P::kHoleDepth + 1)
                               .Shape());
    if (plate.IsNull())
        return false;
    STEPControl_Writer writer;
    if (writer.Transfer(plate, STEPControl_AsIs) != IFSelect_RetDone)
        return false;
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool writeTwoBlocksStep(const std::string &path)
{
    // A compound groups the cubes without fusing them. MakeCompound has to run before the first
    // Add, which needs an initialised shape.
    TopoDS_Compound both;
    BRep_Builder builder;
    builder.MakeCompound(both);
    builder.Add(both, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape());
    builder.Add(both, BRepPrimAPI_MakeBox(gp_Pnt(15, 0, 0), 10, 10, 10).Shape());
    STEPControl_Writer writer;
    if (writer.Transfer(both, STEPControl_AsIs) != IFSelect_RetDone)
        return false;
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool readModelStepFaces(Mesh *mesh, const std::string &path)
{
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    std::int32_t numbered = 0;
    // The && keeps the mesh from adopting anything when reading fails. Both vectors are moved from
    // here, so they hold nothing useful afterwards.
    return readStepFaceRecords(path, records, neighbours, numbered) &&
           adoptStepFaceRecords(mesh, std::move(records), std::move(neighbours), numbered);
}
