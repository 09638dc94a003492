// The four-axis rough / middle / finish operation on the controller's operation job: what is
// refused before the job, the program and stage previews of a run on a real part, the
// program's frame and stock lines, and the export of the operation alone.

#include "ControllerFixture.h"
#include "ExportOnJob.h"
#include "ProgramReadBack.h"

#include "../fouraxis/CombinedProgramChecks.h"
#include "../fouraxis/FclReference.h"

#include <support/StallMeter.h>
#include <support/Wait.h>

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/job/FourAxisJob.h>
#include <fouraxis/job/StageRecords.h>
#include <fouraxis/radial/PlannerMesh.h>
#include <import/step/StepReader.h>
#include <project/operation/RotationV4DPath.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <tridexel/TriDexelProgram.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <glm/geometric.hpp>
#include <optional>
#include <sstream>

namespace controllertest {
namespace {

constexpr char kScrew[] = "/usr/share/opencascade/data/step/screw.step";

class FourAxisJobs : public ControllerTest
{
protected:
    // The screw's faces under the coordinate node, turned so its long axis is X.
    Mesh *addScrew()
    {
        MeshData faces, edges;
        if (!QFileInfo::exists(kScrew) || !readStepFile(kScrew, faces, edges))
            return nullptr;
        std::vector<glm::vec3> soup;
        std::vector<std::uint32_t> indices;
        for (const fouraxis::MeshTriangle &t : fouraxis::plannerMeshFromMeshData(faces).triangles)
            for (const auto &c : t.corners) {
                indices.push_back(std::uint32_t(soup.size()));
                soup.emplace_back(c[0], c[1], c[2]);
            }
        Mesh *mesh = Mesh::createPhongMesh(soup, indices, {}, {});
        AxisNodeMesh *node = scene->currentAxisNode();
        node->add(mesh);
        node->updateMatrixWorld();
        mesh->updateBoundingBox();
        return mesh;
    }

    std::int32_t run(RotationV4DPath &record, QString *notice = nullptr)
    {
        std::optional<std::int32_t> answer;
        const std::int32_t started = controller->jobs().startFourAxisJob(
            record, [&answer](std::int32_t a) { answer = a; }, notice);
        if (started != DesignAreaController::kJobStarted)
            return started;
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 120000));
        return answer.value_or(toolpath::kGenerationFailed);
    }

    // A round bar about the world's X axis, where the stock sits without a grid, holding the
    // mesh with 2 mm to spare around it and 5 mm at each end.
    void barAround(Mesh *mesh)
    {
        const Box3 box = mesh->worldBoundingBox();
        const double reach = std::max({std::fabs(box.min.y), std::fabs(box.max.y),
                                       std::fabs(box.min.z), std::fabs(box.max.z)});
        StockInfo &stock = manager->projectData().stStockInfo;
        stock.StockShape = 0;
        stock.diameter = 2.0 * (std::sqrt(2.0) * reach + 2.0);
        stock.length = 2.0 * std::max(std::fabs(box.min.x), std::fabs(box.max.x)) + 10.0;
    }

    void setUpRecord(RotationV4DPath &record, Mesh *target)
    {
        record.setPathName(QStringLiteral("Four axis"));
        record.ensureFourAxisTools();
        if (target)
            record.setSelectedMeshes({target->id});
    }
};

TEST_F(FourAxisJobs, RefusalsComeBeforeTheJobWithTheirReason)
{
    Mesh *bar = addBox(glm::vec3(0, -3, -3), glm::vec3(20, 6, 6));
    struct Case
    {
        const char *what;
        std::function<void(RotationV4DPath &)> change;
        const char *message;
    };
    const Case cases[] = {
        {"two tools",
         [](RotationV4DPath &r) {
             QList<Tool *> tools = r.getTools();
             delete tools.takeLast();
             r.setTools(tools);
         },
         "Select three tools in rough, middle, finish order."},
        {"tapered rough", [](RotationV4DPath &r) { r.getTools()[0]->setToolType(7); },
         "Unsupported four-axis cutter. Rough/middle: flat or ball; finish: flat, ball or "
         "tapered."},
        {"V-bit finish", [](RotationV4DPath &r) { r.getTools()[2]->setToolType(2); },
         "Unsupported four-axis cutter. Rough/middle: flat or ball; finish: flat, ball or "
         "tapered."},
        // The type of every tool is checked before the first stickout.
        {"stickout then type",
         [](RotationV4DPath &r) {
             r.getTools()[0]->setStickoutLength(0);
             r.getTools()[2]->setToolType(2);
         },
         "Unsupported four-axis cutter. Rough/middle: flat or ball; finish: flat, ball or "
         "tapered."},
        {"middle stickout 0", [](RotationV4DPath &r) { r.getTools()[1]->setStickoutLength(0); },
         "Tool stickout length must be positive."},
        {"nothing chosen", [](RotationV4DPath &r) { r.setSelectedMeshes({}); },
         "Select the model to machine."},
    };
    for (const Case &c : cases) {
        RotationV4DPath record;
        setUpRecord(record, bar);
        c.change(record);
        EXPECT_EQ(controller->jobs().startFourAxisJob(record, nullptr),
                  DesignAreaController::kFourAxisRefused)
            << c.what;
        EXPECT_EQ(record.getLastError().toStdString(), c.message) << c.what;
        EXPECT_TRUE(record.getProgram().empty()) << c.what;
    }
}

