// Holes and thread walls of imported STEP parts against OpenCASCADE's own cylinder analysis
// of the same file: every hole the pocket's hole analysis measures on the scene with its
// diameter, depth and axis, flat-bottomed holes told apart, the counts the choosers show, two imports of one part kept apart, and the thread
// job's features and sites on the plain copy of the parts.

#include "BossThreadRequest.h"
#include "HolePlateStep.h"
#include "../toolrec/StepPlate.h"

#include <import/step/StepReader.h>

#include <cam/Thread3DHoles.h>
#include <slicer/PocketSnapshot.h>

#include <geometry/features/PocketFloors.h>
#include <geometry/features/UcsFaceRecords.h>
#include <geometry/features/VerticalWalls.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/internal/FeaturePicking.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/Sigs.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/internal/BatchVisitors.h>
#include <render/scene/internal/ObjectCollectors.h>
#include <render/scene/PocketFloors.h>
#include <render/scene/Scene.h>
#include <render/scene/ThreadWalls.h>
#include <render/scene/VerticalWalls.h>
#include <render/scene/TopShadingCache.h>
#include <render/view/ModelLoader.h>

#include <toolrec/HoleFeatureAnalysis.h>

#include <support/TestData.h>

#include <QTemporaryDir>

#include <BRepAdaptor_Surface.hxx>
#include <gp_Lin.hxx>
#include <BRepTools.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One cylinder face of the file as OpenCASCADE reads it.
struct OcctCylinder
{
    double radius = 0.0;
    glm::dvec3 point{0.0};
    glm::dvec3 axis{0.0};
    double vMin = 0.0, vMax = 0.0; // along the axis from point
};

// Calls visit(id, face, cylinder) for each cylinder face of the file, numbered as import
// numbers faces; nothing when the file cannot be read.
template <typename Visit> void forEachStepCylinder(const std::string &path, Visit visit)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return;
    reader.TransferRoots();
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, map);
    for (int k = 1; k <= map.Extent(); ++k) {
        const TopoDS_Face &face = TopoDS::Face(map(k));
        BRepAdaptor_Surface s(face);
        if (s.GetType() == GeomAbs_Cylinder)
            visit(k, face, s.Cylinder());
    }
}

std::map<int, OcctCylinder> occtCylinders(const std::string &path)
{
    std::map<int, OcctCylinder> cylinders;
    forEachStepCylinder(path, [&](int k, const TopoDS_Face &face, const gp_Cylinder &c) {
        OcctCylinder o;
        o.radius = c.Radius();
        o.point = {c.Location().X(), c.Location().Y(), c.Location().Z()};
        o.axis = {c.Axis().Direction().X(), c.Axis().Direction().Y(), c.Axis().Direction().Z()};
        double u0, u1;
        BRepTools::UVBounds(face, u0, u1, o.vMin, o.vMax);
        cylinders[k] = o;
    });
    return cylinders;
}

// The ids of the mesh's user records, in record order.
std::vector<std::int32_t> faceIdsOf(const Mesh *mesh)
{
    std::vector<std::int32_t> ids;
    for (const FaceRecord &r : mesh->ucsFaceRecords)
        ids.push_back(r.faceId);
    return ids;
}

double distanceToLine(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &dir)
{
    return glm::length(glm::cross(p - a, glm::normalize(dir)));
}

// The holes of the part as the pocket's hole analysis measures them on the scene: its user
// records made current, then grouped by hole.
std::vector<MeasuredHole> measuredHoles(Mesh *faces, Scene &scene)
{
    if (!ensureFaceRecords(faces, &scene) || !updateMeshUcsFaces(faces, &scene))
        return {};
    return HoleFeatureAnalysis::holesOfRecords(QString::fromStdString(faces->id),
                                               faces->ucsFaceRecords);
}

// The user record of the hole's first wall, whose axis the pocket's outlines read.
const FaceRecord *firstWallRecord(const Mesh *faces, const MeasuredHole &hole)
{
    if (hole.wallFaces.empty())
        return nullptr;
    for (const FaceRecord &r : faces->ucsFaceRecords)
        if (r.faceId == hole.wallFaces.front())
            return &r;
    return nullptr;
}

std::vector<std::int32_t> sortedFaces(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return std::vector<std::int32_t>(ids.begin(), ids.end());
}

// A hole's walls as OpenCASCADE reads them: their axis and their extent in z.
struct OcctHole
{
    int walls = 0;
    glm::dvec3 point{0.0};
    glm::dvec3 axis{0.0};
    double low = INFINITY, high = -INFINITY;
};

OcctHole occtHoleOf(const std::map<int, OcctCylinder> &cylinders, const MeasuredHole &hole)
{
    OcctHole out;
    for (int id : hole.wallFaces) {
        const auto c = cylinders.find(id);
        if (c == cylinders.end())
            continue;
        const OcctCylinder &o = c->second;
        if (out.walls++ == 0) {
            out.point = o.point;
            out.axis = glm::normalize(o.axis);
        }
        const double sign = o.axis.z >= 0 ? 1.0 : -1.0;
        for (double v : {o.vMin, o.vMax}) {
            const double z = o.point.z + sign * v * std::fabs(glm::normalize(o.axis).z);
            out.low = std::min(out.low, z);
            out.high = std::max(out.high, z);
        }
    }
    return out;
}

} // namespace

class HoleFeaturesStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.faceFeatureSources.isProjectFile = [](const std::string &) { return true; };
        scene.faceFeatureSources.readStepFaces = readModelStepFaces;
    }

    std::string platePath()
    {
        const std::string path = dir.filePath("plate.step").toStdString();
        if (!std::filesystem::exists(path)) {
            EXPECT_TRUE(writeHolePlateStep(path));
        }
        return path;
    }

    // The face mesh of a fresh import of the file, added to the scene; null when it failed.
    Mesh *import(const std::string &path)
    {
        const auto meshes = loader.load(std::filesystem::u8path(path).wstring(), 0, false);
        if (meshes.size() != 1)
            return nullptr;
        Mesh *root = meshes.front();
        if (!scene.add(root))
            return nullptr;
        for (Mesh *child : root->children)
            if (child->name == "Faces" && ensureFaceRecords(child, &scene))
                return child;
        return nullptr;
    }

    QTemporaryDir dir;
    ModelLoader loader;
    Scene scene;
};

namespace {

// Every hole the part's measure finds lies on OpenCASCADE's cylinders with their diameter,
// depth and axis.
void expectHolesMatchOcct(Mesh *faces, Scene &scene, const std::string &path)
{
    const std::vector<MeasuredHole> holes = measuredHoles(faces, scene);
    const std::map<int, OcctCylinder> cylinders = occtCylinders(path);
    ASSERT_FALSE(holes.empty()) << path;
    for (const MeasuredHole &hole : holes) {
        SCOPED_TRACE(testing::Message() << path << " hole " << hole.holeGroup);
        for (int id : hole.wallFaces) {
            const auto c = cylinders.find(id);
            if (c != cylinders.end())
                EXPECT_NEAR(hole.diameter, 2 * c->second.radius, 1e-3) << "face " << id;
        }
        const OcctHole o = occtHoleOf(cylinders, hole);
        ASSERT_GT(o.walls, 0);
        EXPECT_NEAR(hole.depth, o.high - o.low, 1e-3);
        const FaceRecord *wall = firstWallRecord(faces, hole);
        ASSERT_NE(wall, nullptr);
        EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(glm::dvec3(wall->axis)), o.axis)), 1.0, 1e-6);
        EXPECT_LT(distanceToLine(glm::dvec3(wall->axisPoint), o.point, o.axis), 1e-3);
    }
}

} // namespace

