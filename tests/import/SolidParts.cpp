/*
 * Tries a fixed list of sample paths, keeps those that give a shape, and turns such a shape into a
 * mesh whose vertices carry face numbers. Every path goes through one reader that answers failure
 * with a null shape, so a missing package shortens the list instead of raising an error. Meshing
 * is separate and done on request; it leaves its triangulation on the shape itself, which copies
 * of the shape share.
 */
#include "SolidParts.h"

#include <import/step/StepReader.h>

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <QFileInfo>

#include <algorithm>

namespace {

const char *const kParts[] = {
    "/usr/share/opencascade/data/step/screw.step",
    "/usr/share/opencascade/data/step/linkrods.step",
    "/usr/share/opencascade/data/occ/Pump_Nut.brep",
    "/usr/share/opencascade/data/occ/Pump_TopCover.brep",
    "/usr/share/opencascade/data/occ/CrankArm.brep",
    "/usr/share/opencascade/data/occ/Axis_of_bearing.brep",
    "/usr/share/opencascade/data/occ/bottle.brep",
    "/usr/share/opencascade/data/occ/Motor-c.brep",
    "/usr/share/freecad/Mod/Idf/Idflibs/TCMT1107_4.stp",
    "/usr/share/freecad/Mod/Idf/Idflibs/CAP_50SGV_8_10.stp",
    "/usr/share/freecad/Mod/Idf/Idflibs/SOT23.stp",
    "/usr/share/freecad/Mod/Idf/Idflibs/RLF_12545.stp",
    "/usr/share/freecad/Mod/Idf/Idflibs/EPL22_6_16.stp",
    "/usr/share/freecad/Mod/Idf/Idflibs/SMB_DO_214AA.stp",
    "/usr/share/freecad/Mod/Idf/Idflibs/TSM_103_01_L_DV_A.stp",
    "/usr/share/freecad/Mod/Idf/Idflibs/MSOP_10.stp",
};

} // namespace

TopoDS_Shape readSolidShape(const std::string &path)
{
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return {};
    // The match is case-sensitive and needs a name before the suffix: "a.brep" is read as BRep,
    // while "a.BREP" goes to the STEP reader.
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".brep") == 0) {
        TopoDS_Shape shape;
        BRep_Builder builder;
        if (!BRepTools::Read(shape, path.c_str(), builder))
            return {};
        return shape;
    }
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return {};
    reader.TransferRoots();
    // OneShape gives a single root as it is, several roots as one compound, and a null shape when
    // nothing was transferred, so callers need only test IsNull.
    return reader.OneShape();
}

std::vector<SolidPart> installedSolidParts()
{
    std::vector<SolidPart> parts;
    for (const char *path : kParts) {
        TopoDS_Shape shape = readSolidShape(path);
        if (!shape.IsNull())
            parts.push_back({path, shape});
    }
    return parts;
}

std::vector<SolidPart> &sharedSolidParts()
{
    // Built on the first call and kept to the end of the program. Callers get the vector itself,
    // so a change made by one test is seen by later ones.
    static std::vector<SolidPart> loaded = installedSolidParts();
    return loaded;
}

MeshData triangulateByFace(const TopoDS_Shape &shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_True);
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    IMeshTools_Parameters parameters;
    parameters.Deflection = stepLinearDeflection(std::max({x1 - x0, y1 - y0, z1 - z0}));
    parameters.Relative = Standard_True;
    parameters.Angle = 0.1;
    BRepMesh_IncrementalMesh mesher(shape, parameters);

    MeshData mesh;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int k = 1; k <= faces.Extent(); ++k) {
        const TopoDS_Face face = TopoDS::Face(faces(k));
        TopLoc_Location location;
        const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, location);
        if (t.IsNull())
            continue;
        const gp_Trsf move = location.Transformation();
        // Node numbers restart at 1 in each face: if the first face gives 4 nodes, the second has
        // first = 4 and its node 1 becomes index 4.
        const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
        for (int i = 1; i <= t->NbNodes(); ++i) {
            const gp_Pnt p = t->Node(i).Transformed(move);
            mesh.positions.emplace_back(p.X(), p.Y(), p.Z());
            mesh.faceIds.push_back(static_cast<float>(k));
        }
        // Triangles are stored for the direction of the underlying surface; on a reversed face (1,
        // 2, 3) becomes (1, 3, 2), so the winding follows the face.
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= t->NbTriangles(); ++i) {
            int a = 0, b = 0, c = 0;
            t->Triangle(i).Get(a, b, c);
            if (reversed)
                std::swap(b, c);
            for (int n : {a, b, c})
                mesh.indices.push_back(first + static_cast<std::uint32_t>(n - 1));
        }
    }
    return mesh;
}