// The stock must hold the part: a bar too thin for it, or a stock moved off it along the axis,
// is refused before any planning; one that holds it starts the job.
TEST_F(FourAxisJobs, AModelOutsideTheStockIsRefused)
{
    // From x 0 to 20, 6 x 6 about the X axis.
    Mesh *bar = addBox(glm::vec3(10, 0, 0), glm::vec3(20, 6, 6));
    ASSERT_LT(glm::distance(bar->worldBoundingBox().min, glm::vec3(0, -3, -3)), 1e-4f);
    struct Case
    {
        const char *what;
        int shape;
        glm::vec3 size; // length, width or diameter, height
        glm::vec3 centre;
        bool fits;
    };
    const Case cases[] = {
        // The bar's edges lie hypot(3, 3) from its axis.
        {"round bar too thin", 0, glm::vec3(30, 8, 0), glm::vec3(10, 0, 0), false},
        {"round bar around it", 0, glm::vec3(30, 8.6f, 0), glm::vec3(10, 0, 0), true},
        {"box too low", 1, glm::vec3(30, 8, 5), glm::vec3(10, 0, 0), false},
        {"box shifted off its end", 1, glm::vec3(30, 8, 8), glm::vec3(20, 0, 0), false},
        {"box off centre around it", 1, glm::vec3(30, 12, 10), glm::vec3(10, 1, -0.5f), true},
    };
    for (const Case &c : cases) {
        StockInfo &stock = manager->projectData().stStockInfo;
        stock.StockShape = c.shape;
        stock.length = c.size.x;
        stock.diameter = stock.width = c.size.y;
        stock.height = c.size.z;
        addStock(-0.5f * c.size, 0.5f * c.size);
        Mesh *grid = scene->findMesh("grid");
        ASSERT_NE(grid, nullptr);
        grid->setPosition(c.centre);
        grid->updateMatrixWorld();
        RotationV4DPath record;
        setUpRecord(record, bar);
        std::optional<std::int32_t> answer;
        const std::int32_t started =
            controller->jobs().startFourAxisJob(record, [&answer](std::int32_t a) { answer = a; });
        if (!c.fits) {
            EXPECT_EQ(started, DesignAreaController::kFourAxisRefused) << c.what;
            EXPECT_EQ(record.getLastError().toStdString(),
                      "The model does not fit inside the stock. Enlarge the stock or move the "
                      "model into it.")
                << c.what;
            continue;
        }
        EXPECT_EQ(started, DesignAreaController::kJobStarted)
            << c.what << ": " << record.getLastError().toStdString();
        controller->jobs().cancelOperationJob();
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    }
}

// The number after `key` on the program's first line that holds it; NaN without one.
double numberAfter(const std::string &program, const std::string &key)
{
    const std::size_t at = program.find(key);
    return at == std::string::npos ? std::nan("") : std::atof(program.c_str() + at + key.size());
}