TEST_F(HoleFeaturesStep, PlateHolesMatchOpenCascadesCylinders)
{
    const std::string path = platePath();
    Mesh *faces = import(path);
    ASSERT_NE(faces, nullptr);
    expectHolesMatchOcct(faces, scene, path);

    // The flat-bottomed hole told apart, with every hole's size; only it has a floor.
    const std::vector<MeasuredHole> holes = measuredHoles(faces, scene);
    struct Expected
    {
        double diameter, depth;
        bool blind;
        int count;
    };
    const std::vector<Expected> expected{
        {HolePlate::kThroughDiameter, HolePlate::kThickness, false, HolePlate::kThroughHoles},
        {HolePlate::kFlatDiameter, HolePlate::kFlatDepth, true, 1},
        {HolePlate::kDrilledDiameter, HolePlate::kDrilledDepth, false, 1},
    };
    std::size_t found = 0;
    for (const Expected &e : expected) {
        const auto n = std::count_if(holes.begin(), holes.end(), [&](const MeasuredHole &h) {
            return std::fabs(h.diameter - e.diameter) < 1e-3 &&
                   std::fabs(h.depth - e.depth) < 1e-3 && h.blind == e.blind &&
                   h.floorFaces.empty() != e.blind;
        });
        EXPECT_EQ(n, e.count) << "diameter " << e.diameter;
        found += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(found, holes.size());
}

// A job's plain copy of a turned, moved part (its triangles, face records and placement, as the
// copy for the 3D drilling takes them) recognises exactly the holes, walls and floors the scene
// finds on the mesh: the recognition needs no scene.
TEST_F(HoleFeaturesStep, PlainCopyRecognisesWhatTheSceneFinds)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    Mesh *root = faces->parent;
    ASSERT_NE(root, nullptr);
    root->rotate(glm::angleAxis(0.7f, glm::vec3(0, 0, 1)), false);
    root->setPosition(glm::vec3(12, -4, 3));
    root->updateMatrixWorld();
    ASSERT_TRUE(updateMeshUcsFaces(faces, &scene));

    // The copy, taken before the scene is asked anything more.
    MeshData copy;
    copy.positions = faces->geometry->position.values;
    copy.indices = faces->geometry->indices.values;
    copy.faceIds = faces->geometry->face_id.values;
    copy.faceRecords = faces->faceRecords;
    copy.faceAdjacency = faces->faceAdjacency;
    const glm::mat4 world = faces->worldMatrix;
    const std::string id = faces->id;

    const features::UcsTransform t = features::makeUcsTransform(world, nullptr);
    const std::vector<FaceRecord> ucs = features::userFaceRecords(
        t, copy.faceRecords, copy.faceAdjacency, copy.positions, copy.faceIds);
    features::ModelFaces model;
    model.id = id;
    model.modelRecords = &copy.faceRecords;
    model.ucsRecords = &ucs;
    model.ucsMatrix = t.modelToUcs;
    model.adjacency = &copy.faceAdjacency;
    model.positions = &copy.positions;
    model.indices = &copy.indices;
    model.faceIds = &copy.faceIds;

    const std::vector<MeasuredHole> sceneHoles = measuredHoles(faces, scene);
    const std::vector<MeasuredHole> plainHoles =
        HoleFeatureAnalysis::holesOfRecords(QString::fromStdString(id), ucs);
    ASSERT_EQ(plainHoles.size(), sceneHoles.size());
    ASSERT_EQ(plainHoles.size(), static_cast<std::size_t>(HolePlate::kThroughHoles + 2));
    for (std::size_t k = 0; k < plainHoles.size(); ++k) {
        SCOPED_TRACE(k);
        const MeasuredHole &a = plainHoles[k];
        const MeasuredHole &b = sceneHoles[k];
        EXPECT_EQ(a.meshName, b.meshName);
        EXPECT_EQ(a.holeGroup, b.holeGroup);
        EXPECT_EQ(a.wallFaces, b.wallFaces);
        EXPECT_EQ(a.floorFaces, b.floorFaces);
        EXPECT_EQ(a.diameter, b.diameter);
        EXPECT_EQ(a.depth, b.depth);
        EXPECT_EQ(a.blind, b.blind);
    }

    // Walls without shading on both sides: the copy carries none.
    WallCollectOptions options;
    options.useTopShading = options.dropShaded = false;
    options.filterHoleDiameter = false;
    const std::vector<WallFeature> sceneWalls = collectAllWalls(faces, &scene, options);
    const std::vector<WallFeature> plainWalls = features::collectWalls(
        model, t.modelToUcs, options, nullptr, features::FaceMatchSettings(), false);
    ASSERT_FALSE(plainWalls.empty());
    ASSERT_EQ(plainWalls.size(), sceneWalls.size());
    for (std::size_t k = 0; k < plainWalls.size(); ++k) {
        EXPECT_EQ(plainWalls[k].faceIds, sceneWalls[k].faceIds);
        EXPECT_EQ(plainWalls[k].zMin, sceneWalls[k].zMin);
        EXPECT_EQ(plainWalls[k].zMax, sceneWalls[k].zMax);
        EXPECT_EQ(plainWalls[k].diameter, sceneWalls[k].diameter);
    }

    const std::vector<PocketFloor> sceneFloors = pocketFloors(faces, &scene, faceIdsOf(faces), true);
    const std::vector<PocketFloor> plainFloors = features::pocketFloors(
        model, t.modelToUcs, faceIdsOf(faces), true, features::FaceMatchSettings());
    ASSERT_FALSE(plainFloors.empty());
    ASSERT_EQ(plainFloors.size(), sceneFloors.size());
    for (std::size_t k = 0; k < plainFloors.size(); ++k) {
        EXPECT_EQ(plainFloors[k].faceIds, sceneFloors[k].faceIds);
        EXPECT_EQ(plainFloors[k].floorZ, sceneFloors[k].floorZ);
        EXPECT_EQ(plainFloors[k].width, sceneFloors[k].width);
        EXPECT_EQ(plainFloors[k].isHoleBottom, sceneFloors[k].isHoleBottom);
    }
}

TEST_F(HoleFeaturesStep, InstalledPartHolesMatchOpenCascadesCylinders)
{
    const std::string path = "/usr/share/opencascade/data/step/linkrods.step";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (package occt-misc)";
    Mesh *faces = import(path);
    ASSERT_NE(faces, nullptr);
    expectHolesMatchOcct(faces, scene, path);
}

// The counts the choosers show for the whole plate chosen, per kind.
TEST_F(HoleFeaturesStep, ChooserCountsPerKind)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    ASSERT_TRUE(updateMeshUcsFaces(faces, &scene));
    features::FaceIdSet all;
    std::int32_t holeFaces = 0;
    for (const FaceRecord &r : faces->ucsFaceRecords) {
        all[faces->id].push_back(r.faceId);
        holeFaces += r.isHoleFace ? 1 : 0;
    }
    const std::int32_t n = static_cast<std::int32_t>(faces->ucsFaceRecords.size());
    const std::vector<MeasuredHole> holes = measuredHoles(faces, scene);
    const std::int32_t holeCount = static_cast<std::int32_t>(holes.size());
    ASSERT_EQ(holeCount, HolePlate::kThroughHoles + 2);

    std::int32_t wallFaces = 0;
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(faces, &scene);
    for (const ThreadWallGroup &w : walls)
        wallFaces += static_cast<std::int32_t>(w.faces.size());
    // Every hole is a wall to thread, and so is the boss.
    ASSERT_EQ(walls.size(), static_cast<std::size_t>(holeCount + 1));
    const auto boss = std::find_if(walls.begin(), walls.end(),
                                   [](const ThreadWallGroup &w) { return !w.fromHole; });
    ASSERT_NE(boss, walls.end());
    EXPECT_NEAR(2 * boss->radius, HolePlate::kBossDiameter, 1e-3);
    EXPECT_NEAR(boss->axialMax - boss->axialMin, HolePlate::kBossHeight, 1e-3);
    EXPECT_TRUE(boss->hasAxis);

    struct Row
    {
        ChooserCountKind kind;
        std::int32_t expected;
    };
    const std::vector<Row> rows{
        {ChooserCountKind::FaceCount, n},
        {ChooserCountKind::ContourFaceCount, n},
        {ChooserCountKind::HoleFeatureCount, n - holeFaces + holeCount},
        {ChooserCountKind::ThreadFeatureCount,
         n - wallFaces + static_cast<std::int32_t>(walls.size())},
    };
    for (const Row &row : rows)
        EXPECT_EQ(countSelectedFeatures(&scene, row.kind, {}, all, 0, 0), row.expected)
            << static_cast<int>(row.kind);
}

