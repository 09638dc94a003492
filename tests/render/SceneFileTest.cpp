// The scene file: what a save and a load keep, and what a damaged file does
// to the scene (nothing). No GL context: textures travel as pictures.

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/primitives/internal/StepBoundaryMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/internal/SceneFileFormat.h>

#include <platform/Job.h>

#include <support/CaseName.h>
#include <support/TestData.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Gives back an empty string when the file can't be opened, so a caller can't tell a missing file
// from an empty one. The size is passed along with the pointer, which keeps zero bytes inside the
// binary data from ending the string early.
std::string readFile(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// Replaces the file's whole content. The ASSERT needs a function returning void, and on failure it
// leaves only this helper: the calling test is marked failed but runs on. The file is closed when
// `file` goes out of scope, so the bytes are written out before the caller opens the path again.
void writeFile(const std::string &path, const std::string &bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Returns a raw pointer that the caller has to hand over; fillScene gives one model to the axis
// node and another to the layer. The values are picked to differ from plain ones such as identity,
// zero or an empty list, so that a field lost by a save or a load shows up in expectSameTree.
Mesh *faceModel()
{
    // A STEP model as the importer leaves it: a kind-1024 root named after
    // its file with a face-id "Faces" mesh and an "Edges" line mesh.
    auto *root = new Mesh("/nowhere/bracket.step", nullptr, MeshKind::FaceSelectable);
    root->pickChildren = true;
    root->originPoint = 5;
    // The offset matters to the face test, which expects the triangles' world copies to have moved
    // with the root and so needs a placement other than identity.
    root->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(10, -4, 2.5f)), false);

    auto *faces = new Mesh("Faces", nullptr, MeshKind::FaceSelectable);
    auto *g = new Geometry();
    // Two separate triangles, one at z = 0 and one at z = 1. The last corner, (1, 1, 1), is the
    // point the face test follows into world space as corner c of the second triangle.
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    g->normal.setData({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    g->uv.setData({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 0}, {1, 1}});
    g->indices.setData({0, 1, 2, 3, 4, 5});
    // Ids are stored per vertex, not per triangle: six entries for six positions. Vertices 0 to 2
    // belong to face 1 and 3 to 5 to face 2, which is why two face records are expected after a
    // load.
    g->face_id.setData({1, 1, 1, 2, 2, 2});
    g->face_id.enabled = true;
    faces->material = new MatcapMaterial();
    // The display colour and the base colour differ on purpose. Making a node current resets the
    // look of its subtree, and only with two distinct colours can a test see whether that
    // happened.
    faces->material->color = glm::vec3(0.25f, 0.5f, 0.75f);
    faces->material->baseColor = glm::vec3(0.1f, 0.2f, 0.3f);
    faces->setGeometry(g);
    faces->faceCount = 2;
    faces->pickedFace = 2;
    faces->selectedFaces = {1, 2};
    faces->pickable = false;
    root->add(faces);

    auto *edges = new Mesh("Edges", nullptr, 2048);
    auto *lines = new Geometry();
    lines->drawMode = kDrawLines;
    lines->position.setData({{0, 0, 0}, {1, 0, 0}});
    lines->color.setData({{1, 0, 0}, {0, 1, 0}});
    edges->material = new StepBoundaryMaterial(glm::vec3(0.0f), 1.0f);
    edges->setGeometry(lines);
    root->add(edges);
    return root;
}

// Each of the six pixels has its own value, alpha included: x = 2, y = 1 gives (80, 100, 10, 202).
// With a width of 3 and a height of 2, swapped sides or shuffled rows can't go unnoticed.
QImage smallPicture()
{
    QImage picture(3, 2, QImage::Format_RGBA8888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixelColor(x, y, QColor(40 * x, 100 * y, 7 + x + y, 200 + x));
    return picture;
}

// A textured plane that needs no GL context, since the picture is set on the material as a QImage.
// The half-radian turn gives it a matrix with entries off the diagonal, so a transposed matrix
// would not compare equal.
Mesh *picturePlane()
{
    auto *plane = new Mesh(std::string(), nullptr, MeshKind::Transparent);
    plane->name = "photo.png";
    auto *material = new MeshBasicMaterial(glm::vec3(0.9f, 0.8f, 0.7f));
    material->setPicture(smallPicture());
    plane->material = material;
    plane->setGeometry(new PlaneGeometry(glm::vec3(-1, -1, 0), glm::vec3(-1, 1, 0),
                                         glm::vec3(1, 1, 0), glm::vec3(1, -1, 0)));
    plane->setMatrix(glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(0, 0, 1)), false);
    return plane;
}

// Three points with one tag each. The negative tag, -8, shows whether the sign survives the file.
Mesh *gcodeLines()
{
    auto *toolpath = new Mesh("Contour 1", nullptr, MeshKind::NotPickable);
    auto *g = new GCodeGeometry({{0, 0, 5}, {10, 0, 5}, {10, 10, -1}},
                                {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    g->vertexTags = {7, -8, 9};
    toolpath->material = new GCodeMaterial();
    toolpath->setGeometry(g);
    return toolpath;
}

// Fills the scene with one of each thing the file carries and two groups:
// one of top-level meshes, one whose member is no top-level mesh.
void fillScene(Scene &scene)
{
    // The uuid returned here is what makes the node current, and currentAxisNode() below relies on
    // that step having been done.
    const std::string uuid = scene.addAxisNode(glm::vec3(1, 2, 3), glm::vec3(1, 0, 0),
                                               glm::vec3(0, 1, 0), std::string());
    scene.setCurrentAxisNode(uuid);
    AxisNodeMesh *node = scene.currentAxisNode();
    Mesh *model = faceModel();
    // The order of these calls is part of what the tests expect: the face model is the node's
    // child 0, the G-code lines are entry 0 of its toolpath list and the quad added further down
    // is entry 1.
    node->add(model);
    node->add(picturePlane());
    node->add(gcodeLines());
    // A kind-4 mesh that is no G-code geometry comes back as a plane.
    auto *other = new Mesh("preview quad", nullptr, MeshKind::NotPickable);
    auto *quad = new Geometry();
    quad->position.setData({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    quad->normal.setData({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    quad->uv.setData({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    quad->indices.setData({0, 1, 2, 0, 2, 3});
    other->material = new Material();
    other->setGeometry(quad);
    node->add(other);

    // Second entry of the layer, after the node; the face model added next is the third. Tests
    // reach them as entries 0, 1 and 2, so new top-level meshes belong after these.
    auto *loose = new Mesh("", nullptr, MeshKind::Ordinary); // its name becomes its uuid
    loose->name.clear();
    scene.addToLayer(scene.currentLayer, loose);
    // Top-level meshes other than nodes load without the node's state rule,
    // so this one keeps its face selection and display colour.
    scene.addToLayer(scene.currentLayer, faceModel());
    scene.addGroup({node, loose}, -1);
    scene.addGroup({model}, -1);
    // Done last, when the whole subtree and its matrices are in place, because expectSameTree
    // compares world matrices as well as local ones.
    refreshWorldMatrices(node);
}

// Compares what the file keeps of a material: name, both colours and, for a basic material, the
// picture. `where` names the mesh in the failure text.
void expectSameMaterial(const Material *a, const Material *b, const std::string &where)
{
    // Compares whether each pointer is null before anything else. Once this holds and `a` is set,
    // `b` is set too and may be dereferenced.
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (!a)
        return;
    EXPECT_EQ(a->name, b->name) << where;
    EXPECT_EQ(a->color, b->color) << where;
    EXPECT_EQ(a->baseColor, b->baseColor) << where;
    const auto *basicA = dynamic_cast<const MeshBasicMaterial *>(a);
    const auto *basicB = dynamic_cast<const MeshBasicMaterial *>(b);
    ASSERT_EQ(basicA == nullptr, basicB == nullptr) << where;
    if (basicA) {
        // Both pictures are brought to one pixel format first, so that the pixels decide and not
        // the format in which either side happens to hold them.
        EXPECT_EQ(basicA->picture().convertToFormat(QImage::Format_RGBA8888),
                  basicB->picture().convertToFormat(QImage::Format_RGBA8888))
            << where;
    }
}

// Compares the value lists, not the exact geometry class, because a plain kind-4 quad is saved as
// Geometry and loaded as PlaneGeometry. Only the G-code class has to match on both sides.
void expectSameGeometry(const Mesh &a, const Mesh &b, const std::string &where)
{
    ASSERT_EQ(a.geometry == nullptr, b.geometry == nullptr) << where;
    if (!a.geometry)
        return;
    const Geometry &ga = *a.geometry, &gb = *b.geometry;
    EXPECT_EQ(ga.drawMode, gb.drawMode) << where;
    EXPECT_EQ(ga.position.values, gb.position.values) << where;
    EXPECT_EQ(ga.normal.values, gb.normal.values) << where;
    EXPECT_EQ(ga.uv.values, gb.uv.values) << where;
    EXPECT_EQ(ga.color.values, gb.color.values) << where;
    EXPECT_EQ(ga.indices.values, gb.indices.values) << where;
    EXPECT_EQ(ga.face_id.values, gb.face_id.values) << where;
    EXPECT_EQ(ga.face_id.enabled, gb.face_id.enabled) << where;
    // Either both are G-code geometries or neither is; the tags exist only in that class and are
    // compared only then.
    const auto *gcodeA = dynamic_cast<const GCodeGeometry *>(&ga);
    const auto *gcodeB = dynamic_cast<const GCodeGeometry *>(&gb);
    ASSERT_EQ(gcodeA == nullptr, gcodeB == nullptr) << where;
    if (gcodeA) {
        EXPECT_EQ(gcodeA->vertexTags, gcodeB->vertexTags) << where;
    }
}

// Every field the file carries, record by record, depth first.
void expectSameTree(const Mesh &a, const Mesh &b, const std::string &path = "")
{
    // Grows with the depth, so a failure names the mesh by the names of its ancestors: the model's
    // face mesh ends in "bracket.step/Faces".
    const std::string where = path + "/" + a.name;
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.id, b.id) << where;
    EXPECT_EQ(a.localMatrix, b.localMatrix) << where;
    EXPECT_EQ(a.worldMatrix, b.worldMatrix) << where;
    EXPECT_EQ(a.kind, b.kind) << where;
    EXPECT_EQ(a.pickable, b.pickable) << where;
    EXPECT_EQ(a.originPoint, b.originPoint) << where;
    EXPECT_EQ(a.pickChildren, b.pickChildren) << where;
    EXPECT_EQ(a.faceCount, b.faceCount) << where;
    EXPECT_EQ(a.pickedFace, b.pickedFace) << where;
    EXPECT_EQ(a.selectedFaces, b.selectedFaces) << where;
    // Applied to references, typeid gives the class of the object itself, so an axis node that
    // came back as a plain Mesh fails here even with all its fields equal.
    EXPECT_EQ(typeid(a), typeid(b)) << where;
    expectSameGeometry(a, b, where);
    // The two sides are not treated alike: `a` is the scene that was saved, and where it has a
    // savedMaterial that one counts instead of the material on show. Pass the original first and
    // the loaded mesh second.
    expectSameMaterial(a.savedMaterial ? a.savedMaterial : a.material, b.material, where);
    // An ASSERT and not an EXPECT, because the loop below indexes both lists with one counter.
    ASSERT_EQ(a.children.size(), b.children.size()) << where;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        expectSameTree(*a.children[i], *b.children[i], where);
    // A node's toolpaths sit in a list of their own beside its children, so the walk over the
    // children doesn't stand in for this one.
    const auto *nodeA = dynamic_cast<const AxisNodeMesh *>(&a);
    const auto *nodeB = dynamic_cast<const AxisNodeMesh *>(&b);
    if (nodeA && nodeB) {
        ASSERT_EQ(nodeA->toolpathMeshes.size(), nodeB->toolpathMeshes.size()) << where;
        for (std::size_t i = 0; i < nodeA->toolpathMeshes.size(); ++i)
            expectSameTree(*nodeA->toolpathMeshes[i], *nodeB->toolpathMeshes[i], where);
    }
}

// GoogleTest builds a new fixture for each test, so each starts with an empty temporary folder,
// which is deleted together with the fixture.
class SceneFileTest : public ::testing::Test
{
protected:
    // Only builds a path inside the temporary folder; the file need not exist, which the
    // missing-file test makes use of.
    std::string file(const char *name) const { return dir.filePath(name).toStdString(); }

    // The bytes of a save of the scene; a way to see that nothing changed.
    std::string snapshot(Scene &scene)
    {
        // The same file name is reused on each call, so compare the returned strings and not the
        // file. A test must not use "snapshot.bin" for a file of its own.
        const std::string path = file("snapshot.bin");
        EXPECT_TRUE(scene.saveSceneFile(path));
        return readFile(path);
    }

    QTemporaryDir dir;
};

// The order of the saves carries this test. "scene.bin" is written before the original's look is
// reset and still holds the selection and the colour; "expected.bin" is written after the reset
// and after the second group was emptied, and so describes what a load should produce.
TEST_F(SceneFileTest, RoundTripKeepsEveryRecord)
{
    Scene original;
    fillScene(original);
    ASSERT_TRUE(original.saveSceneFile(file("scene.bin")));

    Scene loaded;
    std::string error;
    ASSERT_TRUE(loaded.loadSceneFile(file("scene.bin"), &error)) << error;
    // A load makes the first node current, which resets the look (colour,
    // face selection) of its subtree; the original gets the same.
    ASSERT_TRUE(original.currentAxisNode());
    original.currentAxisNode()->setCurrent(true);
    // The group of a child, which the file cannot point at, comes back empty.
    original.groups[1].clear();
    // Saved only now, when the original has gone through the same changes as the loaded scene; the
    // byte comparison further down depends on it.
    ASSERT_TRUE(original.saveSceneFile(file("expected.bin")));

    const auto &before = original.layers.at(original.currentLayer);
    const auto &after = loaded.layers.at(loaded.currentLayer);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        expectSameTree(*before[i].get(), *after[i].get());

    // The G-code lines went back into the node's toolpath list.
    auto *node = dynamic_cast<AxisNodeMesh *>(after[0].get());
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isCurrent());
    ASSERT_EQ(node->toolpathMeshes.size(), 2u);
    EXPECT_NE(dynamic_cast<PlaneGeometry *>(node->toolpathMeshes[1]->geometry), nullptr);

    // The first group keeps its two top-level members; the second named a
    // child, which the file cannot point at, and comes back empty.
    ASSERT_EQ(loaded.groups.size(), 2u);
    ASSERT_EQ(loaded.groups[0].size(), 2u);
    // Groups are compared by address: they have to point at the newly loaded meshes themselves,
    // not at equal ones.
    EXPECT_EQ(loaded.groups[0][0], after[0].get());
    EXPECT_EQ(loaded.groups[0][1], after[1].get());
    EXPECT_EQ(after[1]->groupIndex, 0);
    EXPECT_TRUE(loaded.groups[1].empty());

    // Writing what was read gives the same bytes.
    ASSERT_TRUE(loaded.saveSceneFile(file("again.bin")));
    const std::string again = readFile(file("again.bin"));
    const std::string expected = readFile(file("expected.bin"));
    // The form with four iterators stops at the end of the shorter string, so files of different
    // lengths are fine here. When they are equal, differ.first is again.end() and the excerpt is
    // empty; otherwise the message shows at most 80 bytes from the first difference on.
    const auto differ = std::mismatch(again.begin(), again.end(), expected.begin(), expected.end());
    EXPECT_EQ(again, expected) << "first difference at byte " << (differ.first - again.begin())
                               << ": ..." << std::string(differ.first, again.end()).substr(0, 80);

    // The file itself carried the selection and colour the state rule reset.
    const std::string bytes = readFile(file("scene.bin"));
    scenefile::SceneFileData data;
    ASSERT_TRUE(scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                         bytes.size(), data));
    // Record 0 is the axis node, its child 0 the STEP root and that one's child 0 the "Faces"
    // mesh. This reads the file without building a scene, so no state rule has touched the values.
    const scenefile::MeshRecord &faces = data.records.at(0).children.at(0).children.at(0);
    EXPECT_EQ(faces.name, "Faces");
    EXPECT_EQ(faces.selectedFaceId, 2);
    EXPECT_EQ(faces.selectedFaceIds, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(faces.material.diffuse, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    // Entry 2 is the top-level copy of the face model. It lies outside the node, so the reset that
    // follows making a node current doesn't reach it.
    const Mesh *topFaces = after[2]->children.at(0);
    EXPECT_EQ(topFaces->pickedFace, 2);
    EXPECT_EQ(topFaces->selectedFaces, (std::vector<int>{1, 2}));
    EXPECT_EQ(topFaces->material->color, glm::vec3(0.25f, 0.5f, 0.75f));
}

// A toolpath's points hold no normal, uv or index, in the scene or loaded from a file, and are
// drawn in order; the file still gives every point the normal (0, 1, 0), uv (0, 0) and its own
// number as index, as older versions read and wrote them.
TEST_F(SceneFileTest, ToolpathPointsHoldNoConstantsWhichTheFileStillCarries)
{
    // Looks at the same toolpath three times: in the scene that made it, in the parsed file and in
    // a scene loaded from that file. The constants may show up only in the middle one.
    Scene original;
    fillScene(original);
    const GCodeGeometry *made = dynamic_cast<const GCodeGeometry *>(
        original.currentAxisNode()->toolpathMeshes.at(0)->geometry);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->normal.values.empty());
    EXPECT_TRUE(made->uv.values.empty());
    EXPECT_TRUE(made->indices.values.empty());
    // With no index list the count comes from the points: three points, three to draw.
    EXPECT_EQ(made->drawCount(), 3u);
    ASSERT_TRUE(original.saveSceneFile(file("scene.bin")));

    const std::string bytes = readFile(file("scene.bin"));
    scenefile::SceneFileData data;
    ASSERT_TRUE(scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                         bytes.size(), data));
    // Points into `data`, so `data` must stay alive and unchanged while `stored` is in use. The
    // search doesn't stop at a match, but fillScene makes only one G-code geometry.
    const scenefile::GeometryBlock *stored = nullptr;
    // A std::function and not `auto`, because the lambda calls itself by name. It walks children
    // and toolpaths alike, since the G-code record may hang below either.
    const std::function<void(const scenefile::MeshRecord &)> find =
        [&](const scenefile::MeshRecord &record) {
            if (record.geometry.geometryClass == scenefile::kGCodeGeometryClass)
                stored = &record.geometry;
            for (const scenefile::MeshRecord &child : record.children)
                find(child);
            for (const scenefile::MeshRecord &toolpath : record.toolpaths)
                find(toolpath);
        };
    for (const scenefile::MeshRecord &record : data.records)
        find(record);
    ASSERT_NE(stored, nullptr);
    // Sizes count single floats: three points give 9 position and 9 normal values, 6 uv values and
    // 3 indices.
    ASSERT_EQ(stored->positions.size(), 9u);
    EXPECT_EQ(stored->normals, (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(stored->uvs, (std::vector<float>(6, 0.0f)));
    EXPECT_EQ(stored->indices, (std::vector<std::uint32_t>{0, 1, 2}));

    Scene loaded;
    std::string error;
    ASSERT_TRUE(loaded.loadSceneFile(file("scene.bin"), &error)) << error;
    auto *node = dynamic_cast<AxisNodeMesh *>(loaded.layers.at(loaded.currentLayer).at(0).get());
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(node->toolpathMeshes.empty());
    const Geometry *read = node->toolpathMeshes[0]->geometry;
    ASSERT_NE(dynamic_cast<const GCodeGeometry *>(read), nullptr);
    EXPECT_EQ(read->position.values.size(), 3u);
    EXPECT_TRUE(read->normal.values.empty());
    EXPECT_TRUE(read->uv.values.empty());
    EXPECT_TRUE(read->indices.values.empty());
    EXPECT_EQ(read->drawCount(), 3u);
}

// Normals, uvs and indices a toolpath geometry was given beyond the constant ones are data: a
// load keeps them as they were saved.
TEST_F(SceneFileTest, ToolpathListsOtherThanTheConstantOnesComeBack)
{
    // Counterpart of the test above. Each list leaves the constant pattern in at least one place:
    // the second normal is (0, 0, 1), the third uv is (0.5, 0) and the indices repeat 1. Treating
    // them as the constants would lose data.
    Scene original;
    fillScene(original);
    auto *g = dynamic_cast<GCodeGeometry *>(
        original.currentAxisNode()->toolpathMeshes.at(0)->geometry);
    ASSERT_NE(g, nullptr);
    g->normal.setData({{0, 1, 0}, {0, 0, 1}, {0, 1, 0}});
    g->uv.setData({{0, 0}, {0, 0}, {0.5f, 0}});
    g->indices.setData({0, 1, 1, 2});
    ASSERT_TRUE(original.saveSceneFile(file("scene.bin")));

    Scene loaded;
    std::string error;
    ASSERT_TRUE(loaded.loadSceneFile(file("scene.bin"), &error)) << error;
    auto *node = dynamic_cast<AxisNodeMesh *>(loaded.layers.at(loaded.currentLayer).at(0).get());
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(node->toolpathMeshes.empty());
    const Geometry *read = node->toolpathMeshes[0]->geometry;
    EXPECT_EQ(read->normal.values, g->normal.values);
    EXPECT_EQ(read->uv.values, g->uv.values);
    EXPECT_EQ(read->indices.values, g->indices.values);
    // Four, not three: once indices are there they set the count, and {0, 1, 1, 2} has four
    // entries for three points.
    EXPECT_EQ(read->drawCount(), 4u);
}

// The name of a STEP root is a path taken from the file. This test pins down that such a path
// reaches the STEP reader only when isProjectFile accepts it, and that the stored triangles give
// the faces in either other outcome: a path not accepted, or a reader that fails.
TEST_F(SceneFileTest, FacesAreRebuiltFromTrianglesUnlessTheProjectHoldsTheFile)
{
    Scene original;
    fillScene(original);
    ASSERT_TRUE(original.saveSceneFile(file("scene.bin")));

    // The callbacks below capture these by reference, so they are declared before the scenes and
    // outlive them.
    std::vector<std::string> asked, read;
    Scene loaded;
    loaded.faceFeatureSources.isProjectFile = [&](const std::string &path) {
        asked.push_back(path);
        return false;
    };
    // Returns true although it must not be called: if the load did call it, the path would be
    // recorded in `read` and the check below would fail.
    loaded.faceFeatureSources.readStepFaces = [&](Mesh *, const std::string &path) {
        read.push_back(path);
        return true;
    };
    ASSERT_TRUE(loaded.loadSceneFile(file("scene.bin")));

    // Both face models, the one in the node and the top-level one.
    EXPECT_EQ(asked, (std::vector<std::string>{"/nowhere/bracket.step", "/nowhere/bracket.step"}));
    EXPECT_TRUE(read.empty()) << "a name from the file was opened";
    // The load leaves currentAxisNodeUuid alone: the node is the first entry.
    Mesh *root = loaded.layers.at(loaded.currentLayer).at(0)->children.at(0);
    Mesh *faces = root->children.at(0);
    // One record per face id, in the order 1, 2, and one world triangle for each of the model's
    // two triangles.
    ASSERT_EQ(faces->faceRecords.size(), 2u);
    EXPECT_EQ(faces->faceRecords[0].faceId, 1);
    EXPECT_EQ(faces->faceRecords[1].faceId, 2);
    ASSERT_EQ(faces->worldFaceTriangles.size(), 2u);
    // World copies follow the node's and the root's placement.
    const glm::mat4 world = root->parent->localMatrix * root->localMatrix;
    // Repeats the expected placement by hand: the node's matrix times the root's, applied to the
    // last corner (1, 1, 1). The check after it makes sure the product isn't identity, as
    // otherwise untransformed copies would pass as well.
    EXPECT_EQ(faces->worldFaceTriangles[1].c, glm::vec3(world * glm::vec4(1, 1, 1, 1)));
    EXPECT_NE(world, glm::mat4(1.0f));

    // A file the project holds goes to the STEP reader.
    Scene again;
    again.faceFeatureSources.isProjectFile = [](const std::string &) { return true; };
    again.faceFeatureSources.readStepFaces = [&](Mesh *, const std::string &path) {
        read.push_back(path);
        return false; // the reader fails: the triangles still serve
    };
    ASSERT_TRUE(again.loadSceneFile(file("scene.bin")));
    // `read` was still empty after the first load, so both entries come from this one: one for the
    // model in the node and one for the top-level model.
    EXPECT_EQ(read, (std::vector<std::string>{"/nowhere/bracket.step", "/nowhere/bracket.step"}));
    EXPECT_EQ(
        again.layers.at(again.currentLayer).at(0)->children.at(0)->children.at(0)->faceRecords.size(),
        2u);
}

// Cuts one valid file at each length from 0 to one byte short of the whole and loads each piece
// into the same scene. The scene is compared once at the end, so harm done by any of the cuts
// would still be seen there.
TEST_F(SceneFileTest, EveryTruncatedFileFailsAndLeavesTheSceneAlone)
{
    Scene original;
    fillScene(original);
    ASSERT_TRUE(original.saveSceneFile(file("scene.bin")));
    const std::string bytes = readFile(file("scene.bin"));
    // Makes sure there is a real file to cut; with hardly any bytes the loop below would prove
    // next to nothing.
    ASSERT_GT(bytes.size(), 200u);

    Scene current;
    fillScene(current);
    const std::string before = snapshot(current);
    // Kept as an address on purpose. A load that replaced the meshes with equal ones would give
    // the same snapshot, but not the same pointer.
    const Mesh *firstBefore = current.layers.at(current.currentLayer).front().get();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        writeFile(file("cut.bin"), bytes.substr(0, length));
        std::string error;
        ASSERT_FALSE(current.loadSceneFile(file("cut.bin"), &error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
    EXPECT_EQ(current.layers.at(current.currentLayer).front().get(), firstBefore);
    EXPECT_EQ(current.groups.size(), 2u);
    EXPECT_EQ(snapshot(current), before);
}

TEST_F(SceneFileTest, ToolpathPlaneKeepsNoIndexBeyondItsPositions)
{
    // A kind-4 line strip without indices comes back as a plane whose own
    // indices (up to 3) would reach past the three stored positions.
    Scene original;
    // Three positions and no indices, where a plane has four corners. The point is that the stored
    // positions win and that the plane's index 3 doesn't survive, as valid indices for three
    // positions are 0, 1 and 2.
    auto *strip = new Mesh("strip", nullptr, MeshKind::NotPickable);
    auto *g = new Geometry();
    g->drawMode = kDrawLines;
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    strip->material = new Material();
    strip->material->name = "SomeLaterMaterial";
    strip->setGeometry(g);
    original.addToLayer(original.currentLayer, strip);
    ASSERT_TRUE(original.saveSceneFile(file("strip.bin")));

    Scene loaded;
    ASSERT_TRUE(loaded.loadSceneFile(file("strip.bin")));
    Mesh *back = loaded.layers.at(loaded.currentLayer).at(0).get();
    ASSERT_NE(dynamic_cast<PlaneGeometry *>(back->geometry), nullptr);
    // The original mesh still owns the compared list, so `original` has to be alive at this point.
    EXPECT_EQ(back->geometry->position.values, g->position.values);
    for (std::uint32_t index : back->geometry->indices.values)
        EXPECT_LT(index, 3u);
    // A material this version does not know loads as the base material.
    EXPECT_EQ(back->material->name, "Material");
    EXPECT_EQ(typeid(*back->material), typeid(Material));
}

TEST_F(SceneFileTest, LongNamesAreCutToWhatTheReaderTakes)
{
    // A deep folder's path in two-byte characters, longer than the reader's
    // text buffer.
    std::string name = "/";
    // The slash is one byte and each character adds two, so the size stays odd and the loop ends
    // at 2001. Characters therefore begin at odd offsets, and a cut at 1024 would fall inside one;
    // 1023 is 1 + 2 * 511.
    while (name.size() < 2000)
        name += "\xC3\xA9"; // é
    Scene original;
    auto *mesh = new Mesh(name, nullptr, MeshKind::Ordinary);
    original.addToLayer(original.currentLayer, mesh);
    ASSERT_TRUE(original.saveSceneFile(file("long.bin")));

    Scene loaded;
    std::string error;
    ASSERT_TRUE(loaded.loadSceneFile(file("long.bin"), &error)) << error;
    const std::string back = loaded.layers.at(loaded.currentLayer).at(0)->name;
    EXPECT_EQ(back.size(), 1023u); // 1024 would split a character
    // What came back has to be the beginning of the name, not merely a text of the right length.
    EXPECT_EQ(name.compare(0, back.size(), back), 0);
    // Decoding puts a replacement character in place of broken UTF-8, so going to QString and back
    // changes the bytes if a character was cut in half.
    EXPECT_TRUE(QString::fromUtf8(back.data(), static_cast<int>(back.size())).toUtf8() ==
                QByteArray(back.data(), static_cast<int>(back.size())));
}

TEST_F(SceneFileTest, NestingTheReaderWouldRefuseIsNotSaved)
{
    Scene scene;
    // An empty scene is saved first so that there is a good file at the path; the refused save
    // below must leave exactly these bytes in place.
    ASSERT_TRUE(scene.saveSceneFile(file("scene.bin")));
    const std::string before = readFile(file("scene.bin"));
    auto *top = new Mesh("top", nullptr, MeshKind::Ordinary);
    scene.addToLayer(scene.currentLayer, top);
    Mesh *parent = top;
    // The loop runs kMaxDepth + 1 times, so with `top` the chain has kMaxDepth + 2 meshes, the
    // same length as the damage table's case of too deep a nesting. Without its last mesh it is
    // accepted: for a cap of 3, a chain of 5 is refused and one of 4 is saved.
    for (int i = 0; i <= scenefile::kMaxDepth; ++i) {
        auto *child = new Mesh("level", nullptr, MeshKind::Ordinary);
        parent->add(child);
        parent = child;
    }

    std::string error;
    EXPECT_FALSE(scene.saveSceneFile(file("scene.bin"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(file("scene.bin")), before);

    // One level less is written and read back.
    parent->parent->remove(parent);
    // remove() only detaches the mesh, so the deepest one has to be deleted here.
    delete parent;
    ASSERT_TRUE(scene.saveSceneFile(file("scene.bin"), &error)) << error;
    Scene loaded;
    EXPECT_TRUE(loaded.loadSceneFile(file("scene.bin"), &error)) << error;
}

// Builds up pointers to a mesh that the load is about to replace and checks that the scene no
// longer holds them. The checks compare addresses only and never look into the old mesh.
TEST_F(SceneFileTest, LoadForgetsPointersIntoTheReplacedMeshes)
{
    Scene original;
    fillScene(original);
    ASSERT_TRUE(original.saveSceneFile(file("scene.bin")));

    Scene current;
    fillScene(current);
    // A child of the node and not a top-level mesh, so clearing pointers to the top-level entries
    // alone would not be enough.
    Mesh *old = current.currentAxisNode()->children.at(0);
    auto *kept = new Mesh("kept", nullptr, MeshKind::Ordinary);
    // This mesh isn't part of what a load replaces, so its entry in hoverExcluded has to stay
    // while the one beside it goes.
    current.addUnsaved(kept);
    current.hoverExcluded = {old, kept};
    current.pickExcludedMesh = old;

    ASSERT_TRUE(current.loadSceneFile(file("scene.bin")));

    EXPECT_EQ(current.hoverExcluded, std::vector<Mesh *>{kept});
    EXPECT_EQ(current.pickExcludedMesh, nullptr);
}

TEST_F(SceneFileTest, MissingFileChangesNothing)
{
    Scene current;
    fillScene(current);
    const std::string before = snapshot(current);
    // Called without an error string, which is optional; the failure is still reported by the
    // return value.
    EXPECT_FALSE(current.loadSceneFile(file("absent.bin")));
    EXPECT_EQ(snapshot(current), before);
}

TEST_F(SceneFileTest, SaveReplacesAWholeFileAndFailsCleanly)
{
    // Far longer than the file that replaces it, so leftovers of the old content would show in the
    // size.
    writeFile(file("scene.bin"), std::string(100000, 'x'));
    Scene empty;
    ASSERT_TRUE(empty.saveSceneFile(file("scene.bin")));
    // The empty scene adds up by hand: "scene_v3" with its length is 4 + 8 bytes, the record count
    // 4, "group" with its length 4 + 5 and the group count 4, together 29.
    EXPECT_EQ(readFile(file("scene.bin")).size(), 29u);

    std::string error;
    // The folders don't exist; the save has to report that, and neither create them nor leave a
    // file behind.
    EXPECT_FALSE(empty.saveSceneFile(file("missing/folder/scene.bin"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/folder/scene.bin")));
    EXPECT_FALSE(empty.saveSceneFile(std::string()));
}

// Hand-made files, to damage one field at a time.
class Bytes
{
public:
    // Writes the lowest byte first, whatever the machine's own order: 1000000 is 0x000F4240 and
    // becomes 40 42 0F 00. The cast to unsigned comes before the shift so that negative values,
    // which the damage cases need, go out as their plain bit pattern: -1 is four bytes FF.
    Bytes &i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    // Copies the bits instead of converting the value, so 1.0f goes out as 0x3F800000 and not as
    // the integer 1.
    Bytes &f32(float v)
    {
        std::int32_t bits;
        std::memcpy(&bits, &v, 4);
        return i32(bits);
    }
    Bytes &byte(int v)
    {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    // A length in bytes, then the bytes, with no closing zero. Nothing is cut or checked here,
    // which lets the damage cases write texts longer than the reader accepts.
    Bytes &text(const std::string &t)
    {
        i32(static_cast<std::int32_t>(t.size()));
        s += t;
        return *this;
    }
    // Adds bytes with no length before them, for cases where the stated length and the data must
    // disagree, or where data follows the end.
    Bytes &raw(const std::string &t)
    {
        s += t;
        return *this;
    }
    Bytes &identity()
    {
        // Multiples of 5 (0, 5, 10 and 15) are the diagonal of a 4 by 4 matrix.
        for (int i = 0; i < 16; ++i)
            f32(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }
    // Fields 1 to 13 of a version 3 record without toolpaths.
    Bytes &record(const std::string &name, std::int32_t hasGeometry, std::int32_t children,
                  std::int32_t kind)
    {
        // `hasGeometry` and `children` are written as given and nothing is added for them: the
        // caller has to append the geometry and the child records, or leave them out to make a
        // damaged file. Kind 8 takes one more number, a toolpath count of 0.
        text(name).text("uuid-" + name).identity().i32(hasGeometry).i32(children).i32(kind);
        if (kind == 8)
            i32(0);
        return byte(1).i32(0).byte(0).i32(0).i32(-1).i32(0);
    }
    // List lengths are counted in bytes, so an empty list is just a zero; three floats would be
    // announced as 12.
    Bytes &emptyList() { return i32(0); }
    // The closing part of a file: the marker text and a count of zero groups.
    Bytes &groups() { return text("group").i32(0); }

    std::string s;
};

// One textured triangle: the geometry block, then the material block up to
// the texture flag.
Bytes texturedTriangle(std::int32_t width, std::int32_t height, std::int32_t channels,
                       std::int32_t length, std::size_t pixelBytes)
{
    // `length` is what the file claims for the pixel block and `pixelBytes` is how much really
    // follows; a whole file has both equal to width * height * channels. Everything around the
    // texture is valid, so a refusal comes down to these five numbers.
    Bytes b;
    b.text("scene_v3").i32(1).record("plane", 1, 0, 32);
    // 36 bytes are nine floats, the three corners. The 12 bytes further down are the indices 0, 1
    // and 2, which stay within those corners.
    b.i32(4).i32(36);
    for (int i = 0; i < 9; ++i)
        b.f32(static_cast<float>(i));
    b.emptyList().emptyList().emptyList().i32(12).i32(0).i32(1).i32(2);
    b.byte(0).emptyList();
    b.text("MeshBasicMaterial");
    for (int i = 0; i < 6; ++i)
        b.f32(1.0f);
    b.i32(1).i32(width).i32(height).i32(channels).i32(length).raw(std::string(pixelBytes, 'p'));
    b.groups();
    return b;
}

// One row of the damage table: the name becomes part of the test's name, so it has to be unique,
// and the bytes come from a function.
struct DamageCase
{
    std::string name;
    // A function and not a string, so a file is only put together when its test runs.
    std::function<std::string()> bytes;
};

// Writes a chain in which each record holds the next. All but the last announce one child: a depth
// of 3 gives the child counts 1, 1 and 0. The groups follow once, after the innermost record.
std::string nested(int depth)
{
    Bytes b;
    b.text("scene_v3").i32(1);
    for (int i = 0; i < depth; ++i)
        b.record("n" + std::to_string(i), 0, i + 1 < depth ? 1 : 0, 1);
    return b.groups().s;
}

const std::vector<DamageCase> &damageCases()
{
    // The texture cases agree with themselves wherever they can, so that one check has to catch
    // each: -2 * -2 * 4 is 16 and matches its length, leaving only the sign; 2 * 2 * 5 is 20 and
    // matches too, leaving only the channel count. A 2 by 2 texture of four channels needs 16
    // bytes, so 15 and 17 miss on either side. The 16384 square would take 1 GiB of pixels while
    // the file holds none, so the stated size must not be relied on before it is compared with the
    // data.
    static const std::vector<DamageCase> cases = {
        {"laterVersionHeader",
         [] { return Bytes().text("scene_v4").i32(0).groups().s; }},
        {"headerLongerThanTheTextBuffer",
         [] { return Bytes().text(std::string(1025, 's')).i32(0).groups().s; }},
        {"negativeRecordCount", [] { return Bytes().text("scene_v3").i32(-1).groups().s; }},
        {"recordCountBeyondTheFile",
         [] { return Bytes().text("scene_v3").i32(0x7fffffff).groups().s; }},
        {"negativeChildCount",
         [] { return Bytes().text("scene_v3").i32(1).record("a", 0, -1, 1).groups().s; }},
        {"childCountBeyondTheFile",
         [] {
             // A million children are announced and none is there; the count has to be held
             // against the bytes left in the file.
             return Bytes().text("scene_v3").i32(1).record("a", 0, 1000000, 1).groups().s;
         }},
        {"nameLongerThanTheTextBuffer",
         [] {
             return Bytes().text("scene_v3").i32(1).record(std::string(1100, 'n'), 0, 0, 1)
                 .groups().s;
         }},
        {"negativeNameLength",
         [] { return Bytes().text("scene_v3").i32(1).i32(-5).raw(std::string(200, '\0')).s; }},
        {"nestingDeeperThanTheCap", [] { return nested(scenefile::kMaxDepth + 2); }},
        {"listLengthNotWholeValues",
         [] {
             // 13 bytes don't divide into floats of 4. The 200 zero bytes after the list keep data
             // available, so the refusal isn't simply due to the file running out at this point.
             Bytes b;
             b.text("scene_v3").i32(1).record("g", 1, 0, 1).i32(4).i32(13).raw(std::string(13, 0));
             return b.s + std::string(200, '\0');
         }},
        {"indexBeyondThePositions",
         [] {
             // Three positions allow the indices 0 to 2, and the last index written is 3. The rest
             // of the file is whole, with material, texture flag and groups, so nothing else can
             // cause the refusal.
             Bytes b;
             b.text("scene_v3").i32(1).record("g", 1, 0, 1).i32(4).i32(36);
             for (int i = 0; i < 9; ++i)
                 b.f32(0.0f);
             b.emptyList().emptyList().emptyList().i32(12).i32(0).i32(1).i32(3);
             b.byte(0).emptyList().text("Material");
             for (int i = 0; i < 6; ++i)
                 b.f32(1.0f);
             return b.i32(0).groups().s;
         }},
        {"pixelBlockShorterThanTheTexture",
         [] { return texturedTriangle(2, 2, 4, 15, 15).s; }},
        {"pixelBlockLongerThanTheTexture",
         [] { return texturedTriangle(2, 2, 4, 17, 17).s; }},
        {"textureWiderThanTheCap",
         [] { return texturedTriangle(1 << 20, 1, 4, 4 << 20, 0).s; }},
        {"largeTextureWithEmptyPixelBlock",
         [] { return texturedTriangle(16384, 16384, 4, 0, 0).s; }},
        {"textureBlockBeyondTheFile",
         [] { return texturedTriangle(4096, 4096, 4, 4096 * 4096 * 4, 0).s; }},
        {"negativeTextureSize", [] { return texturedTriangle(-2, -2, 4, 16, 16).s; }},
        {"textureWithFiveChannels", [] { return texturedTriangle(2, 2, 5, 20, 20).s; }},
        {"negativeGroupMemberCount",
         [] { return Bytes().text("scene_v3").i32(0).text("group").i32(1).i32(-1).s; }},
        {"bytesAfterTheGroups",
         [] { return Bytes().text("scene_v3").i32(0).groups().raw("x").s; }},
    };
    return cases;
}

// A fixture of its own because it takes a parameter; it gives each case a separate temporary
// folder.
class SceneFileDamage : public ::testing::TestWithParam<DamageCase>
{
protected:
    QTemporaryDir dir;
};

TEST_P(SceneFileDamage, IsRefusedBeforeTheSceneChanges)
{
    Scene current;
    fillScene(current);
    // Written twice, before and after the refused load. The first content is read into `before`
    // straight away, so the second save may overwrite it.
    const std::string snapshotPath = dir.filePath("before.bin").toStdString();
    ASSERT_TRUE(current.saveSceneFile(snapshotPath));
    const std::string before = readFile(snapshotPath);
    const std::string path = dir.filePath("damaged.bin").toStdString();
    writeFile(path, GetParam().bytes());

    std::string error;
    EXPECT_FALSE(current.loadSceneFile(path, &error));
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(current.saveSceneFile(snapshotPath));
    EXPECT_EQ(readFile(snapshotPath), before);
    // The group whose member is not a top-level mesh can't be told from an empty one in the saved
    // bytes, so the number of groups is checked on the scene itself.
    EXPECT_EQ(current.groups.size(), 2u);
}

// The table's names are used for the cases in place of running numbers, so a failure tells which
// damage was let through.
INSTANTIATE_TEST_SUITE_P(Cases, SceneFileDamage, ::testing::ValuesIn(damageCases()),
                         [](const ::testing::TestParamInfo<DamageCase> &damage) {
                             return fenrik::test::caseName(damage.param.name);
                         });

// The hand-made files are right where they are not damaged.
TEST(SceneFileFormat, HandMadeFilesOfTheDamageTableParseWhenWhole)
{
    scenefile::SceneFileData data;
    std::string error;
    // The table's texture with matching numbers: 2 * 2 * 4 = 16 stated and 16 present. If this
    // didn't parse, the texture cases could be refused for a mistake in the helper and would prove
    // nothing.
    const std::string textured = texturedTriangle(2, 2, 4, 16, 16).s;
    EXPECT_TRUE(scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(textured.data()),
                                         textured.size(), data, &error))
        << error;
    ASSERT_EQ(data.records.size(), 1u);
    EXPECT_EQ(data.records[0].material.texture.pixels.size(), 16u);
    // The same holds for the chain: a nesting of kMaxDepth is read, so the table's deeper one
    // fails for its depth and not for its layout. `data` is used again for this second read.
    const std::string deep = nested(scenefile::kMaxDepth);
    EXPECT_TRUE(scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(deep.data()),
                                         deep.size(), data, &error))
        << error;
}

TEST(SceneFileFormat, VersionTwoFaceCountComesFromTheFaceIds)
{
    Bytes b;
    b.text("scene_v2").i32(1);
    // Spelled out because record() writes the version 3 layout; this one ends without the -1 and
    // the 0 that record() puts last.
    b.text("Faces").text("u").identity().i32(1).i32(0).i32(1024).byte(1).i32(0).byte(0).i32(0);
    // 96 bytes are 24 floats, or eight positions. The face ids below are eight floats as well, one
    // for each position.
    b.i32(4).i32(12 * 8);
    for (int i = 0; i < 24; ++i)
        b.f32(static_cast<float>(i));
    b.emptyList().emptyList().emptyList().emptyList();
    b.byte(1).i32(4 * 8);
    for (int i = 0; i < 8; ++i)
        b.f32(static_cast<float>(i) + 0.9f); // 0.9 ... 7.9
    b.text("MatcapMaterial");
    for (int i = 0; i < 6; ++i)
        b.f32(0.5f);
    b.i32(0).groups();

    QTemporaryDir dir;
    const std::string path = dir.filePath("v2.bin").toStdString();
    writeFile(path, b.s);
    Scene scene;
    std::string error;
    ASSERT_TRUE(scene.loadSceneFile(path, &error)) << error;
    Mesh *faces = scene.layers.at(scene.currentLayer).at(0).get();
    // The largest id is 7.9 and the expected count is 7: the fraction is dropped, as rounding
    // would give 8.
    EXPECT_EQ(faces->faceCount, 7);
    EXPECT_EQ(faces->pickedFace, -1);
    EXPECT_TRUE(faces->geometry->face_id.enabled);
    EXPECT_EQ(faces->material->name, "MatcapMaterial");
}

// Tests the parser directly, without a scene to load into, and so covers the cuts apart from the
// checks a scene load adds. The pointer `data` refers to `bytes`, which must not change during the
// loop.
TEST(SceneFileFormat, EveryPrefixOfAValidFileIsRefused)
{
    Scene scene;
    fillScene(scene);
    QTemporaryDir dir;
    const std::string path = dir.filePath("scene.bin").toStdString();
    ASSERT_TRUE(scene.saveSceneFile(path));
    const std::string bytes = readFile(path);
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    scenefile::SceneFileData parsed;
    ASSERT_TRUE(scenefile::readSceneFile(data, bytes.size(), parsed));
    // The parsed form loses nothing: writing it again gives the file byte for byte.
    EXPECT_EQ(scenefile::writeSceneFile(parsed), bytes);
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(scenefile::readSceneFile(data, length, parsed)) << length;
}

// A scene larger than one piece leaves the writer in bounded pieces that add up to the one
// string, whether the geometry is lent or copied; a sink that refuses stops the write.
TEST(SceneFileFormat, LargeScenesGoOutInBoundedPiecesAndARefusalStops)
{
    scenefile::SceneFileData data;
    // A reference into the vector of records, and `g` below refers into that record; adding
    // another record could move them and leave both dangling.
    scenefile::MeshRecord &r = data.records.emplace_back();
    r.name = "board";
    r.hasGeometry = true;
    scenefile::GeometryBlock &g = r.geometry;
    // 200000 points of three floats, 2.4 million bytes. Together with the indices, the face ids
    // (800000 bytes each) and the picture (1536000 bytes) this is well beyond one piece. The
    // values are quarter steps that repeat after 977 entries, so a piece that is dropped or
    // written twice shifts the pattern.
    for (int i = 0; i < 3 * 200000; ++i)
        g.positions.push_back(0.25f * static_cast<float>(i % 977) - 7.0f);
    // Scatters the indices over the whole range while keeping each below the 200000 points. The
    // largest product, 199999 * 7919, is about 1.58 billion and fits into 32 bits.
    for (std::uint32_t i = 0; i < 200000; ++i)
        g.indices.push_back((i * 7919u) % 200000u);
    g.faceIdsEnabled = true;
    g.faceIds.assign(200000, 3.0f);
    r.material.typeName = "MeshBasicMaterial";
    r.material.hasTexture = true;
    r.material.texture.width = 640;
    r.material.texture.height = 600;
    r.material.texture.pixels.resize(640 * 600 * 4);
    for (std::size_t i = 0; i < r.material.texture.pixels.size(); ++i)
        r.material.texture.pixels[i] = static_cast<std::uint8_t>(i * 31 % 251);

    const std::string whole = scenefile::writeSceneFile(data);
    std::string joined;
    std::size_t pieces = 0, largest = 0;
    // The sink gets the file piece by piece and returns true to be given more. It copies what it
    // needs during the call and keeps no pointer to the bytes.
    ASSERT_TRUE(scenefile::writeSceneFile(data, [&](const char *bytes, std::size_t size) {
        joined.append(bytes, size);
        ++pieces;
        largest = std::max(largest, size);
        return true;
    }));
    EXPECT_EQ(joined, whole);
    EXPECT_GT(pieces, 3u);
    // A piece may go past 1 MiB, but by no more than the longest text.
    EXPECT_LE(largest, (std::size_t(1) << 20) + std::size_t(scenefile::kMaxTextBytes));

    scenefile::SceneFileData parsed;
    ASSERT_TRUE(scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(whole.data()),
                                         whole.size(), parsed));
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].geometry.positions, g.positions);
    EXPECT_EQ(parsed.records[0].geometry.indices, g.indices);
    EXPECT_EQ(parsed.records[0].material.texture.pixels, r.material.texture.pixels);

    // The same lists lent from arrays of their own: not one byte differs.
    scenefile::SceneFileData lentData = data;
    scenefile::GeometryBlock &lentBlock = lentData.records[0].geometry;
    // The lists now belong to these local vectors. The runs below hold only a pointer and a number
    // of values, not bytes, so the vectors have to stay alive and unchanged until the write is
    // done.
    const std::vector<float> positions = std::move(lentBlock.positions);
    const std::vector<std::uint32_t> indices = std::move(lentBlock.indices);
    const std::vector<float> faceIds = std::move(lentBlock.faceIds);
    // A vector that was moved from is valid but its content is unspecified; clearing makes sure
    // the block has no lists of its own beside the lent ones.
    lentBlock.positions.clear();
    lentBlock.indices.clear();
    lentBlock.faceIds.clear();
    scenefile::GeometryRuns runs;
    runs.positions = {positions.data(), positions.size()};
    runs.indices = {indices.data(), indices.size()};
    runs.faceIds = {faceIds.data(), faceIds.size()};
    lentBlock.lent = runs;
    EXPECT_EQ(scenefile::writeSceneFile(lentData), whole);

    std::size_t offered = 0;
    // The first piece raises the counter to 1 and is accepted, the second raises it to 2 and is
    // refused. A further call would raise it to 3, which the check below would notice.
    EXPECT_FALSE(scenefile::writeSceneFile(
        data, [&offered](const char *, std::size_t) { return ++offered < 2; }));
    EXPECT_EQ(offered, 2u) << "nothing is offered after a refusal";
}

// The fuzz target's seeds are whole files of each version.
TEST(SceneFileFormat, FuzzSeedsAreValidFiles)
{
    const QDir seeds(fenrik::test::testDataPath(QStringLiteral("fuzz/scene_file")));
    const QStringList names = seeds.entryList(QDir::Files);
    // Without this, a missing or empty seed folder would leave the loop with nothing to do and the
    // test would pass.
    ASSERT_GE(names.size(), 4);
    for (const QString &name : names) {
        // An unreadable seed arrives here as an empty string, which the reader refuses, so it
        // fails under its file name.
        const std::string bytes = readFile(seeds.filePath(name).toStdString());
        scenefile::SceneFileData data;
        std::string error;
        EXPECT_TRUE(scenefile::readSceneFile(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                             bytes.size(), data, &error))
            << name.toStdString() << ": " << error;
    }
}


// Stops the work once it has reported `at` or more.
class StopAt : public JobContext
{
public:
    // A limit within the reported range stops the work partway; one above any fraction reported,
    // such as the 2.0 used below, lets it run to the end.
    explicit StopAt(double fraction) : at(fraction) {}
    bool cancelled() const override { return stop; }
    void progress(double fraction, const QString & = QString()) override
    {
        // Once set, the flag stays set, even if a later report names a smaller fraction.
        stop = stop || fraction >= at;
    }

    double at;
    bool stop = false;
};


// The read builds meshes of no scene (on a worker, in the window); only the hand-over
// changes the scene, and a stopped read changes nothing.
TEST_F(SceneFileTest, ReadingApartFromTheSceneChangesItOnlyWhenAdopted)
{
    Scene original;
    fillScene(original);
    ASSERT_TRUE(original.saveSceneFile(file("scene.bin")));
    // The reference: reading and adopting in two steps has to end in the same saved bytes as this
    // single call.
    Scene loadedAtOnce;
    ASSERT_TRUE(loadedAtOnce.loadSceneFile(file("scene.bin")));

    Scene target;
    // Gives the target something to lose, so that a change made too early shows in its snapshot.
    target.addToLayer(target.currentLayer, new Mesh("kept", nullptr, MeshKind::Ordinary));
    const std::string before = snapshot(target);

    StopAt stopped(0.5);
    LoadedScene partial;
    // Being stopped is told by an exception, not by a return value of false, so callers have to
    // handle it apart from a file that can't be read.
    EXPECT_THROW(readLoadedScene(file("scene.bin"), FaceFeatureSources(), stopped, partial,
                                 nullptr),
                 JobCancelled);
    EXPECT_EQ(snapshot(target), before);

    StopAt never(2.0);
    LoadedScene read;
    std::string error;
    ASSERT_TRUE(readLoadedScene(file("scene.bin"), FaceFeatureSources(), never, read, &error))
        << error;
    // Taken after a complete read and before the hand-over: even a successful read must not have
    // touched the target yet.
    EXPECT_EQ(snapshot(target), before);
    target.adoptLoadedScene(read);
    // Adopting takes the meshes out of `read`, so the same result can't be handed to a second
    // scene.
    EXPECT_TRUE(read.meshes.empty());
    EXPECT_EQ(snapshot(target), snapshot(loadedAtOnce));
    EXPECT_EQ(target.groups.size(), loadedAtOnce.groups.size());
}

} // namespace