// The running time of a program's motions by hand: each G0/G1 line the longer of its straight
// XYZ length at its feed (G0 at `rapid`) and its A turn at 1800 degrees a minute, in seconds.
double secondsByHand(const std::string &program, double rapid)
{
    std::istringstream lines(program);
    std::string line;
    double at[4] = {0, 0, 0, 0};
    double feed = 0, minutes = 0;
    int motion = -1;
    while (std::getline(lines, line)) {
        const std::size_t cut = line.find_first_of(";(");
        std::istringstream words(line.substr(0, cut));
        double next[4] = {at[0], at[1], at[2], at[3]};
        bool moved = false;
        std::string word;
        while (words >> word) {
            const char letter = word[0];
            const double value = std::atof(word.c_str() + 1);
            if (letter == 'G' && (value == 0 || value == 1))
                motion = int(value);
            else if (letter == 'F' && value > 0)
                feed = value;
            else if (const char *axis = std::strchr("XYZA", letter); axis && letter) {
                next[axis - "XYZA"] = value;
                moved = true;
            }
        }
        if (!moved || motion < 0)
            continue;
        const double length = std::hypot(next[0] - at[0], next[1] - at[1], next[2] - at[2]);
        const double turn = std::fabs(next[3] - at[3]);
        minutes += std::max(length / (motion == 0 ? rapid : feed), turn / 1800.0);
        std::copy(next, next + 4, at);
    }
    return minutes * 60.0;
}

// The fastest the tool moves over the part against the fastest feed the program names on a
// block that does not turn A, replaying its G1 blocks as a controller under G94 does: F over the
// block's X/Y/Z length, or in degrees a minute on a block that only turns A. The part turns
// by A about X, so the tip's path over it is the tip turned by -A.
double fastestOverThePartPerFeed(const std::string &program)
{
    std::istringstream lines(program);
    std::string line;
    double at[4] = {0, 0, 0, 0};
    double feed = 0, fastestFeed = 0, fastestSpeed = 0;
    int motion = -1;
    while (std::getline(lines, line)) {
        const std::size_t cut = line.find_first_of(";(");
        std::istringstream words(line.substr(0, cut));
        double next[4] = {at[0], at[1], at[2], at[3]};
        std::string word;
        while (words >> word) {
            const double value = std::atof(word.c_str() + 1);
            if (word[0] == 'G' && (value == 0 || value == 1))
                motion = int(value);
            else if (word[0] == 'F')
                feed = value;
            else if (const char *axis = std::strchr("XYZA", word[0]); axis && word[0])
                next[axis - "XYZA"] = value;
        }
        const double length = std::hypot(next[0] - at[0], next[1] - at[1], next[2] - at[2]);
        const double turn = next[3] - at[3];
        if (motion == 1 && (length > 0 || turn != 0) && feed > 0) {
            if (turn == 0)
                fastestFeed = std::max(fastestFeed, feed);
            const double minutes = (length > 0 ? length : std::fabs(turn)) / feed;
            const auto tip = [&](double t, double p[3]) {
                const double y = at[1] + t * (next[1] - at[1]), z = at[2] + t * (next[2] - at[2]);
                const double a = -(at[3] + t * turn) * M_PI / 180.0;
                p[0] = at[0] + t * (next[0] - at[0]);
                p[1] = std::cos(a) * y - std::sin(a) * z;
                p[2] = std::sin(a) * y + std::cos(a) * z;
            };
            const int steps = std::max(1, int(std::ceil(std::fabs(turn) / 0.1)));
            double over = 0, last[3], p[3];
            tip(0, last);
            for (int i = 1; i <= steps; ++i) {
                tip(double(i) / steps, p);
                over += std::hypot(p[0] - last[0], p[1] - last[1], p[2] - last[2]);
                std::copy(p, p + 3, last);
            }
            fastestSpeed = std::max(fastestSpeed, over / minutes);
        }
        std::copy(next, next + 4, at);
    }
    return fastestFeed > 0 ? fastestSpeed / fastestFeed : 0.0;
}