// Two imports of one part are named alike ("Faces") but are two models: picks, exclusions and
// the shading slots of one never answer for the other.
TEST_F(HoleFeaturesStep, TwoImportsOfOnePartKeepSeparateCaches)
{
    const std::string path = platePath();
    Mesh *a = import(path);
    Mesh *b = import(path);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->name, b->name);
    ASSERT_NE(a->id, b->id);
    b->parent->setPosition(glm::vec3(100.0f, 0.0f, 0.0f));
    b->parent->updateMatrixWorld();
    b->updateMatrixWorld();

    EXPECT_NE(topShadingCacheKey(a, 1), topShadingCacheKey(b, 1));
    const std::vector<MeasuredHole> ha = measuredHoles(a, scene);
    const std::vector<MeasuredHole> hb = measuredHoles(b, scene);
    ASSERT_EQ(ha.size(), hb.size());
    ASSERT_FALSE(ha.empty());
    for (std::size_t k = 0; k < ha.size(); ++k) {
        EXPECT_EQ(ha[k].meshName.toStdString(), a->id);
        EXPECT_EQ(hb[k].meshName.toStdString(), b->id);
        const FaceRecord *wa = firstWallRecord(a, ha[k]), *wb = firstWallRecord(b, hb[k]);
        ASSERT_TRUE(wa && wb);
        EXPECT_NEAR(wb->axisPoint.x - wa->axisPoint.x, 100.0, 1e-3);
    }

    // A pick of a hole of a in hole mode, nothing matched: a's hole alone.
    SceneFeatureRecognition recognition([this] { return &scene; });
    scene.featureCache.resetWith(true, false, false, false);
    ASSERT_TRUE(recognition.hasEntries());
    const MeasuredHole &hole = ha.front();
    a->pickedFace = hole.wallFaces.front();
    std::vector<Mesh *> affected;
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(affected, std::vector<Mesh *>{a});
    EXPECT_EQ(sortedFaces(a->selectedFaces), sortedFaces(hole.wallFaces));
    EXPECT_TRUE(b->selectedFaces.empty());

    // All similar: the same hole size on both models.
    scene.featureCache.setMatchSwitches(true, true, false);
    affected.clear();
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(affected, (std::vector<Mesh *>{a, b}));
    const auto sameSize = std::count_if(ha.begin(), ha.end(), [&](const MeasuredHole &h) {
        return std::fabs(h.diameter - hole.diameter) < 0.1 && std::fabs(h.depth - hole.depth) < 0.1;
    });
    std::size_t expectedFaces = 0;
    for (const MeasuredHole &h : ha)
        if (std::fabs(h.diameter - hole.diameter) < 0.1 && std::fabs(h.depth - hole.depth) < 0.1)
            expectedFaces += h.wallFaces.size();
    EXPECT_GE(sameSize, 1);
    EXPECT_EQ(a->selectedFaces.size(), expectedFaces);
    EXPECT_EQ(b->selectedFaces.size(), expectedFaces);
    EXPECT_EQ(countSelectedFeatures(&scene, ChooserCountKind::HoleFeatureCount, {a, b}, {}, 0, 0),
              2 * sameSize);

    // Excluding the hole on b leaves a's hole pickable.
    scene.featureCache.setExcludedHoles({{b->id, hb.front().holeGroup}});
    EXPECT_TRUE(isSelectableThreadHole(a, &scene, hole.wallFaces.front()));
    EXPECT_FALSE(isSelectableThreadHole(b, &scene, hb.front().wallFaces.front()));

    // Faces by kind answer per model, not per name: both imports keep their entries.
    const features::FaceIdSet floors = selectObjectFacesByKind(
        &scene, {a->parent->id, b->parent->id}, FaceKindFilter::HorizontalPlanes, true);
    EXPECT_EQ(floors.size(), 2u);
    EXPECT_EQ(floors.count(a->id) + floors.count(b->id), 2u);

    // Forgetting a's shading leaves b's slots alone.
    ASSERT_TRUE(updateTopShading(b, &scene, 1.0, 1.0, 1, topshading::kTagBatch, false));
    clearFaceDerivedCaches(a);
    EXPECT_TRUE(updateTopShading(b, &scene, 1.0, 1.0, 1, topshading::kTagBatch, false));
}

// The thread job's features and sites on a moved and turned plate: the boss keeps its axis in
// the model's own coordinates, and its site is cut about that axis where the model stands.
TEST_F(HoleFeaturesStep, ThreadJobFindsTheMovedBossAboutItsAxis)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    Mesh *root = faces->parent;
    root->rotate(glm::angleAxis(0.5f, glm::vec3(0, 0, 1)), false);
    root->setPosition(glm::vec3(100.0f, -30.0f, 0.0f));
    root->updateMatrixWorld();
    faces->updateMatrixWorld();
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(faces, &scene);
    const auto boss = std::find_if(walls.begin(), walls.end(),
                                   [](const ThreadWallGroup &w) { return !w.fromHole; });
    ASSERT_NE(boss, walls.end());
    faces->selectedFaces.assign(boss->faces.begin(), boss->faces.end());

    const cam::Drill3DModels models = slicer::drill3DModelsOf(&scene, {faces});
    const std::vector<cam::SolidHoleFeature> features = cam::threadFeaturesOf(models);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].faceIds, boss->faces);
    ASSERT_TRUE(features[0].axisValid);
    EXPECT_NEAR(features[0].axisPoint.x, 50.0, 1e-3);
    EXPECT_NEAR(features[0].axisPoint.y, 12.0, 1e-3);
    EXPECT_NEAR(std::fabs(features[0].axisDirection.z), 1.0, 1e-6);
    EXPECT_NEAR(features[0].radius, HolePlate::kBossDiameter / 2, 1e-3);

    const toolpath::Thread3DPathRequest request = bossThreadRequest();
    cam::Thread3DInput input;
    ASSERT_EQ(cam::thread3DSites(models, request, input), 0);
    ASSERT_EQ(input.sites.size(), 1u);
    const cam::Thread3DSite &site = input.sites[0];
    const glm::vec4 centre = faces->worldMatrix * glm::vec4(50.0f, 12.0f, 0.0f, 1.0f);
    ASSERT_TRUE(site.measured);
    EXPECT_TRUE(site.classified);
    EXPECT_FALSE(site.internal);
    EXPECT_NEAR(site.centre.x, centre.x, 1e-3);
    EXPECT_NEAR(site.centre.y, centre.y, 1e-3);
    EXPECT_NEAR(site.diameter, HolePlate::kBossDiameter, 1e-3);
    EXPECT_NEAR(site.startDepth, -(HolePlate::kThickness + HolePlate::kBossHeight), 1e-3);
    EXPECT_NEAR(site.endDepth, -HolePlate::kThickness, 1e-3);
}

