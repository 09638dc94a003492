// "Select All Curved Surfaces" and "Select All Inclined Surfaces" on installed STEP parts:
// face by face the faces OpenCASCADE's own surface analysis puts in that class (1 degree and
// the 0.9999 cosine), with and without the faces hidden from above.

#include <selection/SurfaceClassSelection.h>

#include <geometry/features/FaceChoice.h>
#include <import/step/StepReader.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>

#include <BRepAdaptor_Surface.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace SurfaceClassStepCases {

constexpr double kHalfTurn = 3.14159265358979323846;

struct OcctClasses
{
    std::set<int> curved;
    std::set<int> inclined;
    std::set<int> freeform; // no analytic surface: the program fits its own axis
};

// The classes straight from the file's B-rep, face ids in TopExp's order as the import
// numbers them.
OcctClasses classify(const std::string &path)
{
    OcctClasses out;
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return out;
    reader.TransferRoots();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, faces);
    const double sinT = std::sin(kHalfTurn / 180.0), cosT = std::cos(kHalfTurn / 180.0);
    for (int id = 1; id <= faces.Extent(); ++id) {
        const BRepAdaptor_Surface s(TopoDS::Face(faces(id)));
        auto upness = [](const gp_Dir &d) { return std::abs(d.Z()); };
        switch (s.GetType()) {
        case GeomAbs_Plane: {
            const double c = upness(s.Plane().Axis().Direction());
            if (c < 0.9999 && c >= std::max(1e-6, sinT))
                out.inclined.insert(id);
            break;
        }
        case GeomAbs_Cylinder:
            if (upness(s.Cylinder().Axis().Direction()) < cosT)
                out.curved.insert(id);
            break;
        case GeomAbs_Cone:
            if (std::abs(s.Cone().SemiAngle()) * 180.0 / kHalfTurn >= 1.0 ||
                upness(s.Cone().Axis().Direction()) < cosT)
                out.curved.insert(id);
            break;
        case GeomAbs_Sphere:
        case GeomAbs_Torus:
            out.curved.insert(id);
            break;
        default:
            out.freeform.insert(id);
            break;
        }
    }
    return out;
}

// The model as the import makes it: a root named by the file with a "Faces" child.
Mesh *importedModel(const std::string &path, Mesh *&faces)
{
    StepMeshData data, edges;
    if (!readStepFile(path, data, edges))
        return nullptr;
    auto *g = new Geometry;
    g->position.setData(data.positions);
    g->indices.setData(data.indices);
    g->face_id.setData(data.faceIds);
    g->face_id.enabled = true;
    faces = new Mesh(g, nullptr, MeshKind::FaceSelectable);
    faces->name = "Faces";
    float highest = 0.0f;
    for (const float id : data.faceIds)
        highest = std::max(highest, id);
    faces->faceCount = static_cast<int>(highest);
    faces->faceRecords = std::move(data.faceRecords);
    faces->faceAdjacency = std::move(data.faceAdjacency);
    auto *root = new Mesh(path, nullptr, MeshKind::FaceSelectable);
    root->pickChildren = true;
    root->add(faces);
    return root;
}

std::set<int> withoutFreeform(const std::vector<int> &ids, const std::set<int> &freeform)
{
    std::set<int> out;
    for (int id : ids)
        if (!freeform.count(id))
            out.insert(id);
    return out;
}

class SurfaceClassStep : public ::testing::TestWithParam<const char *>
{
};

} // namespace SurfaceClassStepCases
using namespace SurfaceClassStepCases;

TEST_P(SurfaceClassStep, SelectsExactlyOpenCascadesClasses)
{
    const std::string path = GetParam();
    if (!QFile::exists(QString::fromStdString(path)))
        GTEST_SKIP() << path << " is not installed";
    const OcctClasses oracle = classify(path);
    Scene scene;
    Mesh *faces = nullptr;
    Mesh *root = importedModel(path, faces);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(scene.add(root));
    // The hub keeps its slots for the process: connect once, count per press.
    static int announced = 0;
    static const bool connected = [] {
        Sigs::instance()->selectMeshes.connect([](const std::vector<Mesh *> &) { announced += 1; });
        Sigs::instance()->selectionModified.connect(
            [](const std::vector<Mesh *> &, bool) { announced = announced * 10 + 2; });
        return true;
    }();
    ASSERT_TRUE(connected);

    struct Class
    {
        selection::FacePredicate predicate;
        const std::set<int> &expected;
    };
    for (const Class &c : {Class{&selection::isCurvedSurface, oracle.curved},
                           Class{&selection::isInclinedPlane, oracle.inclined}}) {
        scene.featureCache.settings.useTopShading = false;
        faces->selectedFaces.clear();
        announced = 0;
        selection::selectAllSurfaces(&scene, c.predicate);
        EXPECT_EQ(withoutFreeform(faces->selectedFaces, oracle.freeform), c.expected);
        EXPECT_EQ(announced, c.expected.empty() ? 0 : 12); // one of each, in that order
        // The second press gives back the earlier (empty) face selection.
        selection::selectAllSurfaces(&scene, c.predicate);
        EXPECT_TRUE(faces->selectedFaces.empty());
        EXPECT_EQ(faces->pickedFace, -1);

        // From above: the same faces less those hidden from a tool coming from the top.
        scene.featureCache.settings.useTopShading = true;
        selection::selectAllSurfaces(&scene, c.predicate);
        const std::set<int> seen = withoutFreeform(faces->selectedFaces, oracle.freeform);
        EXPECT_TRUE(std::includes(c.expected.begin(), c.expected.end(), seen.begin(), seen.end()));
        faces->selectedFaces.clear();
        faces->pickedFace = -1;
    }
    std::cout << path << ": " << oracle.curved.size() << " curved, " << oracle.inclined.size()
              << " inclined, " << oracle.freeform.size() << " freeform faces\n";
}

INSTANTIATE_TEST_SUITE_P(Installed, SurfaceClassStep,
                         ::testing::Values("/usr/share/opencascade/data/step/screw.step",
                                           "/usr/share/opencascade/data/step/linkrods.step",
                                           "/usr/share/freecad/Mod/Idf/Idflibs/TCMT1107_4.stp"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string name = i.param;
                             name = name.substr(name.rfind('/') + 1);
                             std::replace_if(name.begin(), name.end(),
                                             [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });
