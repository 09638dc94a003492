// 3D drilling of a real STEP part: a block with a blind hole is written by OpenCASCADE, read by
// the importer (faces numbered as in OpenCASCADE's face map) and drilled through the builder.

#include <preview/ToolpathBuilder.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>
#include <toolpath/Toolpath.h>

#include <QTemporaryDir>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace toolpath {
namespace {

// The ids of the hole's faces: its cylinder wall and the plane at its bottom (z = bottomZ).
std::vector<int> holeFaceIds(const std::string &path, double bottomZ)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return {};
    reader.TransferRoots();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, faces);
    std::vector<int> ids;
    for (int u = 1; u <= faces.Extent(); ++u) {
        const TopoDS_Face &face = TopoDS::Face(faces(u));
        const BRepAdaptor_Surface surface(face);
        Bnd_Box box;
        BRepBndLib::Add(face, box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        if (surface.GetType() == GeomAbs_Cylinder ||
            (surface.GetType() == GeomAbs_Plane && std::abs(z1 - bottomZ) < 1e-3))
            ids.push_back(u);
    }
    return ids;
}

TEST(Drill3DStepPart, BlindHoleOfAnImportedBlockIsDrilledOnItsAxisToItsBottom)
{
    // A block 40 x 30 x 10 (top at z 0) with a hole of radius 3 at (12, 9), 6 deep.
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -10), 40, 30, 10).Shape();
    const TopoDS_Shape tool =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 9, -6), gp_Dir(0, 0, 1)), 3, 7).Shape();
    BRepAlgoAPI_Cut cut(block, tool);
    ASSERT_TRUE(cut.IsDone());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("block.step").toStdString();
    STEPControl_Writer writer;
    ASSERT_EQ(writer.Transfer(cut.Shape(), STEPControl_AsIs), IFSelect_RetDone);
    ASSERT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
    const std::vector<int> hole = holeFaceIds(path, -6.0);
    ASSERT_GE(hole.size(), 2u);

    ModelLoader loader;
    const std::vector<Mesh *> loaded =
        loader.load(std::filesystem::u8path(path).wstring(), 0, false);
    ASSERT_EQ(loaded.size(), 1u);
    Scene scene;
    AxisNodeMesh *node =
        scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
    ASSERT_NE(node, nullptr);
    node->add(loaded.front());
    loaded.front()->updateMatrixWorld();
    Mesh *faces = nullptr;
    for (Mesh *child : loaded.front()->children)
        if (child->name == "Faces")
            faces = child;
    ASSERT_NE(faces, nullptr);
    faces->selectedFaces = hole;

    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({faces});
    PathGenParams params;
    params.pathKind = Drill;
    params.toolRadius = 1.5f;
    params.stepDown = 2.0f;
    params.startZ = 5.0f;
    params.feedRate = 300.0f;
    params.plungeFeedRate = 100.0f;
    std::int32_t result = 99;
    const MeshNameMap names = builder.generateDrill3DForWorkArea(params, result);
    ASSERT_EQ(result, kGenerationDone);

    std::vector<float> depths;
    int markers = 0;
    for (const std::string &id : names.at(0)) {
        Mesh *mesh = scene.findMeshRecursive(id);
        ASSERT_NE(mesh, nullptr);
        if (mesh->kind == MeshKind::Hidden) {
            ++markers;
            EXPECT_NEAR(mesh->localMatrix[3].x, 12.0f, 0.01f);
            EXPECT_NEAR(mesh->localMatrix[3].y, 9.0f, 0.01f);
            continue;
        }
        const auto &moves = *dynamic_cast<const GCodeGeometry &>(*mesh->geometry).sourceToolpath;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            EXPECT_NEAR(moves.positions[i].x, 12.0f, 0.01f);
            EXPECT_NEAR(moves.positions[i].y, 9.0f, 0.01f);
            // Segment pairs: a level ends one segment and starts the next.
            if (moves.kinds[i] == MoveKind::Cut &&
                (depths.empty() || depths.back() != moves.positions[i].z))
                depths.push_back(moves.positions[i].z);
        }
    }
    EXPECT_EQ(markers, 1);
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_NEAR(depths[0], -2.0f, 1e-3f);
    EXPECT_NEAR(depths[1], -4.0f, 1e-3f);
    EXPECT_NEAR(depths[2], -6.0f, 1e-3f);
    EXPECT_EQ(faces->selectedFaces, hole);
}

} // namespace
} // namespace toolpath