// A hole wall chosen whole is one feature, a part of one and a face of no wall are features of
// their own, and none of them has an axis.
TEST_F(HoleFeaturesStep, ThreadJobSplitsAChoiceIntoWallsAndFaces)
{
    Mesh *faces = import(
        fenrik::test::testDataPath(QStringLiteral("render/stacked_hole_plate.step")).toStdString());
    ASSERT_NE(faces, nullptr);
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(faces, &scene);
    ASSERT_GE(walls.size(), 2u);
    const std::vector<std::int32_t> &whole = walls[0].faces;
    const std::vector<std::int32_t> &split = walls[1].faces;
    ASSERT_GE(split.size(), 2u);
    const std::int32_t plain = [&] {
        for (const FaceRecord &r : faces->ucsFaceRecords)
            if (r.surfaceKind == SurfaceKind::Plane)
                return r.faceId;
        return -1;
    }();
    ASSERT_GT(plain, 0);
    faces->selectedFaces = {split.front(), plain};
    faces->selectedFaces.insert(faces->selectedFaces.end(), whole.begin(), whole.end());

    std::set<std::vector<std::int32_t>> made;
    for (const cam::SolidHoleFeature &f :
         cam::threadFeaturesOf(slicer::drill3DModelsOf(&scene, {faces}))) {
        EXPECT_FALSE(f.axisValid);
        made.insert(f.faceIds);
    }
    const std::set<std::vector<std::int32_t>> expected = {whole, {split.front()}, {plain}};
    EXPECT_EQ(made, expected);
}

TEST_F(HoleFeaturesStep, ScrewShaftIsAnOutwardThreadWall)
{
    const std::string path = "/usr/share/opencascade/data/step/screw.step";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (package occt-misc)";
    Mesh *faces = import(path);
    ASSERT_NE(faces, nullptr);
    const std::map<int, OcctCylinder> cylinders = occtCylinders(path);
    ASSERT_FALSE(cylinders.empty());
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(faces, &scene);
    // The shaft runs along the part's own axis; a wall is found on each vertical cylinder.
    int checked = 0;
    for (const auto &[id, c] : cylinders) {
        if (std::fabs(glm::normalize(c.axis).z) < 0.9999)
            continue;
        ++checked;
        ThreadWallGroup wall;
        ASSERT_TRUE(findThreadWallGroup(walls, id, wall)) << id;
        EXPECT_NEAR(wall.radius, c.radius, 1e-3);
    }
    EXPECT_GT(checked, 0);
}

// The bottom outlines of the plate's holes, its shells, and a face choice shown in the scene.
TEST_F(HoleFeaturesStep, HoleOutlinesShellsAndAppliedChoices)
{
    const std::string path = platePath();
    Mesh *a = import(path);
    Mesh *b = import(path);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::vector<MeasuredHole> holes = measuredHoles(a, scene);
    ASSERT_EQ(holes.size(), static_cast<std::size_t>(HolePlate::kThroughHoles + 2));
    const std::map<int, OcctCylinder> cylinders = occtCylinders(path);

    const features::FaceIdSet all{{a->id, faceIdsOf(a)}};
    const std::vector<RecognisedHoleOutline> outlines = recognizedFeatureList(&scene, all);
    ASSERT_EQ(outlines.size(), holes.size());
    for (const RecognisedHoleOutline &o : outlines) {
        const auto hole = std::find_if(holes.begin(), holes.end(), [&](const MeasuredHole &h) {
            return h.holeGroup == o.holeGroup;
        });
        ASSERT_NE(hole, holes.end());
        // The plate's holes stand upright: OpenCASCADE's axis point gives the centre.
        const OcctHole walls = occtHoleOf(cylinders, *hole);
        ASSERT_GT(walls.walls, 0);
        EXPECT_NEAR(o.bottomZ, walls.low, 1e-3);
        ASSERT_GE(o.points.size(), 3u);
        double previous = -INFINITY;
        for (const OutlinePoint &p : o.points) {
            const double dx = p.x - walls.point.x, dy = p.y - walls.point.y;
            EXPECT_NEAR(std::hypot(dx, dy), hole->diameter / 2, 1e-3);
            EXPECT_FLOAT_EQ(p.z, static_cast<float>(o.bottomZ));
            const double angle = std::atan2(dy, dx);
            EXPECT_GE(angle, previous - 1e-6);
            previous = angle;
        }
    }
    // Two faces of one hole still give its outline once.
    const MeasuredHole &first = holes.front();
    features::FaceIdSet twice{{a->id, {first.wallFaces.front(), first.wallFaces.back(), 1}}};
    EXPECT_EQ(recognizedFeatureList(&scene, twice).size(), 1u);

    // One shell per import; a name the scene does not hold spoils the summary.
    const FeatureSummary summary = buildFeatureSummary(&scene, {a->parent->id, b->id, b->id});
    ASSERT_TRUE(summary.valid);
    EXPECT_EQ(summary.shellCount, 2);
    EXPECT_FALSE(summary.hasMultiShell);
    ASSERT_EQ(summary.objects.size(), 2u);
    EXPECT_EQ(summary.objects[0].shells.at(0).meshName, a->id);
    EXPECT_EQ(summary.objects[0].shells.at(0).faceIds.size(), a->ucsFaceRecords.size());
    EXPECT_FALSE(buildFeatureSummary(&scene, {a->id, "gone"}).valid);

    // A choice shown in the scene: its faces in first-seen order, the models selected.
    // The hub outlives the test: the slot keeps its own list.
    const auto heardList = std::make_shared<std::vector<std::size_t>>();
    Sigs::instance()->selectMeshes.connect(
        [heardList](const Sigs::MeshList &m) { heardList->push_back(m.size()); });
    const std::vector<std::size_t> &heard = *heardList;
    b->secondFaces = {7};
    b->secondFace = 7;
    EXPECT_EQ(applyToScene(&scene, {{a->id, {5, 3, 5}}, {b->id, {0, -1}}}), 2);
    EXPECT_EQ(a->selectedFaces, (std::vector<int>{5, 3}));
    EXPECT_EQ(a->pickedFace, 3);
    // The highlighted faces are the chosen ones, and an emptied choice highlights nothing.
    EXPECT_EQ(a->secondFaces, (std::vector<int>{5, 3}));
    EXPECT_EQ(a->secondFace, 3);
    EXPECT_TRUE(b->selectedFaces.empty());
    EXPECT_TRUE(b->secondFaces.empty());
    EXPECT_EQ(b->secondFace, -1);
    EXPECT_EQ(b->pickedFace, -1);
    EXPECT_EQ(scene.selection, std::vector<Mesh *>{a});
    EXPECT_EQ(heard, std::vector<std::size_t>{1});
    EXPECT_EQ(applyToScene(&scene, {{a->id, {0, -1}}}), 0);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(scene.selection, std::vector<Mesh *>{a});
}

// The plate's upright walls: its sides as one wall, the boss, and every hole with its size.
TEST_F(HoleFeaturesStep, VerticalWallsOfThePlate)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    const std::vector<MeasuredHole> holes = measuredHoles(faces, scene);
    const std::vector<WallFeature> walls = collectAllWalls(faces, &scene, WallCollectOptions{});
    std::vector<double> holeDiameters, wallDiameters;
    int sides = 0, bosses = 0;
    for (const WallFeature &w : walls) {
        if (w.kind == WallKind::HoleWall) {
            ASSERT_TRUE(w.hasDiameter);
            wallDiameters.push_back(w.diameter);
        } else if (w.kind == WallKind::CylinderWall) {
            ++bosses;
            EXPECT_TRUE(w.isClosed);
            EXPECT_NEAR(w.height, HolePlate::kBossHeight, 1e-3);
        } else {
            ++sides;
            EXPECT_EQ(w.faceIds.size(), 4u);
            EXPECT_NEAR(w.zMin, 0.0, 1e-3);
            EXPECT_NEAR(w.zMax, HolePlate::kThickness, 1e-3);
        }
    }
    for (const MeasuredHole &h : holes)
        holeDiameters.push_back(h.diameter);
    std::sort(holeDiameters.begin(), holeDiameters.end());
    std::sort(wallDiameters.begin(), wallDiameters.end());
    ASSERT_EQ(wallDiameters.size(), holeDiameters.size());
    for (std::size_t k = 0; k < holeDiameters.size(); ++k)
        EXPECT_NEAR(wallDiameters[k], holeDiameters[k], 1e-6);
    EXPECT_EQ(sides, 1);
    EXPECT_EQ(bosses, 1);

    // Only walls of the plate's full thickness, and holes from 5.5 up.
    WallCollectOptions tall;
    tall.filterHeight = true;
    tall.minHeight = HolePlate::kThickness - 0.01;
    tall.minHoleDiameter = 5.5;
    std::size_t tallHoles = 0;
    for (const WallFeature &w : collectAllWalls(faces, &scene, tall)) {
        EXPECT_GE(w.height, HolePlate::kThickness - 0.01);
        tallHoles += w.kind == WallKind::HoleWall ? 1 : 0;
    }
    EXPECT_EQ(tallHoles, static_cast<std::size_t>(HolePlate::kThroughHoles));
    // A face never taken splits nothing off: the sides lose one face.
    WallCollectOptions without;
    const std::int32_t side = [&] {
        for (const WallFeature &w : walls)
            if (w.kind == WallKind::PlanarWall)
                return w.faceIds.front();
        return -1;
    }();
    without.excludedFaces[faces->id] = {side};
    for (const WallFeature &w : collectAllWalls(faces, &scene, without))
        EXPECT_EQ(std::count(w.faceIds.begin(), w.faceIds.end(), side), 0);
}

// The tallest wall of the whole plate is a side (no hole diameter); of the holes alone, a
// through hole with its diameter.
TEST_F(HoleFeaturesStep, TallestWallOfASelection)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    const TallestWall whole = measureTallestObjectWall(&scene, {faces->parent->id, faces->id}, 3.2);
    ASSERT_TRUE(whole.found);
    EXPECT_NEAR(whole.height, HolePlate::kThickness, 1e-3);
    EXPECT_DOUBLE_EQ(whole.holeDiameter, 0.0);

    features::FaceIdSet holeFaces;
    for (const MeasuredHole &h : measuredHoles(faces, scene))
        holeFaces[faces->id].insert(holeFaces[faces->id].end(), h.wallFaces.begin(),
                                    h.wallFaces.end());
    const TallestWall holes = measureTallestWall(&scene, holeFaces, 3.2);
    ASSERT_TRUE(holes.found);
    EXPECT_NEAR(holes.height, HolePlate::kThickness, 1e-3);
    EXPECT_NEAR(holes.holeDiameter, HolePlate::kThroughDiameter, 1e-3);
    EXPECT_FALSE(measureTallestWall(&scene, {}, 3.2).found);
    faces->setVisible(false);
    EXPECT_FALSE(measureTallestObjectWall(&scene, {faces->id}, 3.2).found);
}

// The flat-bottomed hole is the plate's one pocket floor; horizontal faces by kind lose the
// part's bottom, which no tool reaches from above.
TEST_F(HoleFeaturesStep, PocketFloorsAndFacesByKind)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    std::vector<std::int32_t> all = faceIdsOf(faces);
    std::reverse(all.begin(), all.end());
    const std::vector<PocketFloor> floors = pocketFloors(faces, &scene, all, true);
    ASSERT_EQ(floors.size(), 1u);
    const PocketFloor &f = floors.front();
    EXPECT_TRUE(f.isHoleBottom);
    EXPECT_GT(f.holeGroup, 0);
    // The plan box is the triangles': a polygon's corners miss the circle's extremes a little.
    EXPECT_NEAR(f.width, HolePlate::kFlatDiameter, 0.01);
    EXPECT_LE(f.width, HolePlate::kFlatDiameter + 1e-4);
    EXPECT_NEAR(f.depth, HolePlate::kFlatDepth, 1e-3);
    EXPECT_NEAR(f.floorZ, HolePlate::kThickness - HolePlate::kFlatDepth, 1e-3);
    EXPECT_EQ(f.meshName, faces->id);

    const features::FaceIdSet kept = selectObjectFacesByKind(
        &scene, {faces->parent->id}, FaceKindFilter::HorizontalPlanes, true);
    const features::FaceIdSet every = selectObjectFacesByKind(
        &scene, {faces->parent->id}, FaceKindFilter::HorizontalPlanes, false);
    ASSERT_EQ(kept.count(faces->id), 1u);
    ASSERT_EQ(every.count(faces->id), 1u);
    // Top, boss top and the hole's floor; the bottom only without shading.
    EXPECT_EQ(kept.at(faces->id).size(), 3u);
    EXPECT_EQ(every.at(faces->id).size(), 4u);
    EXPECT_TRUE(
        std::binary_search(kept.at(faces->id).begin(), kept.at(faces->id).end(), f.firstFaceId));
    EXPECT_TRUE(
        selectObjectFacesByKind(&scene, {faces->id}, static_cast<FaceKindFilter>(7), true).empty());
}

// The collectors over named objects on the plate, named twice and through its root.
TEST_F(HoleFeaturesStep, CollectorsOverNamedObjects)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    const std::vector<std::string> names{faces->parent->id, faces->parent->id, "", faces->id};
    const std::vector<MeasuredHole> holes = measuredHoles(faces, scene);
    const std::map<int, OcctCylinder> cylinders = occtCylinders(platePath());

    const std::vector<SelectableHoleRecord> records = collectHoleGroupRecords(&scene, names, 0.0);
    ASSERT_EQ(records.size(), holes.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        const SelectableHoleRecord &r = records[k];
        EXPECT_EQ(r.meshName, faces->id);
        EXPECT_EQ(r.holeGroup, holes[k].holeGroup);
        EXPECT_NEAR(r.diameter, holes[k].diameter, 1e-9);
        EXPECT_NEAR(r.depth, holes[k].depth, 1e-3);
        ASSERT_TRUE(r.centerValid);
        const OcctHole walls = occtHoleOf(cylinders, holes[k]);
        ASSERT_GT(walls.walls, 0);
        EXPECT_NEAR(r.centerX, walls.point.x, 1e-3);
        EXPECT_NEAR(r.centerY, walls.point.y, 1e-3);
        EXPECT_EQ(r.bottomFaceIds.empty(), !r.hasFlatBottom);
    }

    features::FaceIdSet touched;
    for (const MeasuredHole &h : holes)
        touched[faces->id].push_back(h.wallFaces.front());
    std::vector<std::int32_t> expected;
    for (const MeasuredHole &h : holes)
        expected.insert(expected.end(), h.wallFaces.begin(), h.wallFaces.end());
    std::sort(expected.begin(), expected.end());
    const features::FaceIdSet expanded = expandToHoleGroups(&scene, touched, names);
    ASSERT_EQ(expanded.count(faces->id), 1u);
    EXPECT_EQ(expanded.at(faces->id), expected);

    // No hole is under 3.2; two are small enough for a top view pick.
    EXPECT_FALSE(hasOtherSmallHoles(&scene, names, {}));
    EXPECT_TRUE(anyTopViewSelectableHole(&scene, names));
    EXPECT_EQ(collectPocketFloors(&scene, names, true).size(), 1u);

    // The plate's outline finds its four sides.
    const std::vector<glm::dvec2> outline{{0, 0}, {60, 0}, {60, 40}, {0, 40}};
    const features::FaceIdSet sides =
        collectWallFacesNearContour(&scene, faces->parent->id, outline, 0.5);
    ASSERT_EQ(sides.count(faces->id), 1u);
    EXPECT_EQ(sides.at(faces->id).size(), 4u);
    EXPECT_TRUE(
        collectWallFacesNearContour(&scene, faces->parent->id, {{0, 0}, {60, 0}}, 0.5).empty());

    // The face-list filters: the 8 mm floor goes below a 9 mm limit only.
    std::vector<std::int32_t> all = faceIdsOf(faces);
    std::vector<std::int32_t> ids = all;
    removeNarrowFloorFaces(faces, &scene, ids, 0.01, 0.001);
    EXPECT_EQ(ids, all);
    removeSmallHoleBottoms(faces, &scene, ids, 3.2);
    EXPECT_EQ(ids, all);
    removeNarrowFloorFaces(faces, &scene, ids, 9.0, 0.001);
    EXPECT_EQ(ids.size(), all.size() - 1);
    const std::int32_t floor = collectPocketFloors(&scene, names, true).at(0).firstFaceId;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), floor), 0);
    // Below 9 mm the floor goes, and so does the underside, where the 6 mm holes start.
    ids = all;
    removeSmallHoleBottoms(faces, &scene, ids, 9.0);
    EXPECT_EQ(ids.size(), all.size() - 2);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), floor), 0);
}