// A box stock that sits off the part's middle: the roughing must start from a radius about
// the program's rotary axis that takes in every corner of the box as the simulation places it,
// not from half the box's diagonal, which leaves the far corner standing.
TEST_F(FourAxisJobs, TheRoughingTakesInEveryCornerOfABoxStock)
{
    Mesh *bar = addBox(glm::vec3(10, 0, 0), glm::vec3(20, 6, 6));
    StockInfo &stock = manager->projectData().stStockInfo;
    stock.StockShape = 1;
    stock.length = 30;
    stock.width = 12;
    stock.height = 10;
    addStock(glm::vec3(-15, -6, -5), glm::vec3(15, 6, 5));
    Mesh *grid = scene->findMesh("grid");
    grid->setPosition(glm::vec3(10, 1, -0.5f));
    grid->updateMatrixWorld();
    RotationV4DPath record;
    setUpRecord(record, bar);
    ASSERT_EQ(run(record), 0) << record.getLastError().toStdString();
    const std::string program = record.programForCurrentTools();
    const double radius = numberAfter(program, "; Cylinder stock radius mm: ");
    ASSERT_TRUE(std::isfinite(radius)) << "no stock radius in the roughing block";
    // The stock line is the box in the program's frame, whose Y = Z = 0 is the rotary axis.
    const double y[2] = {numberAfter(program, "|miny="), numberAfter(program, "|maxy=")};
    const double z[2] = {numberAfter(program, "|minz="), numberAfter(program, "|maxz=")};
    double farthest = 0;
    for (double a : y)
        for (double b : z)
            farthest = std::max(farthest, std::hypot(a, b));
    // The part sits 1 mm and 0.5 mm off the box's middle: hypot(7, 5.5), not hypot(6, 5).
    EXPECT_NEAR(farthest, std::hypot(7.0, 5.5), 1e-3);
    // The roughing block gives its radius to three places.
    EXPECT_GE(radius, farthest - 5e-4);
    EXPECT_LE(radius, farthest + 1e-3);
}

// A job that fails keeps the record's last program and previews, and says why.
TEST_F(FourAxisJobs, ASpindleAtRestIsRefusedByTheJobAndNothingChanges)
{
    Mesh *bar = addBox(glm::vec3(0, -3, -3), glm::vec3(20, 6, 6));
    RotationV4DPath record;
    setUpRecord(record, bar);
    record.getTools()[0]->setSpindleSpeed(0);
    EXPECT_EQ(run(record), DesignAreaController::kFourAxisRefused);
    EXPECT_EQ(record.getLastError().toStdString(),
              "Four-axis stages that cut need a spindle speed of at least 1 rpm");
    EXPECT_TRUE(record.getGcodeMeshUuidMap().empty());
}

// Stop at once: the job ends stopped and the record keeps what it had.
TEST_F(FourAxisJobs, AStoppedJobLeavesTheRecordAsItWas)
{
    Mesh *screw = addScrew();
    ASSERT_NE(screw, nullptr) << "missing " << kScrew;
    barAround(screw);
    RotationV4DPath record;
    setUpRecord(record, screw);
    std::optional<std::int32_t> answer;
    ASSERT_EQ(
        controller->jobs().startFourAxisJob(record, [&answer](std::int32_t a) { answer = a; }),
        DesignAreaController::kJobStarted);
    controller->jobs().cancelOperationJob();
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(answer.value_or(0), toolpath::kGenerationStopped);
    EXPECT_TRUE(record.getProgram().empty());
    EXPECT_TRUE(record.getGcodeMeshUuidMap().empty());
    EXPECT_TRUE(record.getLastError().isEmpty());
}

TEST_F(FourAxisJobs, TheScrewGetsItsProgramPreviewsAndExport)
{
    // The coordinate node off the world's origin: the program's frame line must carry it.
    scene->currentAxisNode()->setPosition(glm::vec3(12.5f, -7.25f, 3.0f));
    scene->currentAxisNode()->updateMatrixWorld();
    Mesh *screw = addScrew();
    ASSERT_NE(screw, nullptr) << "missing " << kScrew;
    barAround(screw);
    RotationV4DPath record;
    setUpRecord(record, screw);
    // A rough tool too wide for the thread's roots leaves rest for a thin, long middle tool.
    record.getTools()[0]->setDiameter(6.0);
    record.getTools()[1]->setDiameter(2.0);
    record.getTools()[1]->setStickoutLength(60.0);
    QString notice;
    // The window's thread while the job plans and ends: its previews and the program's time
    // are made on the job, and only hung into the scene here.
    std::optional<fenrik::test::StallMeter> meter(std::in_place, 1);
    ASSERT_EQ(run(record, &notice), 0) << record.getLastError().toStdString();
    const qint64 stall = meter->longestMs();
    meter.reset();
    const std::string program = record.programForCurrentTools();
    ASSERT_FALSE(program.empty());
    // Every stage is planned; a rest stage with nothing to mill is named, not hidden.
    const bool rest = program.find("name=REST_MILLING") != std::string::npos;
    EXPECT_TRUE(rest);
    EXPECT_NE(program.find("T2 M6\n"), std::string::npos);
    EXPECT_EQ(notice.isEmpty(), rest) << notice.toStdString();
    std::istringstream lines(program);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first.rfind(";@FNK|TRIDEXEL_TRANSFORM|m00=", 0), 0u) << first;
    std::size_t fields = 0;
    for (char ch : first)
        fields += ch == '=' ? 1 : 0;
    EXPECT_EQ(fields, 16u);
    EXPECT_EQ(second.rfind(";@FNK|TRIDEXEL_STOCK|minx=", 0), 0u) << second;
    EXPECT_NE(program.find("name=ROUGHING"), std::string::npos);
    EXPECT_NE(program.find("T1 M6\n"), std::string::npos);
    EXPECT_NE(program.find("S12000 M3\n"), std::string::npos);
    EXPECT_NE(program.find("name=FINISHING"), std::string::npos);
    EXPECT_NE(program.find("T3 M6\n"), std::string::npos);
    // Each stage's previews, kept by the store for the record.
    const auto map = record.getGcodeMeshUuidMap();
    ASSERT_EQ(map.size(), rest ? 3u : 2u);
    EXPECT_EQ(map.begin()->first, 0);
    EXPECT_EQ(map.count(1), rest ? 1u : 0u);
    EXPECT_EQ(map.rbegin()->first, 2);
    EXPECT_EQ(previewsInScene(record), map.size());
    const cam::StoredLayers *stored = controller->toolpathStore().find(record.getId(), map);
    ASSERT_NE(stored, nullptr);
    // Each preview shows the very toolpath the store keeps for its stage.
    std::size_t points = 0;
    for (const auto &[stage, paths] : *stored)
        for (const cam::StoredToolpath &t : paths) {
            ASSERT_NE(t.value.path, nullptr) << "stage " << stage;
            Mesh *mesh = scene->findMeshRecursive(t.previewId);
            ASSERT_NE(mesh, nullptr) << "stage " << stage;
            const auto *geometry = dynamic_cast<const GCodeGeometry *>(mesh->geometry);
            ASSERT_NE(geometry, nullptr) << "stage " << stage;
            EXPECT_EQ(geometry->sourceToolpath, t.value.path) << "stage " << stage;
            EXPECT_EQ(geometry->position.values, t.value.path->positions) << "stage " << stage;
            points += t.value.path->positions.size();
        }
    std::printf("four-axis previews of %zu points: longest event-loop stall %lld ms\n", points,
                static_cast<long long>(stall));
    // Told, not held: a loaded machine's scheduler decides a bound.
    RecordProperty("longest_stall_ms", static_cast<int>(stall));

    // The simulation's reading of the program: its moves, carried into the scene by the frame
    // line, lie on the preview the view shows.
    tridexel::TriDexelLoadOptions plain;
    plain.rotaryProgram = true;
    const tridexel::TriDexelProgram parsed = tridexel::parseTriDexelProgram(program, plain);
    // Each stage's moves lie on its own preview: the points of all of them.
    std::vector<glm::vec3> shown;
    for (const auto &[stage, ids] : map)
        for (const auto &id : ids) {
            Mesh *preview = scene->findMeshRecursive(id);
            ASSERT_NE(preview, nullptr) << "stage " << stage;
            preview->updateMatrixWorld();
            for (const glm::vec3 &p : preview->geometry->position.values)
                shown.push_back(glm::vec3(preview->worldMatrix * glm::vec4(p, 1.0f)));
        }
    const auto &m = parsed.displayTransform;
    ASSERT_GT(parsed.moves.size(), 100u);
    const std::size_t stride = parsed.moves.size() / 40;
    for (std::size_t k = 0; k < parsed.moves.size(); k += stride) {
        const tridexel::Vec3 &q = parsed.moves[k].endPosition;
        const glm::vec3 world(float(m[0] * q[0] + m[4] * q[1] + m[8] * q[2] + m[12]),
                              float(m[1] * q[0] + m[5] * q[1] + m[9] * q[2] + m[13]),
                              float(m[2] * q[0] + m[6] * q[1] + m[10] * q[2] + m[14]));
        float nearest = 1e9f;
        for (const glm::vec3 &p : shown)
            nearest = std::min(nearest, glm::distance(p, world));
        EXPECT_LT(nearest, 2e-3f) << "move " << k << " at " << world.x << ", " << world.y << ", "
                                  << world.z;
    }

    // Exported alone as every operation is: the header, then the program as kept.
    record.setPathState(1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("four.nc"));
    QString error;
    ASSERT_TRUE(exportFileOnJob({&record}, file, &error)) << error.toStdString();
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const std::string text = out.readAll().toStdString();
    readback::noteDigest(text);
    EXPECT_NE(text.find(";@FNK|BEGIN"), std::string::npos);
    EXPECT_NE(text.find(program), std::string::npos);
    // The header's time is the program's, reckoned at the header's own top feed for rapids.
    const double top = numberAfter(text, ";@FNK|MAXFEEDRATE|value=");
    const double byHand = secondsByHand(program, top > 0 ? top : 3000.0);
    EXPECT_GT(byHand, 10.0);
    EXPECT_NEAR(numberAfter(text, ";@FNK|TIME|seconds="), byHand, byHand * 1e-5);
    // Blocks that turn A far while X, Y and Z barely move keep the tool's speed over the part
    // at the feed: under G94 their F applies to that tiny length.
    const double fastest = fastestOverThePartPerFeed(program);
    EXPECT_GT(fastest, 0.5);
    EXPECT_LT(fastest, 1.001);

    // Other tools than the program was made with: nothing to export any more.
    record.getTools()[0]->setSpindleSpeed(9000);
    EXPECT_TRUE(record.programForCurrentTools().empty());
}

