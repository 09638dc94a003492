/*
 * Writes small model, board and picture files into a temporary directory, loads them and checks
 * the meshes that come out. load picks the reader from the extension and the mode; loadMergedModel
 * and loadModelTree are also called directly, to set one merged mesh against the tree of its
 * parts. A file that is there but cannot be read gives an empty list and a text in lastError. The
 * answered meshes belong to the caller, so the tests wrap them in owning pointers. Two tests near
 * the end try the picture code without a loader.
 */
#include "TestFiles.h"

#include <render/view/ModelLoader.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/ImageAttributes.h>

#include <support/CaseName.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Owns what a load answered.
std::vector<std::unique_ptr<Mesh>> own(const std::vector<Mesh *> &meshes)
{
    // Each raw pointer goes into one unique_ptr, so the meshes are deleted even when a failed
    // ASSERT_ leaves the test early.
    std::vector<std::unique_ptr<Mesh>> owned;
    for (Mesh *m : meshes)
        owned.emplace_back(m);
    return owned;
}

// A triangle mesh used by two nodes, one moved 10 along X and one 20 along Y.
const char *kInstancedGltf = R"({
 "asset": {"version": "2.0"},
 "scene": 0,
 "scenes": [{"nodes": [0, 1]}],
 "nodes": [{"mesh": 0, "translation": [10, 0, 0]}, {"mesh": 0, "translation": [0, 20, 0]}],
 "meshes": [{"name": "tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
 "buffers": [{"byteLength": 42, "uri": "data:application/octet-stream;base64,%1"}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                 {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
 "accessors": [
  {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
   "min": [0, 0, 0], "max": [1, 1, 0]},
  {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]
})";

} // namespace

class ModelLoaderTest : public ::testing::Test
{
protected:
    std::wstring write(const QString &name, const QByteArray &content)
    {
        return writeTestFile(dir, name, content);
    }

    std::wstring instancedGltf()
    {
        // The layout must agree with the JSON: nine floats make 36 bytes, three 16-bit indices
        // follow at offset 36 and add 6, together the 42 given as byteLength. The bytes go in as
        // base64 in place of %1.
        QByteArray data;
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const quint16 indices[3] = {0, 1, 2};
        data.append(reinterpret_cast<const char *>(positions), sizeof(positions));
        data.append(reinterpret_cast<const char *>(indices), sizeof(indices));
        return write(
            "two.gltf",
            QString::fromLatin1(kInstancedGltf).arg(QString::fromLatin1(data.toBase64())).toUtf8());
    }

    QTemporaryDir dir;
    ModelLoader loader;
};

// One file name and mode with the route expected. In mode 0 the extension decides; in mode 1 even
// board.step is read as a board.
struct RouteCase
{
    const char *file;
    int mode;
    bool boardRoute;
};

class ModelLoaderRoutes : public ModelLoaderTest, public ::testing::WithParamInterface<RouteCase>
{
};

TEST_P(ModelLoaderRoutes, ExtensionPicksTheRoute)
{
    const RouteCase c = GetParam();
    // The content fits none of the formats, so the load fails on whichever route is taken, and the
    // error text tells which one it was.
    const auto path = write(QString::fromLatin1(c.file), "not a model");
    const auto meshes = own(loader.load(path, c.mode, false));
    EXPECT_TRUE(meshes.empty());
    // The board route reads it as fabrication data, and says so when it is none.
    EXPECT_EQ(loader.lastError.contains(QLatin1String("neither Gerber nor Excellon")),
              c.boardRoute)
        << loader.lastError.toStdString();
    EXPECT_FALSE(loader.lastError.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModelLoaderRoutes,
    ::testing::Values(RouteCase{"PART.STEP", 0, false}, RouteCase{"part.Stp", 0, false},
                      RouteCase{"board.GTL", 0, true}, RouteCase{"a.cmp", 0, true},
                      RouteCase{"board.step", 1, true}, RouteCase{"drawing.dxf", 0, false},
                      RouteCase{"logo.svg", 0, false}, RouteCase{"part.STL", 0, false},
                      RouteCase{"noextension", 0, false}, RouteCase{"photo.jpeg", 0, false},
                      RouteCase{"broken.png", 0, false}),
    [](const ::testing::TestParamInfo<RouteCase> &c) {
        // gtest accepts only letters, digits and underscores in these names, while the file names
        // have dots, so the text goes through caseName first.
        return fenrik::test::caseName(std::string(c.param.file) + " mode " +
                                      std::to_string(c.param.mode));
    });

TEST_F(ModelLoaderTest, MissingFileGivesNothing)
{
    EXPECT_TRUE(loader.load(dir.filePath("absent.obj").toStdWString(), 0, false).empty());
    EXPECT_TRUE(loader.loadedMeshes.empty());
    // An absent file is no error to report: the list is empty and so is the text, unlike for a
    // file that is there but unreadable.
    EXPECT_TRUE(loader.lastError.isEmpty());
}

TEST_F(ModelLoaderTest, PathThatCannotBeConvertedNeverThrows)
{
    std::wstring bad = dir.filePath("x").toStdWString();
    // A high surrogate needs a low one after it, and the dot that follows is none, so the path has
    // no valid UTF-8 form. The load must answer with an empty list instead of letting a conversion
    // error out.
    bad.push_back(static_cast<wchar_t>(0xD800));
    bad += L".obj";
    std::vector<Mesh *> result;
    EXPECT_NO_THROW(result = loader.load(bad, 0, false));
    EXPECT_TRUE(result.empty());
}

TEST_F(ModelLoaderTest, ObjTakesItsDiffuseColourAndGetsNormals)
{
    // Written beside the OBJ, because mtllib names it without a directory.
    write("part.mtl", "newmtl red\nKd 0.8 0.1 0.2\n");
    const auto path = write("part.obj", "mtllib part.mtl\nusemtl red\n"
                                        "v 0 0 0\nv 2 0 0\nv 0 3 0\nv 0 0 4\n"
                                        "f 1 2 3\nf 1 2 4\n");
    std::vector<int> stages;
    // Set before the load, which calls it as it goes. A model passes stages 1, 3, 4 and 5; stage 2
    // is seen only with a picture.
    loader.progress = [&](int s) { stages.push_back(s); };
    const auto meshes = own(loader.load(path, 0, false));
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(stages, (std::vector<int>{1, 3, 4, 5}));
    Mesh &m = *meshes.front();
    EXPECT_EQ(m.kind, MeshKind::Ordinary);
    EXPECT_EQ(m.name, QString::fromStdWString(path).toStdString());
    // The meshes of an OBJ hang below the root node, which has none to
    // give its colour: the merged model stays white; the tree has it.
    EXPECT_EQ(m.material->color, glm::vec3(1.0f));
    const auto tree = own(loader.loadModelTree(path, false));
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_EQ(tree.front()->children.size(), 1u);
    EXPECT_NEAR(tree.front()->children[0]->material->color.r, 0.8f, 1e-5f);
    EXPECT_NEAR(tree.front()->children[0]->material->color.g, 0.1f, 1e-5f);
    // The OBJ has no vn lines, so these normals were worked out during the load.
    for (const glm::vec3 &n : m.geometry->normal.values)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    // Two loads have run by now and one entry stands: they do not add up.
    EXPECT_EQ(loader.loadedMeshes.size(), 1u);
}

TEST_F(ModelLoaderTest, CentreFlagMovesTheBoxCentreToTheOrigin)
{
    // The triangle spans x 10 to 12 and y 10 to 14, so its box centre (11, 12) has to move to the
    // origin.
    const auto path = write("box.obj", "v 10 10 10\nv 12 10 10\nv 10 14 10\nf 1 2 3\n");
    const auto meshes = own(loader.loadMergedModel(path, true));
    ASSERT_EQ(meshes.size(), 1u);
    const Box3 b = meshes.front()->geometry->boundingBox;
    EXPECT_NEAR(b.center().x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.center().y, 0.0f, 1e-5f);
}

// Instanced parts used to land on top of each other at the mesh's own origin.
TEST_F(ModelLoaderTest, NodeTransformsPlaceEveryInstance)
{
    const auto path = instancedGltf();
    const auto merged = own(loader.loadMergedModel(path, false));
    ASSERT_EQ(merged.size(), 1u) << loader.lastError.toStdString();
    const Box3 b = merged.front()->geometry->boundingBox;
    // The first instance covers x 10 to 11 and y 0 to 1, the second x 0 to 1 and y 20 to 21,
    // together up to 11 and 21. With the translations ignored both maxima would be 1.
    EXPECT_NEAR(b.min.x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.max.x, 11.0f, 1e-5f);
    EXPECT_NEAR(b.max.y, 21.0f, 1e-5f);
    // Merging repeats the shared triangle for each node: 2 * 3 indices.
    EXPECT_EQ(merged.front()->geometry->indexCount(), 6u);

    const auto tree = own(loader.loadModelTree(path, false));
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_EQ(tree.front()->children.size(), 2u);
    EXPECT_EQ(tree.front()->children[0]->name, "tri");
    // The node's move is already in the vertices, so the geometry's own box starts at 20.
    EXPECT_NEAR(tree.front()->children[1]->geometry->boundingBox.min.y, 20.0f, 1e-5f);
    // Flat normals, one per index.
    const Geometry &g = *tree.front()->children[0]->geometry;
    EXPECT_EQ(g.normal.values.size(), g.indices.values.size());
}

TEST_F(ModelLoaderTest, GarbageModelFileGivesNothing)
{
    // Too short for what it claims: read as binary STL, the four bytes after the 80-byte header
    // give a count of facets far beyond 200 bytes. It does not begin with "solid" either, so it is
    // no text STL.
    const auto path = write("junk.stl", QByteArray(200, '\x7f'));
    const auto meshes = own(loader.load(path, 0, false));
    EXPECT_TRUE(meshes.empty());
    EXPECT_FALSE(loader.lastError.isEmpty());
    EXPECT_TRUE(loader.loadedMeshes.empty());
}

TEST_F(ModelLoaderTest, ModelFileWithoutTrianglesGivesNothing)
{
    // Both STL forms of a solid without facets: text, which reads as an empty
    // scene, and binary with a count of 0, which does not read at all.
    const std::pair<QByteArray, QString> files[] = {
        {QByteArray("solid x\nendsolid x\n"), QStringLiteral("The file holds no triangles.")},
        {QByteArray(80, ' ') + QByteArray(4, '\0'), QString()}};
    for (const auto &[content, error] : files) {
        SCOPED_TRACE(content.size());
        const auto meshes = own(loader.load(write("empty.stl", content), 0, false));
        EXPECT_TRUE(meshes.empty());
        EXPECT_FALSE(loader.lastError.isEmpty());
        // Only the text form has a fixed message to compare; for the binary one any error text
        // will do.
        if (!error.isEmpty()) {
            EXPECT_EQ(loader.lastError, error);
        }
        EXPECT_TRUE(loader.loadedMeshes.empty());
    }
}

TEST_F(ModelLoaderTest, PictureBecomesAPlaneOfATenthMillimetrePerPixel)
{
    // At 0.1 mm per pixel 1000 by 500 pixels become 100 by 50 mm, centred on the origin, while the
    // source picture keeps its full size.
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(dir.filePath("photo.png")));
    std::vector<int> stages;
    loader.progress = [&](int s) { stages.push_back(s); };
    const auto meshes = own(loader.load(dir.filePath("photo.png").toStdWString(), 0, false));
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(stages, std::vector<int>{2});
    const Mesh &m = *meshes.front();
    EXPECT_EQ(m.kind, MeshKind::Transparent);
    // Unlike a model, which is named by its path, a picture takes its id as name.
    EXPECT_EQ(m.name, m.id);
    const Box3 b = m.geometry->boundingBox;
    EXPECT_NEAR(b.size().x, 100.0f, 1e-4f);
    EXPECT_NEAR(b.size().y, 50.0f, 1e-4f);
    EXPECT_NEAR(b.center().x, 0.0f, 1e-4f);
    EXPECT_EQ(m.sourceImage.size(), QSize(1000, 500));
}

TEST_F(ModelLoaderTest, PicturePlaneShowsGreyAndKeepsTheColourPicture)
{
    // Neither square nor of one colour: the single blue pixel at the top left shows up flipped
    // rows or swapped channels. PNG is lossless, so the colours can be compared exactly.
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(QColor(200, 100, 50, 255));
    picture.setPixelColor(0, 0, QColor(0, 0, 255, 255));
    ASSERT_TRUE(picture.save(dir.filePath("colour.png")));
    ImageEditState builder;
    ModelLoader withBuilder(&builder);
    const auto meshes =
        own(withBuilder.load(dir.filePath("colour.png").toStdWString(), 0, false));
    ASSERT_EQ(meshes.size(), 1u);
    Mesh &m = *meshes.front();
    EXPECT_EQ(m.sourceImage.pixelColor(1, 1), QColor(200, 100, 50));
    EXPECT_EQ(m.sourceImage.pixelColor(0, 0), QColor(0, 0, 255)) << "top row first";
    EXPECT_EQ(builder.sourceImage.pixelColor(1, 1), QColor(200, 100, 50));
    EXPECT_EQ(m.imageAdjustments, (std::vector<double>{0.0, 0.0, 1.0}));
    auto *material = dynamic_cast<MeshBasicMaterial *>(m.material);
    ASSERT_NE(material, nullptr);
    const QImage &shown = material->picture();
    ASSERT_EQ(shown.size(), QSize(4, 2));
    // 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2; blue alone 29.07.
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(124, 124, 124));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(29, 29, 29));
}