// Thread wall choices on two imports: the boss, all hole walls alike, a plain face taken alone
// only when the chooser allows it, and an extending click taking the matched holes out again.
TEST_F(HoleFeaturesStep, ThreadWallAndHoleChoicesAcrossModels)
{
    const std::string path = platePath();
    Mesh *a = import(path);
    Mesh *b = import(path);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SceneFeatureRecognition recognition([this] { return &scene; });
    features::FeatureCache &state = scene.featureCache;
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(a, &scene);
    const auto boss = std::find_if(walls.begin(), walls.end(),
                                   [](const ThreadWallGroup &w) { return !w.fromHole; });
    ASSERT_NE(boss, walls.end());
    auto selected = [](const Mesh *m) {
        return std::vector<std::int32_t>(m->selectedFaces.begin(), m->selectedFaces.end());
    };

    // Nothing matched: the picked wall alone.
    ASSERT_TRUE(state.resetForThreadWalls(true, false, false, false, false));
    std::vector<Mesh *> affected;
    a->pickedFace = boss->faces.front();
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(selected(a), boss->faces);
    EXPECT_EQ(affected, std::vector<Mesh *>{a});

    // All similar from a hole wall: every hole wall of both models, no boss.
    state.setMatchSwitches(false, false, true);
    std::vector<std::int32_t> holeWalls;
    for (const ThreadWallGroup &w : walls)
        if (w.fromHole)
            holeWalls.insert(holeWalls.end(), w.faces.begin(), w.faces.end());
    std::sort(holeWalls.begin(), holeWalls.end());
    affected.clear();
    a->pickedFace = holeWalls.front();
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(selected(a), holeWalls);
    EXPECT_EQ(selected(b), holeWalls);
    EXPECT_EQ(affected, (std::vector<Mesh *>{a, b}));
    for (Mesh *m : {a, b})
        EXPECT_TRUE(std::count(m->selectedFaces.begin(), m->selectedFaces.end(), m->pickedFace));

    // A face of no wall: refused and dropped, unless plain faces are allowed.
    const std::int32_t plain = [&] {
        for (const FaceRecord &r : a->ucsFaceRecords)
            if (r.surfaceKind == SurfaceKind::Plane)
                return r.faceId;
        return -1;
    }();
    affected = {a, b};
    a->pickedFace = plain;
    EXPECT_FALSE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(std::count(a->selectedFaces.begin(), a->selectedFaces.end(), plain), 0);
    ASSERT_TRUE(state.resetForThreadWalls(true, false, false, true, true));
    affected.clear();
    a->pickedFace = plain;
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    EXPECT_EQ(selected(a), std::vector<std::int32_t>{plain});
    EXPECT_TRUE(b->selectedFaces.empty());
    EXPECT_EQ(affected, std::vector<Mesh *>{a});

    // Holes of one size on both models, then an extending click on one takes them all out.
    state.resetForHoles(true, true, true, false, false);
    const std::vector<MeasuredHole> holes = measuredHoles(a, scene);
    const auto through = std::find_if(holes.begin(), holes.end(), [](const MeasuredHole &h) {
        return std::fabs(h.diameter - HolePlate::kThroughDiameter) < 1e-3;
    });
    ASSERT_NE(through, holes.end());
    affected.clear();
    a->pickedFace = through->wallFaces.front();
    ASSERT_TRUE(recognition.selectPickedFeature(a, affected));
    ASSERT_EQ(a->selectedFaces.size(), static_cast<std::size_t>(HolePlate::kThroughHoles));
    ASSERT_EQ(b->selectedFaces.size(), static_cast<std::size_t>(HolePlate::kThroughHoles));
    EXPECT_EQ(countSelectedFeatures(&scene, ChooserCountKind::HoleFeatureCount, affected, {}, 0, 0),
              2 * HolePlate::kThroughHoles);
    a->pickedFace = through->wallFaces.front();
    ASSERT_TRUE(recognition.removePickedFeature(a, affected));
    EXPECT_TRUE(a->selectedFaces.empty());
    EXPECT_TRUE(b->selectedFaces.empty());
    EXPECT_EQ(a->pickedFace, -1);
    EXPECT_TRUE(affected.empty());
}

// Each visitor handles a mesh once however often the walk meets it, and the model meshes it
// examines are the visible ones: the root holding the model is passed over.
TEST_F(HoleFeaturesStep, BatchVisitorsHandleEachMeshOnce)
{
    Mesh *faces = import(platePath());
    ASSERT_NE(faces, nullptr);
    Mesh *root = faces->parent;
    const std::vector<MeasuredHole> holes = measuredHoles(faces, scene);
    ASSERT_FALSE(holes.empty());
    auto twice = [&](const std::function<void(Mesh *)> &visit) {
        root->traverse(visit);
        root->traverse(visit);
        visit(faces);
    };

    batchvisit::HandledMeshes handled;
    std::vector<PocketFloor> floors;
    twice(batchvisit::PocketFloorVisitor{&scene, handled, true, floors});
    EXPECT_EQ(floors.size(), 1u);

    handled.clear();
    std::vector<SelectableHoleRecord> records;
    twice(batchvisit::HoleRecordVisitor{&scene, handled, 0.1, records});
    EXPECT_EQ(records.size(), holes.size());

    handled.clear();
    WallCollectOptions options;
    std::vector<SceneWallFeature> walls;
    twice(batchvisit::WallVisitor{&scene, handled, options, walls});
    EXPECT_EQ(walls.size(), collectAllWalls(faces, &scene, options).size());
    EXPECT_FALSE(walls.empty());

    handled.clear();
    std::vector<Mesh *> meshes;
    twice(batchvisit::VisibleMeshVisitor{&scene, handled, meshes});
    EXPECT_EQ(meshes, std::vector<Mesh *>{faces});

    handled.clear();
    bool found = false;
    std::uint64_t examined = 0;
    twice(batchvisit::TopViewHoleVisitor{&scene, found, handled, examined});
    EXPECT_TRUE(found);
    EXPECT_EQ(examined, 1u);

    // A hidden model takes no part.
    faces->visible = false;
    handled.clear();
    meshes.clear();
    twice(batchvisit::VisibleMeshVisitor{&scene, handled, meshes});
    EXPECT_TRUE(meshes.empty());
    faces->visible = true;
}

// The size limits of the two hole questions over named objects, on plates with one through
// hole each: a small hole is under 3.2 with a 0.01 margin and not yet known by its key; a
// top-view pick takes holes up to 6.75 wide. (3.19 itself sits on the margin: the records
// hold it as 3.1899999.)
TEST_F(HoleFeaturesStep, SmallAndTopViewHoleLimits)
{
    struct Row
    {
        double diameter;
        bool small;
        bool topView;
    };
    const std::vector<Row> rows{
        {3.0, true, true},   {3.18, true, true},   {3.195, false, true},
        {6.75, false, true}, {6.76, false, false},
    };
    for (const Row &row : rows) {
        QTemporaryDir own;
        Mesh *faces = import(writePlate(own, {{row.diameter, 0}}));
        ASSERT_NE(faces, nullptr) << row.diameter;
        const std::vector<std::string> names{faces->parent->id};
        EXPECT_EQ(hasOtherSmallHoles(&scene, names, {}), row.small) << row.diameter;
        EXPECT_EQ(anyTopViewSelectableHole(&scene, names), row.topView) << row.diameter;
        const std::vector<MeasuredHole> holes = measuredHoles(faces, scene);
        ASSERT_EQ(holes.size(), 1u) << row.diameter;
        // A hole already known by its key is no other small hole.
        EXPECT_FALSE(hasOtherSmallHoles(&scene, names, {{faces->id, holes.front().holeGroup}}))
            << row.diameter;
        faces->parent->visible = false;
    }
}

