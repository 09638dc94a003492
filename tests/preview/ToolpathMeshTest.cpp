// The preview mesh of a toolpath value: colours from the move kinds, the mesh form the export
// and the scene file look for, and the value kept for the export.
#include <preview/ToolpathMesh.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <toolpath/laser/LaserPathGenerator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using toolpath::MoveKind;
using toolpath::Toolpath;

// The tests compare these with ==, without a tolerance, so the default colours have to be exactly
// these values.
const glm::vec3 kBlue(0, 0, 1), kRed(1, 0, 0);

class ToolpathMesh : public testing::Test
{
protected:
    // The count covers the whole process, so it is read before each test and only the difference
    // counts. The scenes and unique_ptrs are locals of the test bodies and are destroyed before
    // TearDown compares.
    void SetUp() override { meshesBefore = Mesh::liveCount(); }
    void TearDown() override { EXPECT_EQ(Mesh::liveCount(), meshesBefore) << "meshes leaked"; }

    int meshesBefore = 0;
};

// Five points, each of a different kind, so a colour list shows which kind it came from. Each call
// makes a new value: two results are equal in content but differ in address, which the placing
// test needs to tell one result's passes from another's.
std::shared_ptr<const Toolpath> pocketPass()
{
    auto t = std::make_shared<Toolpath>();
    t->append({0, 0, 5}, MoveKind::Rapid);
    t->append({0, 0, -1}, MoveKind::Plunge);
    t->append({10, 0, -1}, MoveKind::Cut);
    t->append({10, 0, 5}, MoveKind::Retract);
    t->append({20, 0, 0}, MoveKind::LaserOff);
    // One entry per point. The two arrays mark different points, 3 here and 1 in negativeRadius,
    // so a geometry that swapped them would not pass.
    t->retractBefore = {0, 0, 0, 1, 0};
    t->negativeRadius = {0, 1, 0, 0, 0};
    t->rotationAngle = 30.0;
    return t;
}

TEST_F(ToolpathMesh, ColoursCutsBlueAndEverythingElseRed)
{
    const std::pair<MoveKind, glm::vec3> cases[] = {{MoveKind::Cut, kBlue},
                                                    {MoveKind::Plunge, kBlue},
                                                    {MoveKind::Rapid, kRed},
                                                    {MoveKind::Retract, kRed},
                                                    {MoveKind::LaserOff, kRed}};
    for (const auto &[kind, colour] : cases)
        EXPECT_EQ(preview::toolpathColour(kind), colour) << int(kind);
    // The first colour is for cuts, the second for travel: Plunge gives 0.5 and Rapid 0.8, so a
    // palette passed in replaces the default blue and red.
    const preview::ToolpathColours grey{glm::vec3(0.5f), glm::vec3(0.8f)};
    EXPECT_EQ(preview::toolpathColour(MoveKind::Plunge, grey), glm::vec3(0.5f));
    EXPECT_EQ(preview::toolpathColour(MoveKind::Rapid, grey), glm::vec3(0.8f));
}

TEST_F(ToolpathMesh, GeometryKeepsThePointsTheirColoursAndTheValue)
{
    const std::shared_ptr<const Toolpath> path = pocketPass();
    const std::unique_ptr<GCodeGeometry> g = preview::makeToolpathGeometry(path);
    // The points go over one to one: five in, five out, with nothing paired up or repeated.
    EXPECT_EQ(g->position.values, path->positions);
    EXPECT_EQ(g->color.values, (std::vector<glm::vec3>{kRed, kBlue, kBlue, kRed, kRed}));
    EXPECT_EQ(g->drawMode, kDrawLines);
    // These tags come from retractBefore only while the value has no aAngles; the rotary test
    // covers the other source.
    EXPECT_EQ(g->vertexTags, path->retractBefore);
    EXPECT_EQ(g->secondTags, path->negativeRadius);
    EXPECT_EQ(g->angleDegrees, 30.0);
    // Comparing shared_ptrs compares addresses, so an equal copy of the path would fail here.
    EXPECT_EQ(g->sourceToolpath, path) << "the value is shared, not copied";

    // A clone shares the same value, so the export of a copied preview writes the same path.
    const std::unique_ptr<Geometry> copy(g->clone());
    // The cast to a reference throws std::bad_cast if clone() returned a plain Geometry, so a lost
    // type fails the test instead of giving a null pointer.
    EXPECT_EQ(dynamic_cast<const GCodeGeometry &>(*copy).sourceToolpath, path);
}

TEST_F(ToolpathMesh, RotaryAnglesGoIntoTheVertexTags)
{
    // A copy that can be changed. It still has the retractBefore of pocketPass, so the check shows
    // that the angles take precedence over it.
    auto t = std::make_shared<Toolpath>(*pocketPass());
    t->aAngles = {0, 90000, 180000, 270000, 360000};
    const std::unique_ptr<GCodeGeometry> g = preview::makeToolpathGeometry(t);
    EXPECT_EQ(g->vertexTags, t->aAngles);
}

TEST_F(ToolpathMesh, PointsWithoutAKindAreDrawnAsTravel)
{
    auto t = std::make_shared<Toolpath>(*pocketPass());
    // Five positions with two kinds. Points 0 and 1 keep red and blue from Rapid and Plunge; the
    // other three turn red, even point 2, which was a Cut.
    t->kinds.resize(2);
    const std::unique_ptr<GCodeGeometry> g = preview::makeToolpathGeometry(t);
    EXPECT_EQ(g->color.values, (std::vector<glm::vec3>{kRed, kBlue, kRed, kRed, kRed}));
    EXPECT_THROW(preview::makeToolpathGeometry(nullptr), std::invalid_argument);
}

TEST_F(ToolpathMesh, MeshIsAToolpathPolylineWithItsOwnMaterial)
{
    const std::shared_ptr<const Toolpath> path = pocketPass();
    const std::unique_ptr<Mesh> mesh = preview::makeToolpathMesh(path);
    EXPECT_EQ(mesh->name, "gcode_polyline");
    EXPECT_EQ(mesh->kind, 4);
    // Previews share one name, so a single one is looked up by its id, as the placing test does
    // with findMeshRecursive.
    EXPECT_NE(mesh->id, mesh->name);
    const auto *geometry = dynamic_cast<const GCodeGeometry *>(mesh->geometry);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->sourceToolpath, path);
    const auto *material = dynamic_cast<const GCodeMaterial *>(mesh->material);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->name, "GCodeMaterial");
    EXPECT_TRUE(material->useVertexColor);
}

TEST_F(ToolpathMesh, LaserVectorPreviewShowsBurningBlueAndTravelRed)
{
    using toolpath::LaserPathGenerator;
    using toolpath::PathVertex;
    auto vertex = [](double x, bool burn) {
        return PathVertex{x, 0, 0, burn ? toolpath::kBurnVertex : toolpath::kTravelVertex};
    };
    const std::vector<PathVertex> path{vertex(0, false), vertex(1, false), vertex(2, false),
                                       vertex(3, true),  vertex(4, true),  vertex(9, false)};
    LaserPathGenerator generator;
    auto value = std::make_shared<Toolpath>();
    // The value is filled through the reference, so the test stops here if nothing was built.
    ASSERT_TRUE(generator.buildPathPreview(path, LaserPathGenerator::vectorParams({}), *value));
    const std::unique_ptr<GCodeGeometry> g = preview::makeToolpathGeometry(value);
    const glm::vec3 blue(0, 0, 1), red(1, 0, 0);
    using V = glm::vec3;
    // Six vertices make five segments, ten points. Two segments are blue and three red, and the
    // blue ones stand first although the path opens with travel.
    EXPECT_EQ(g->color.values,
              (std::vector<V>{blue, blue, blue, blue, red, red, red, red, red, red}));
}

// The meshes made on a job are hung into the scene as they are, in the result's order among its
// drill markers; meshes made for another result (another value, or one too few) are not taken
// and the result's own are made instead.
TEST_F(ToolpathMesh, PlacingTakesTheGeometriesPreparedForThatResultOnly)
{
    // Placed order is path, marker, path, then the path of layer 1. Indices 0, 2 and 3 are
    // therefore toolpaths and match the prepared meshes 0, 1 and 2.
    cam::OperationResult made;
    made.passes[0] = {pocketPass(), pocketPass()};
    made.passes[1] = {pocketPass()};
    made.drillMarks.push_back({glm::vec3(1, 2, 0), 1.5f, 1});
    const auto placedGeometries = [](Scene &scene, const std::vector<preview::PlacedPreview> &at) {
        std::vector<const Geometry *> out;
        for (const preview::PlacedPreview &p : at) {
            Mesh *mesh = scene.findMeshRecursive(p.id);
            // An ASSERT cannot be used in a lambda that returns a value. A missing mesh adds a
            // null instead, so the list keeps the same indices as the placed previews.
            EXPECT_NE(mesh, nullptr);
            out.push_back(mesh ? mesh->geometry : nullptr);
        }
        return out;
    };
    {
        Scene scene;
        preview::PreparedPreviews prepared = preview::prepareOperationPreviews(made);
        ASSERT_EQ(prepared.meshes.size(), 3u);
        const std::vector<const Geometry *> made3{prepared.meshes[0]->geometry,
                                                  prepared.meshes[1]->geometry,
                                                  prepared.meshes[2]->geometry};
        const std::vector<preview::PlacedPreview> placed =
            preview::placeOperationPreviews(scene, made, &prepared);
        ASSERT_EQ(placed.size(), 4u);
        EXPECT_EQ(placed[1].path, nullptr) << "the marker before the second toolpath";
        const std::vector<const Geometry *> shown = placedGeometries(scene, placed);
        EXPECT_EQ(shown[0], made3[0]);
        EXPECT_EQ(shown[2], made3[1]);
        EXPECT_EQ(shown[3], made3[2]);
        EXPECT_EQ(placed[3].layer, 1);
    }
    // The copy shares the values of pass 0 with made; only pass 1 gets a new value, equal in
    // content. One differing address must be enough to reject all the prepared meshes.
    cam::OperationResult other = made;
    other.passes[1] = {pocketPass()};
    for (bool shortOne : {false, true}) {
        SCOPED_TRACE(shortOne);
        Scene scene;
        preview::PreparedPreviews prepared = preview::prepareOperationPreviews(other);
        // The short set is made from the right result and lacks only its last mesh, so the count
        // alone must rule it out.
        if (shortOne) {
            prepared = preview::prepareOperationPreviews(made);
            prepared.meshes.pop_back();
        }
        std::vector<const Geometry *> foreign;
        for (const auto &m : prepared.meshes)
            foreign.push_back(m->geometry);
        const std::vector<preview::PlacedPreview> placed =
            preview::placeOperationPreviews(scene, made, &prepared);
        ASSERT_EQ(placed.size(), 4u);
        const std::vector<const Geometry *> shown = placedGeometries(scene, placed);
        // Index 1 is the drill marker, which has no toolpath.
        for (std::size_t i : {0u, 2u, 3u}) {
            EXPECT_EQ(std::count(foreign.begin(), foreign.end(), shown[i]), 0) << i;
            const auto *g = dynamic_cast<const GCodeGeometry *>(shown[i]);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->sourceToolpath, placed[i].path);
        }
        // Pass 1 of other holds equal points, so only the address proves that the value shown is
        // made's own.
        EXPECT_EQ(dynamic_cast<const GCodeGeometry *>(shown[3])->sourceToolpath,
                  made.passes.at(1).front());
    }
}

} // namespace
