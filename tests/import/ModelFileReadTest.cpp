// Files read into plain nodes through the import area alone: the routes by
// extension, their stages, and a stop asked for before or while they read.

#include "DxfFixture.h"
#include "TestFiles.h"

#include <import/ModelImport.h>
#include <import/dxf/internal/DxfReader.h>

#include <platform/Job.h>

#include <support/CaseName.h>
#include <support/QtPrinters.h>
#include <support/TestData.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

class ModelFileRead : public ::testing::Test
{
protected:
    std::wstring write(const QString &name, const QByteArray &content)
    {
        return writeTestFile(dir, name, content);
    }

    QTemporaryDir dir;
    InlineJobContext context;
    std::vector<int> stages;
    ImportStages record = [this](int n) { stages.push_back(n); };
};

TEST_F(ModelFileRead, ObjBecomesOneModelWithGeneratedNormals)
{
    const auto path = write("part.obj", "v 0 0 0\nv 2 0 0\nv 0 3 0\nv 0 0 4\nf 1 2 3\nf 1 2 4\n");
    ImportResult result = readModelFile(path, 0, false, context, record);
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    EXPECT_EQ(stages, (std::vector<int>{1, 3, 4, 5}));
    const ImportedNode &model = result.nodes.front();
    EXPECT_EQ(model.kind, ImportedNode::Kind::Model);
    EXPECT_EQ(QString::fromStdString(model.name), QString::fromStdWString(path));
    // The OBJ's mesh hangs below the root node: no colour of its own.
    EXPECT_FALSE(model.colour.has_value());
    EXPECT_EQ(model.mesh.primitive, MeshPrimitive::Triangles);
    EXPECT_EQ(model.mesh.indices.size(), 6u);
    ASSERT_EQ(model.mesh.normals.size(), model.mesh.positions.size());
    for (const glm::vec3 &n : model.mesh.normals)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

TEST_F(ModelFileRead, PictureKeepsItsPixelsTopRowFirstAndATenthMillimetrePerPixel)
{
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixelColor(0, 0, Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("photo.png")));
    ImportResult result =
        readModelFile(dir.filePath("photo.png").toStdWString(), 0, false, context, record);
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    EXPECT_EQ(stages, std::vector<int>{2});
    const ImportedNode &node = result.nodes.front();
    EXPECT_EQ(node.kind, ImportedNode::Kind::Picture);
    EXPECT_TRUE(node.name.empty());
    EXPECT_FLOAT_EQ(node.size.x, 10.0f);
    EXPECT_FLOAT_EQ(node.size.y, 5.0f);
    ASSERT_EQ(node.image.size(), QSize(100, 50));
    EXPECT_EQ(node.image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(QString::fromStdString(result.path), dir.filePath("photo.png"));
}

// Issue 34: the mesh library's own words ("No suitable reader found ...", "Failed to
// determine STL storage representation") reached the user.
TEST_F(ModelFileRead, FileOfNoKnownKindSaysWhatCanBeImported)
{
    const struct
    {
        const char *name;
        QByteArray content;
        const char *error;
    } cases[] = {
        {"notes.xyzq", "just some words\n",
         "This kind of file cannot be imported. Import STL, OBJ or STEP models, DXF or SVG "
         "drawings or pictures; export a model made in another program as STL or STEP first."},
        // No extension, and a header that names STL: the library takes it for one.
        {"scan", QByteArray("made by STL writer\n") + QByteArray(100, 'x'),
         "The file is taken for an STL model but is not one that can be read. Export the model "
         "again as STL from the program that made it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult result =
            readModelFile(write(QLatin1String(c.name), c.content), 0, false, context);
        EXPECT_TRUE(result.nodes.empty());
        EXPECT_EQ(result.error.toStdString(), c.error);
    }
}

// A picture named .jpeg went to the mesh library, which has no reader for it.
TEST_F(ModelFileRead, JpegNamedPictureIsReadAsAPicture)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    const ImportResult result = readModelFile(write("photo.jpeg", bytes), 0, false, context);
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
}

TEST_F(ModelFileRead, DrawingGivesItsLayersInNameOrderWithTheirObjects)
{
    using namespace dxftest;
    const auto path = write(
        "plate.dxf", QByteArray::fromStdString(drawing(line("B", 0, 0, 10, 0) +
                                                       line("B", 20, 5, 30, 5) +
                                                       circle("A", 5, 5, 2))));
    ImportResult result = readModelFile(path, 0, false, context, record);
    ASSERT_EQ(result.nodes.size(), 2u) << result.error.toStdString();
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 4, 4, 4, 5}));
    const ImportedNode &a = result.nodes[0];
    const ImportedNode &b = result.nodes[1];
    EXPECT_EQ(a.kind, ImportedNode::Kind::Layer);
    EXPECT_EQ(a.name, "A");
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_EQ(a.children[0].kind, ImportedNode::Kind::Circle);
    EXPECT_EQ(a.children[0].name, "circle_");
    EXPECT_EQ(a.children[0].centre, glm::vec2(5.0f, 5.0f));
    EXPECT_FLOAT_EQ(a.children[0].radius, 2.0f);
    EXPECT_EQ(b.name, "B");
    ASSERT_EQ(b.children.size(), 2u);
    for (const ImportedNode &line : b.children) {
        EXPECT_EQ(line.kind, ImportedNode::Kind::Polyline);
        EXPECT_EQ(line.name, "spline_");
        ASSERT_EQ(line.polylines.size(), 1u);
        EXPECT_EQ(line.polylines[0].size(), 2u);
    }
    EXPECT_EQ(b.children[1].polylines[0][1], glm::vec3(30.0f, 5.0f, 0.0f));
}