TEST(ImageMeshBuilder, LeavesMeshesWithoutATexturedBasicMaterialAlone)
{
    ImageEditState builder;
    builder.setImportedImage(nullptr);
    Mesh untextured(std::string(), nullptr, MeshKind::Transparent);
    untextured.material = new MeshBasicMaterial(glm::vec3(1.0f));
    // A source picture on the mesh is not enough: its material has no picture, and that alone must
    // leave builder, adjustments and material as they were.
    untextured.sourceImage = QImage(2, 2, QImage::Format_RGBA8888);
    untextured.sourceImage.fill(Qt::red);
    builder.setImportedImage(&untextured);
    EXPECT_TRUE(builder.sourceImage.isNull());
    EXPECT_TRUE(untextured.imageAdjustments.empty());
    EXPECT_TRUE(static_cast<MeshBasicMaterial *>(untextured.material)->picture().isNull());
}

TEST(ImageMeshBuilder, GreyCopyKeepsAlpha)
{
    QImage picture(1, 1, QImage::Format_RGBA8888);
    // White stays 255 because the grey weights add up to 1, and the alpha of 77 must neither be
    // lost nor darken the colour.
    picture.setPixelColor(0, 0, QColor(255, 255, 255, 77));
    const QImage grey = greyCopy(picture);
    EXPECT_EQ(grey.pixelColor(0, 0), QColor(255, 255, 255, 77));
}

TEST_F(ModelLoaderTest, UndecodablePictureGivesNothing)
{
    // The extension leads to the picture route, where decoding fails; that has to end in an error
    // text, not an exception.
    const auto path = write("broken.jpg", "JFIF but not really");
    std::vector<Mesh *> meshes;
    EXPECT_NO_THROW(meshes = loader.load(path, 0, false));
    EXPECT_TRUE(meshes.empty());
    EXPECT_FALSE(loader.lastError.isEmpty());
}
