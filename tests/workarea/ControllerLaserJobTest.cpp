// The laser image on pictures of installed Debian packages (occt-misc's photos, gerbv's line
// art) and the laser vector on an imported drawing: the program a calculation exports moves as
// the one the window's generation wrote before the laser kinds ran headless
// (tests/data/toolpath/laser_programs.txt, written by that generation): the same motion lines
// in the same order and the same time estimate. Calculate runs them on the operation job to the
// same program, and a Stop at once leaves the record, its previews and its program.
//
// FENRIK_LASER_CAPTURE=<file> writes the programs of this build instead of comparing.
#include "ControllerFixture.h"
#include "ExportOnJob.h"
#include "ProgramReadBack.h"

#include <support/TestData.h>
#include <support/Wait.h>

#include <import/ImportResult.h>
#include <project/PathType.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <render/scene/Scene.h>
#include <render/view/ImportedMeshes.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace controllertest {
namespace {

const char *const kTerrainPhoto = "/usr/share/opencascade/data/images/terrain.gif";
const char *const kTilesPhoto = "/usr/share/opencascade/data/images/carrelage1.gif";
const char *const kLineArt = "/usr/share/doc/gerbv/examples/exposure/example.jpg";

// A 60 x 40 plate with a square window holding an island, and two holes, as a drawing program
// saves it.
const char *const kPlate = "0\nSECTION\n2\nENTITIES\n"
                           "0\nLWPOLYLINE\n8\noutline\n90\n4\n70\n1\n"
                           "10\n0\n20\n0\n10\n60\n20\n0\n10\n60\n20\n40\n10\n0\n20\n40\n"
                           "0\nLWPOLYLINE\n8\nwindow\n90\n4\n70\n1\n"
                           "10\n25\n20\n5\n10\n55\n20\n5\n10\n55\n20\n35\n10\n25\n20\n35\n"
                           "0\nLWPOLYLINE\n8\nisland\n90\n4\n70\n1\n"
                           "10\n35\n20\n15\n10\n45\n20\n15\n10\n45\n20\n25\n10\n35\n20\n25\n"
                           "0\nCIRCLE\n8\nholes\n10\n10\n20\n10\n30\n0\n40\n3\n"
                           "0\nCIRCLE\n8\nholes\n10\n10\n20\n30\n30\n0\n40\n4\n"
                           "0\nENDSEC\n0\nEOF\n";

struct ImageCase
{
    const char *name;
    const char *file;
    float width, height; // mm
    float x, y, angle;   // placement under the node
    float pitch;
    bool forward, dither, bidirectional;
    int scanAngle;
};

const ImageCase kImageCases[] = {
    {"terrain, dithered", kTerrainPhoto, 24.0f, 18.0f, 10.0f, 5.0f, 0.0f, 0.3f, true, true, false,
     0},
    {"terrain, both ways, turned", kTerrainPhoto, 20.0f, 14.0f, -4.0f, 8.0f, 30.0f, 0.4f, true,
     true, true, 0},
    {"tiles, reversed, columns", kTilesPhoto, 16.0f, 16.0f, 0.0f, 0.0f, 0.0f, 0.35f, false, true,
     true, 90},
    {"line art, grey", kLineArt, 30.0f, 20.0f, 3.0f, -6.0f, -15.0f, 0.5f, true, false, false, 0},
};

struct VectorCase
{
    const char *name;
    int mode;
    float indent;
    bool bidirectional;
    float interval;
    int scanAngle;
    int passes;
};

const VectorCase kVectorCases[] = {
    {"along the lines", 0, 0.0f, false, 0.2f, 0, 2},
    {"along the lines, indented", 0, 0.5f, false, 0.2f, 0, 1},
    {"one-way fill", 1, 0.0f, false, 0.8f, 30, 1},
    {"zig-zag fill, indented", 1, 0.3f, true, 1.0f, 0, 1},
    {"offset fill", 2, 0.2f, false, 1.2f, 0, 1},
};

class ControllerLaser : public ControllerTest
{
protected:
    // The picture imported as an image object w x h mm, turned by angle about Z at (x, y); null
    // where the package is not installed.
    Mesh *placePicture(const ImageCase &c)
    {
        QImage picture(QString::fromUtf8(c.file));
        if (picture.isNull())
            return nullptr;
        ImportedNode node;
        node.kind = ImportedNode::Kind::Picture;
        node.image = picture;
        node.size = glm::vec2(c.width, c.height);
        Mesh *image = buildImportedMesh(node, c.file, controller->tracing().traceState());
        EXPECT_NE(scene->attachToAxisNode(image), nullptr);
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(c.x, c.y, 0.0f));
        m = glm::rotate(m, glm::radians(c.angle), glm::vec3(0, 0, 1));
        image->setMatrix(m, false);
        image->updateMatrixWorld();
        return image;
    }

    std::unique_ptr<LaserImagePath> imageRecord(const ImageCase &c, const Mesh *image)
    {
        auto record = std::make_unique<LaserImagePath>();
        record->setPathName(QStringLiteral("Picture"));
        record->setSelectedMeshes({image->id});
        record->setSpeed(1500.0f);
        record->setLaserPower(70.0f);
        record->setLineInterval(c.pitch);
        record->setForward(c.forward);
        record->setBranches(c.dither);
        record->setBidirectional(c.bidirectional);
        record->setScanAngle(c.scanAngle);
        return record;
    }