// The finish tool as the program's own tool line names it.
std::optional<fouraxis::ToolBody> finishToolOf(const std::string &program)
{
    const std::size_t at = program.find(";@FNK|TOOL|number=3|");
    if (at == std::string::npos)
        return std::nullopt;
    const std::string line = program.substr(at, program.find('\n', at) - at);
    const auto field = [&line](const std::string &name) {
        const std::size_t f = line.find("|" + name + "=");
        return f == std::string::npos
                   ? std::string()
                   : line.substr(f + name.size() + 2,
                                 line.find('|', f + name.size() + 2) - f - name.size() - 2);
    };
    const std::string type = field("type");
    const char *names[] = {"Flat End", "Ball End", "Tapered Ball End", "Tapered Flat End"};
    int code = -1;
    for (int k = 0; k < 4; ++k)
        if (type == names[k])
            code = k;
    if (code < 0)
        return std::nullopt;
    return fouraxis::ToolBody(fouraxis::makeToolShape(
        code, std::stod(field("tipdiameter")), std::stod(field("handlediameter")),
        std::stod(field("sticklength")), std::stod(field("angle"))));
}

// A bar along the model's X axis, `width` by `height` across and turned by `degrees` about
// the axis, finished on the window's road and exported: along every long edge, on the edge and
// 0.05 to 0.5 mm in on both faces, the finish leaves no more than on its faces (0.02 mm), and
// never goes into the bar, by the test's own distances from the exported moves to the tool;
// FCL finds no move of the finish tool, 0.02 mm thinner, inside the bar.
TEST_F(FourAxisJobs, EveryLongEdgeOfABarIsFinishedLikeItsFaces)
{
    struct Case
    {
        const char *name;
        double width, height, degrees;
    } const cases[] = {{"square bar", 12, 12, 0}, {"flat", 12, 6, 0}, {"flat at 135", 12, 6, 135}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double length = 16, turn = c.degrees * 3.14159265358979323846 / 180;
        const auto turned = [&](double x, double y, double z) {
            return glm::vec3(float(x), float(y * std::cos(turn) - z * std::sin(turn)),
                             float(y * std::sin(turn) + z * std::cos(turn)));
        };
        const double hy = c.width / 2, hz = c.height / 2;
        const double corners[4][2] = {{-hy, -hz}, {hy, -hz}, {hy, hz}, {-hy, hz}};
        std::vector<glm::vec3> soup;
        std::vector<std::uint32_t> indices;
        const auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 q, glm::vec3 d) {
            for (const glm::vec3 &v : {a, b, q, a, q, d}) {
                indices.push_back(std::uint32_t(soup.size()));
                soup.push_back(v);
            }
        };
        for (int k = 0; k < 4; ++k) {
            const double *a = corners[k], *b = corners[(k + 1) % 4];
            quad(turned(-length / 2, a[0], a[1]), turned(-length / 2, b[0], b[1]),
                 turned(length / 2, b[0], b[1]), turned(length / 2, a[0], a[1]));
        }
        quad(turned(-length / 2, -hy, -hz), turned(-length / 2, -hy, hz),
             turned(-length / 2, hy, hz), turned(-length / 2, hy, -hz));
        quad(turned(length / 2, -hy, -hz), turned(length / 2, hy, -hz),
             turned(length / 2, hy, hz), turned(length / 2, -hy, hz));
        Mesh *bar = Mesh::createPhongMesh(soup, indices, {}, {});
        AxisNodeMesh *node = scene->currentAxisNode();
        node->add(bar);
        node->updateMatrixWorld();
        bar->updateBoundingBox();
        barAround(bar);
        RotationV4DPath record;
        setUpRecord(record, bar);
        ASSERT_EQ(run(record), 0) << record.getLastError().toStdString();
        record.setPathState(1);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bar.nc"));
        QString error;
        ASSERT_TRUE(exportFileOnJob({&record}, file, &error)) << error.toStdString();
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const std::string text = out.readAll().toStdString();
        const std::size_t begin = text.find(";@FNK|TRIDEXEL_TRANSFORM|");
        ASSERT_NE(begin, std::string::npos);
        const std::string program = text.substr(begin);
        const std::optional<fouraxis::ToolBody> finish = finishToolOf(program);
        ASSERT_TRUE(finish.has_value());

        // Model to planning by the transform line: program X, Y, Z are planning z', x', y'.
        double m[16] = {};
        {
            std::istringstream fields(program.substr(0, program.find('\n')));
            std::string field;
            int n = 0;
            while (std::getline(fields, field, '|') && n < 16)
                if (field.size() > 4 && field[0] == 'm' && field[3] == '=')
                    m[n++] = std::stod(field.substr(4));
            ASSERT_EQ(n, 16);
        }
        const auto planning = [&m](const glm::vec3 &q) {
            double prog[3];
            for (int k = 0; k < 3; ++k)
                prog[k] = m[4 * k + 0] * (q.x - m[12]) + m[4 * k + 1] * (q.y - m[13]) +
                          m[4 * k + 2] * (q.z - m[14]);
            return std::array<double, 3>{prog[1], prog[2], prog[0]};
        };

        std::vector<std::array<double, 3>> points;
        std::vector<std::string> names;
        for (const double x : {-length / 4, 0.0, length / 4})
            for (int k = 0; k < 4; ++k) {
                const double *a = corners[k], *b = corners[(k + 1) % 4],
                             *before = corners[(k + 3) % 4];
                // In from corner a along the face towards b, and along the face towards the
                // corner before it.
                for (const double in : {0.0, 0.05, 0.1, 0.2, 0.5})
                    for (const double *toward : {b, before}) {
                        const double dy = toward[0] - a[0], dz = toward[1] - a[1];
                        const double l = std::hypot(dy, dz);
                        points.push_back(planning(
                            turned(x, a[0] + in * dy / l, a[1] + in * dz / l)));
                        names.push_back("edge " + std::to_string(k) + " at x " +
                                        std::to_string(x) + ", " + std::to_string(in) + " in");
                    }
                points.push_back(planning(
                    turned(x, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2)));
                names.push_back("face " + std::to_string(k) + " at x " + std::to_string(x));
            }
        const std::vector<double> left = fouraxistest::leftOnPoints(program, *finish, 3, points);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_LT(left[i], 0.02) << names[i];
            EXPECT_GT(left[i], -0.002) << names[i];
        }

        std::vector<fouraxis::MeshTriangle> triangles(soup.size() / 3);
        for (std::size_t i = 0; i < soup.size(); ++i) {
            const std::array<double, 3> q = planning(soup[i]);
            for (int k = 0; k < 3; ++k)
                triangles[i / 3].corners[i % 3][std::size_t(k)] = float(q[std::size_t(k)]);
        }
        const fouraxis::MeshCollisionGeometry geometry =
            fouraxis::buildMeshCollisionGeometry(triangles, fouraxis::identityPlanningTransform());
        const fouraxistest::FclReference fcl(geometry);
        const fouraxistest::ProgramAudit audit =
            fouraxistest::auditProgramWithFcl(program, fcl, {{3, *finish}}, 1e9, 3, 0.02);
        EXPECT_GT(audit.samples, 1000);
        EXPECT_EQ(audit.contacts, 0);
        node->remove(bar);
    }
}

} // namespace
} // namespace controllertest