// Pocket floors of a plate with a pocket, two slots either side of 6 mm and two flat-bottomed
// holes either side of 3.2 mm, and what the face-list filters and the faces-by-kind query
// take away from its faces.
TEST_F(HoleFeaturesStep, PocketFloorWidthsAndSmallHoleBottoms)
{
    using P = PocketPlate;
    const std::string path = dir.filePath("pockets.step").toStdString();
    ASSERT_TRUE(writePocketPlateStep(path));
    Mesh *faces = import(path);
    ASSERT_NE(faces, nullptr);
    std::vector<std::int32_t> all = faceIdsOf(faces);
    std::reverse(all.begin(), all.end());

    const std::vector<PocketFloor> floors = pocketFloors(faces, &scene, all, true);
    ASSERT_EQ(floors.size(), 5u);
    for (std::size_t k = 1; k < floors.size(); ++k)
        EXPECT_LT(floors[k - 1].firstFaceId, floors[k].firstFaceId);
    struct Row
    {
        const char *what;
        double minX, width, depth;
        bool holeBottom;
    };
    // Round floors' boxes come from their triangles, a little inside the circle.
    const std::vector<Row> rows{
        {"pocket", 5.0, 10.0, P::kPocketDepth, false},
        {"narrow slot", 35.0, P::kNarrowSlot, P::kSlotDepth, false},
        {"wide slot", 50.0, P::kWideSlot, P::kSlotDepth, false},
        {"small hole", 70.0 - P::kSmallHole / 2, P::kSmallHole, P::kHoleDepth, true},
        {"large hole", 85.0 - P::kLargeHole / 2, P::kLargeHole, P::kHoleDepth, true},
    };
    std::map<std::string, const PocketFloor *> byName;
    for (const Row &row : rows) {
        const auto f = std::find_if(floors.begin(), floors.end(), [&](const PocketFloor &g) {
            return std::fabs(g.minX - row.minX) < 0.01;
        });
        ASSERT_NE(f, floors.end()) << row.what;
        byName[row.what] = &*f;
        EXPECT_NEAR(f->width, row.width, row.holeBottom ? 0.01 : 1e-4) << row.what;
        EXPECT_NEAR(f->depth, row.depth, 1e-4) << row.what;
        EXPECT_NEAR(f->floorZ, P::kThickness - row.depth, 1e-4) << row.what;
        EXPECT_EQ(f->isHoleBottom, row.holeBottom) << row.what;
        EXPECT_EQ(f->holeGroup > 0, row.holeBottom) << row.what;
        if (!row.holeBottom) {
            EXPECT_EQ(f->wallFaceIds.size(), 4u) << row.what;
        }
    }

    // The faces that stay of every floor, by name, after a filter.
    auto kept = [&](const std::vector<std::int32_t> &ids) {
        std::vector<std::string> names;
        for (const auto &[name, f] : byName)
            if (std::find(ids.begin(), ids.end(), f->firstFaceId) != ids.end())
                names.push_back(name);
        return names;
    };
    using Names = std::vector<std::string>;
    const Names every{"large hole", "narrow slot", "pocket", "small hole", "wide slot"};
    struct Narrow
    {
        double minWidth, allowance;
        Names left;
    };
    for (const Narrow &n : std::vector<Narrow>{
             {6.0, 0.001, {"pocket", "wide slot"}},
             {0.01, 0.001, every},
             {3.5, 0.0, {"large hole", "narrow slot", "pocket", "wide slot"}},
             {6.0, NAN, {"pocket", "wide slot"}},
         }) {
        std::vector<std::int32_t> ids = all;
        removeNarrowFloorFaces(faces, &scene, ids, n.minWidth, n.allowance);
        EXPECT_EQ(kept(ids), n.left) << n.minWidth;
        EXPECT_EQ(all.size() - ids.size(), every.size() - n.left.size()) << n.minWidth;
    }
    std::vector<std::int32_t> ids = all;
    removeSmallHoleBottoms(faces, &scene, ids, 3.2);
    EXPECT_EQ(ids.size(), all.size() - 1);
    EXPECT_EQ(kept(ids), (Names{"large hole", "narrow slot", "pocket", "wide slot"}));

    // Horizontal planes: the small hole's floor never; the underside only without shading,
    // and with shading asked for but switched off in the settings.
    const std::vector<std::string> object{faces->parent->id};
    auto horizontal = [&](bool shading) {
        const features::FaceIdSet found =
            selectObjectFacesByKind(&scene, object, FaceKindFilter::HorizontalPlanes, shading);
        return found.count(faces->id) ? found.at(faces->id) : std::vector<std::int32_t>{};
    };
    const std::vector<std::int32_t> unshaded = horizontal(false);
    EXPECT_EQ(kept(unshaded), (Names{"large hole", "narrow slot", "pocket", "wide slot"}));
    // Top, underside and four kept floors.
    EXPECT_EQ(unshaded.size(), 6u);
    EXPECT_EQ(horizontal(true).size(), 5u);
    features::FaceMatchSettings &settings = scene.featureCache.settings;
    settings.useTopShading = false;
    EXPECT_EQ(horizontal(true), unshaded);
    settings.useTopShading = true;
}

// The shells of installed parts are OpenCASCADE's shells of the same file, and a part of one
// body is no multi-shell object.
TEST_F(HoleFeaturesStep, InstalledPartShellsMatchOpenCascade)
{
    for (const char *name : {"screw.step", "linkrods.step"}) {
        const std::string path = std::string("/usr/share/opencascade/data/step/") + name;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " is not installed (package occt-misc)";
        STEPControl_Reader reader;
        ASSERT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone) << name;
        reader.TransferRoots();
        TopTools_IndexedMapOfShape shells;
        TopExp::MapShapes(reader.OneShape(), TopAbs_SHELL, shells);
        ASSERT_GT(shells.Extent(), 0) << name;

        Mesh *faces = import(path);
        ASSERT_NE(faces, nullptr) << name;
        const FeatureSummary summary = buildFeatureSummary(&scene, {faces->parent->id});
        ASSERT_TRUE(summary.valid) << name;
        EXPECT_EQ(summary.shellCount, shells.Extent()) << name;
        EXPECT_EQ(summary.hasMultiShell, shells.Extent() > 1) << name;
        ASSERT_EQ(summary.objects.size(), 1u) << name;
        std::size_t faceCount = 0;
        for (const SummaryShell &s : summary.objects[0].shells) {
            EXPECT_EQ(s.meshName, faces->id) << name;
            EXPECT_EQ(s.firstFaceId, s.faceIds.front()) << name;
            faceCount += s.faceIds.size();
        }
        EXPECT_EQ(faceCount, faces->ucsFaceRecords.size()) << name;
    }
}

// Two bodies in one model are two shells of one object; with the plate beside them the
// summary counts three.
TEST_F(HoleFeaturesStep, TwoBodiesOfOneModelAreTwoShells)
{
    const std::string path = dir.filePath("blocks.step").toStdString();
    ASSERT_TRUE(writeTwoBlocksStep(path));
    Mesh *blocks = import(path);
    Mesh *plate = import(platePath());
    ASSERT_NE(blocks, nullptr);
    ASSERT_NE(plate, nullptr);

    const FeatureSummary one = buildFeatureSummary(&scene, {blocks->parent->id});
    ASSERT_TRUE(one.valid);
    EXPECT_TRUE(one.hasMultiShell);
    EXPECT_EQ(one.shellCount, 2);
    ASSERT_EQ(one.objects.size(), 1u);
    ASSERT_EQ(one.objects[0].shells.size(), 2u);
    for (const SummaryShell &s : one.objects[0].shells)
        EXPECT_EQ(s.faceIds.size(), 6u);
    EXPECT_EQ(one.objects[0].shells[0].firstFaceId, 1);

    const FeatureSummary both =
        buildFeatureSummary(&scene, {plate->parent->id, blocks->parent->id, plate->parent->id});
    ASSERT_TRUE(both.valid);
    EXPECT_TRUE(both.hasMultiShell);
    EXPECT_EQ(both.shellCount, 3);
    ASSERT_EQ(both.objects.size(), 2u);
    EXPECT_EQ(both.objects[0].objectName, plate->parent->id);
}