    std::vector<Mesh *> importPlate()
    {
        const QString drawing = dir.filePath("plate.dxf");
        QFile file(drawing);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPlate);
        file.close();
        return importShapes(drawing);
    }

    std::unique_ptr<LaserVectorPath> vectorRecord(const VectorCase &c,
                                                  const std::vector<Mesh *> &outlines)
    {
        auto record = std::make_unique<LaserVectorPath>();
        record->setPathName(QStringLiteral("Outlines"));
        std::vector<std::string> uuids;
        for (const Mesh *mesh : outlines)
            uuids.push_back(mesh->id);
        record->setSelectedMeshes(uuids);
        record->setLaserMode(c.mode);
        record->setIndentDistance(c.indent);
        record->setBidirectional(c.bidirectional);
        record->setLineInterval(c.interval);
        record->setScanAngle(c.scanAngle);
        record->setPassesNum(c.passes);
        record->setSpeed(1200.0f);
        record->setLaserPower(60.0f);
        return record;
    }

    // The answer, the time estimate and the motion lines of the exported program (its
    // comments, which carry the header and the date, left out).
    std::string programText(Paths &record, std::int32_t answer)
    {
        std::ostringstream out;
        char line[160];
        std::snprintf(line, sizeof line, "answer %d time %.9g\n", answer,
                      record.getProcessingTime());
        out << line;
        if (answer != 0)
            return out.str();
        record.setPathState(1);
        QString error;
        const std::string program = exportOnJob({&record}, 0, &error);
        EXPECT_FALSE(program.empty()) << error.toStdString();
        readback::noteDigest(program);
        std::istringstream in(program);
        std::string text;
        while (std::getline(in, text))
            if (!text.empty() && text[0] != ';')
                out << text << "\n";
        return out.str();
    }

    // The record calculated again on the operation job, as Calculate runs it: its answer.
    std::int32_t onTheJob(Paths &record)
    {
        EXPECT_TRUE(OperationJobs::runsAsOperationJob(record));
        std::optional<std::int32_t> answer;
        const std::int32_t started =
            controller->jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; });
        if (started != DesignAreaController::kJobStarted)
            return started;
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
        return answer.value_or(toolpath::kGenerationFailed);
    }

    // On the job the same program; then a run stopped at once keeps the record as it was.
    void expectTheJobsProgram(Paths &record, const std::string &inline_)
    {
        const std::int32_t answer = onTheJob(record);
        EXPECT_EQ(programText(record, answer), inline_);
        const auto names = record.getGcodeMeshUuidMap();
        const double seconds = record.getProcessingTime();
        std::optional<std::int32_t> stopped;
        ASSERT_EQ(controller->jobs().startShapeJob(record, [&](std::int32_t a) { stopped = a; }),
                  DesignAreaController::kJobStarted);
        controller->jobs().cancelOperationJob();
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return stopped.has_value(); }, 60000));
        EXPECT_EQ(*stopped, toolpath::kGenerationStopped);
        EXPECT_EQ(record.getGcodeMeshUuidMap(), names);
        EXPECT_EQ(record.getProcessingTime(), seconds);
        EXPECT_EQ(previewsInScene(record), 1u * names.at(0).size());
        EXPECT_EQ(programText(record, 0), inline_);
    }

    QTemporaryDir dir;
};

TEST_F(ControllerLaser, ProgramsMoveAsTheWindowsGenerationWroteThem)
{
    const char *capture = std::getenv("FENRIK_LASER_CAPTURE");
    const QString goldenPath =
        fenrik::test::testDataPath(QStringLiteral("toolpath/laser_programs.txt"));
    const std::map<std::string, std::string> golden = readGoldenCases(goldenPath);
    if (!capture)
        ASSERT_FALSE(golden.empty()) << goldenPath.toStdString();
    std::string written;
    const auto check = [&](const std::string &name, const std::string &text) {
        written += "case " + name + "\n" + text;
        if (capture)
            return;
        const auto found = golden.find(name);
        ASSERT_NE(found, golden.end()) << name;
        EXPECT_EQ(text, found->second) << name;
    };
    int pictures = 0;
    for (const ImageCase &c : kImageCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Mesh *image = placePicture(c);
        if (!image)
            continue;
        ++pictures;
        std::unique_ptr<LaserImagePath> record = imageRecord(c, image);
        const std::int32_t answer = calculateOnJob(*record);
        EXPECT_EQ(answer, 0) << DesignAreaController::jobResultMessage(PathType::kLaserImage,
                                                                        answer)
                                    .toStdString();
        const std::string text = programText(*record, answer);
        check(c.name, text);
        if (answer == 0)
            expectTheJobsProgram(*record, text);
    }
    for (const VectorCase &c : kVectorCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::unique_ptr<LaserVectorPath> record = vectorRecord(c, importPlate());
        const std::int32_t answer = calculateOnJob(*record);
        EXPECT_EQ(answer, 0) << DesignAreaController::jobResultMessage(PathType::kLaserVector,
                                                                        answer)
                                    .toStdString();
        const std::string text = programText(*record, answer);
        check(c.name, text);
        if (answer == 0)
            expectTheJobsProgram(*record, text);
    }
    if (capture) {
        QFile out(QString::fromUtf8(capture));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written.data(), static_cast<qint64>(written.size()));
    }
    if (pictures == 0)
        GTEST_SKIP() << "no occt-misc or gerbv pictures";
}

} // namespace
} // namespace controllertest