struct StopCase
{
    enum Source
    {
        Text,    // content written as it stands
        Step,    // the STEP part of the test data
        Picture, // a small PNG
    };
    const char *file;
    Source source;
    QByteArray content;
};

class StoppedRead : public ModelFileRead, public ::testing::WithParamInterface<StopCase>
{
};

// A stop asked for before the read begins ends every route at once, with
// JobCancelled rather than an empty result that would pass for a failure.
TEST_P(StoppedRead, EndsWithJobCancelled)
{
    const StopCase &c = GetParam();
    std::wstring path;
    if (c.source == StopCase::Step) {
        path = fenrik::test::testDataPath(QStringLiteral("render/holed_plate.step")).toStdWString();
    } else if (c.source == StopCase::Picture) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::black);
        ASSERT_TRUE(picture.save(dir.filePath(QString::fromLatin1(c.file))));
        path = dir.filePath(QString::fromLatin1(c.file)).toStdWString();
    } else {
        path = write(QString::fromLatin1(c.file), c.content);
    }
    context.cancelRequested = true;
    EXPECT_THROW(readModelFile(path, 0, false, context), JobCancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, StoppedRead,
    ::testing::Values(
        StopCase{"part.obj", StopCase::Text, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        StopCase{"holed_plate.step", StopCase::Step, QByteArray()},
        StopCase{"plate.dxf", StopCase::Text,
                 QByteArray::fromStdString(dxftest::drawing(dxftest::line("0", 0, 0, 1, 1)))},
        StopCase{"logo.svg", StopCase::Text,
                 "<svg xmlns='http://www.w3.org/2000/svg' width='72' height='72'>"
                 "<path d='M0 0 L72 72'/></svg>"},
        StopCase{"photo.png", StopCase::Picture, QByteArray()}),
    [](const ::testing::TestParamInfo<StopCase> &c) {
        return fenrik::test::caseName(c.param.file);
    });

// dime stops reading when the reader's progress says so; nothing is kept.
TEST(DxfReader, StopsWhenItsProgressSaysSoAndKeepsNothing)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("many.dxf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::string entities;
    for (int i = 0; i < 2000; ++i)
        entities += dxftest::line("0", i, 0, i, 1);
    f.write(QByteArray::fromStdString(dxftest::drawing(entities)));
    f.close();
    int calls = 0;
    dxfwrap::DxfReader reader(f.fileName().toStdWString(), [&calls](double) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(reader.report.stopped);
    EXPECT_FALSE(reader.report.read);
    EXPECT_TRUE(reader.geometries.empty());

    dxfwrap::DxfReader whole(f.fileName().toStdWString(), [](double) { return true; });
    EXPECT_FALSE(whole.report.stopped);
    EXPECT_EQ(whole.geometries.size(), 2000u);
}

// A path the system would not read was reported in the system's English ("Is a directory",
// "Too many levels of symbolic links") inside a translated sentence: the user gets what
// happened and what to do, all of it translatable.
TEST_F(ModelFileRead, RefusedPathSaysWhyInTheLoadersOwnWords)
{
    const char *const folder = "The path is a folder, not a file. Choose a file inside it.";
    const char *const circle =
        "The file is a link that leads in a circle. Choose the file it should lead to.";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("part.stl")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("part.obj")));
    const QString loop = dir.filePath(QStringLiteral("loop.stl"));
    ASSERT_TRUE(QFile::link(loop, loop));
    const struct
    {
        QString path;
        const char *error;
    } cases[] = {
        {dir.filePath(QStringLiteral("part.stl")), folder},
        {dir.filePath(QStringLiteral("part.obj")), folder},
        {loop, circle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ImportResult result = readModelFile(c.path.toStdWString(), 0, false, context);
        EXPECT_TRUE(result.nodes.empty());
        EXPECT_EQ(result.error, QLatin1String(c.error));
    }
}