// A scaled model's holes are as wide as they are in the scene: doubled, the 3 mm hole's floor
// is no small hole bottom any more; halved, the 4 mm one's is.
TEST_F(HoleFeaturesStep, SmallHoleBottomsOfAScaledModel)
{
    const std::string path = dir.filePath("pockets.step").toStdString();
    ASSERT_TRUE(writePocketPlateStep(path));
    Mesh *faces = import(path);
    ASSERT_NE(faces, nullptr);
    auto bottomsLeft = [&](float scale) {
        faces->parent->setScale(glm::vec3(scale), false);
        faces->parent->updateMatrixWorld();
        faces->updateMatrixWorld();
        const std::vector<std::int32_t> all = faceIdsOf(faces);
        std::vector<std::int32_t> ids = all;
        removeSmallHoleBottoms(faces, &scene, ids, 3.2);
        return all.size() - ids.size();
    };
    // The floors removed, and whether the small hole's floor is among them.
    struct Row
    {
        float scale;
        std::size_t removed;
    };
    for (const Row &row : std::vector<Row>{{1.0f, 1}, {2.0f, 0}, {0.5f, 2}})
        EXPECT_EQ(bottomsLeft(row.scale), row.removed) << row.scale;
}

namespace {

// The vertical cylinders of a STEP file as OpenCASCADE gives them, grouped by axis line and
// radius (within 0.1): a hole's walls, or an outward wall's, share both. Inward when the face
// turns its normal toward the axis.
struct OcctWalls
{
    std::vector<std::vector<std::int32_t>> holes;   // inward groups, face ids ascending
    std::vector<std::vector<std::int32_t>> outward; // outward groups
};

OcctWalls occtVerticalWalls(const std::string &path)
{
    OcctWalls walls;
    struct Group
    {
        bool inward;
        double radius;
        gp_Ax1 axis;
        std::vector<std::int32_t> faces;
    };
    std::vector<Group> groups;
    forEachStepCylinder(path, [&](int k, const TopoDS_Face &face, const gp_Cylinder &c) {
        if (std::fabs(c.Axis().Direction().Z()) < 0.99985) // within 1 degree of the tool axis
            return;
        // A cylinder's own normal points away from its axis; a reversed face, or a frame of the
        // other hand, turns it round.
        const bool inward = (face.Orientation() == TopAbs_REVERSED) == c.Position().Direct();
        bool placed = false;
        for (Group &g : groups)
            if (g.inward == inward && std::fabs(g.radius - c.Radius()) <= 0.1 &&
                gp_Lin(g.axis).Distance(c.Location()) <= 0.1) {
                g.faces.push_back(k);
                placed = true;
                break;
            }
        if (!placed)
            groups.push_back({inward, c.Radius(), c.Axis(), {k}});
    });
    for (Group &g : groups)
        (g.inward ? walls.holes : walls.outward).push_back(g.faces);
    return walls;
}

features::FaceIdSet choiceOf(const Mesh *mesh, const std::vector<std::vector<std::int32_t>> &groups)
{
    features::FaceIdSet set;
    for (const auto &g : groups)
        set[mesh->id].insert(set[mesh->id].end(), g.begin(), g.end());
    return set;
}

} // namespace

// Holes and thread walls of real parts against OpenCASCADE's vertical cylinders: choosing
// every inward one counts one object per hole for drilling and thread milling, choosing every
// outward one counts one per shaft or boss, and the faces count as faces.
TEST_F(HoleFeaturesStep, RealPartsCountTheirHolesAndWallsPerKind)
{
    struct Part
    {
        std::string path;
        const char *package;
        std::size_t minimumHoles;
        std::size_t minimumOutward;
    };
    const Part parts[] = {
        {"/usr/share/opencascade/data/step/linkrods.step", "occt-misc", 1, 0},
        {"/usr/share/opencascade/data/step/screw.step", "occt-misc", 0, 1},
        // An insert whose small cylinders are all blends: no wall to thread.
        {"/usr/share/freecad/Mod/Idf/Idflibs/TCMT1107_4.stp", "freecad-common", 0, 0},
        {fenrik::test::testDataPath(QStringLiteral("render/stacked_hole_plate.step")).toStdString(),
         "", 4, 0},
    };
    for (const Part &part : parts) {
        SCOPED_TRACE(part.path);
        if (!std::filesystem::exists(part.path)) {
            RecordProperty(part.path, std::string("skipped: install ") + part.package);
            continue;
        }
        Mesh *faces = import(part.path);
        ASSERT_NE(faces, nullptr);
        const OcctWalls occt = occtVerticalWalls(part.path);
        EXPECT_GE(occt.holes.size(), part.minimumHoles);
        EXPECT_GE(occt.outward.size(), part.minimumOutward);
        // The walls to thread are exactly those groups, holes from the hole groups.
        std::set<std::pair<bool, std::vector<std::int32_t>>> found, expected;
        for (const ThreadWallGroup &w : buildThreadWallGroups(faces, &scene))
            found.insert({w.fromHole, w.faces});
        for (const auto &g : occt.holes)
            expected.insert({true, g});
        for (const auto &g : occt.outward)
            expected.insert({false, g});
        EXPECT_EQ(found, expected);

        const features::FaceIdSet holes = choiceOf(faces, occt.holes);
        const features::FaceIdSet outward = choiceOf(faces, occt.outward);
        std::size_t holeFaces = 0;
        for (const auto &g : occt.holes)
            holeFaces += g.size();
        struct Row
        {
            const char *what;
            ChooserCountKind kind;
            const features::FaceIdSet &set;
            std::size_t expected;
        };
        const Row rows[] = {
            {"hole faces", ChooserCountKind::FaceCount, holes, holeFaces},
            {"holes to drill", ChooserCountKind::HoleFeatureCount, holes, occt.holes.size()},
            {"holes to thread", ChooserCountKind::ThreadFeatureCount, holes, occt.holes.size()},
            {"shafts to thread", ChooserCountKind::ThreadFeatureCount, outward,
             occt.outward.size()},
        };
        for (const Row &row : rows) {
            if (row.set.empty())
                continue;
            EXPECT_EQ(countSelectedFeatures(&scene, row.kind, {}, row.set, 0, 0),
                      static_cast<std::int32_t>(row.expected))
                << row.what;
        }
        // The thread objects of every wall chosen: one whole thread wall per hole and shaft to
        // mill.
        faces->selectedFaces.clear();
        for (const auto *groups : {&occt.holes, &occt.outward})
            for (const auto &g : *groups)
                faces->selectedFaces.insert(faces->selectedFaces.end(), g.begin(), g.end());
        if (faces->selectedFaces.empty())
            continue;
        // The thread job's features: one per whole wall, an outward wall with its axis.
        const std::vector<cam::SolidHoleFeature> threads =
            cam::threadFeaturesOf(slicer::drill3DModelsOf(&scene, {faces}));
        std::set<std::pair<bool, std::vector<std::int32_t>>> made;
        for (const cam::SolidHoleFeature &f : threads)
            made.insert({!f.axisValid, f.faceIds});
        EXPECT_EQ(threads.size(), expected.size());
        EXPECT_EQ(made, expected);
    }
}

