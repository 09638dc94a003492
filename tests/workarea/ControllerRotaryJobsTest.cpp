// The rotary relief job on a headless scene: one request per tool from the record, and what
// the record keeps of a run. The passes of occt-misc's shape.stl, plain and under a turned,
// displaced coordinate node, are the ones the window's own rotary build made before the relief
// ran headless (tests/data/toolpath/rotary_shape.txt, written by that build), carved on the
// operation job as the window does now: every point, A
// angle, radius side and feed factor within 1e-9, and the program byte for byte (its line
// count and hash).
//
// FENRIK_ROTARY_CAPTURE=<file> writes the passes and programs of this build instead of
// comparing.

#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/TestData.h>
#include <support/Wait.h>

#include <cam/PassRules.h>
#include <cam/RotaryReliefGenerator.h>
#include <project/PathType.h>
#include <project/operation/PathRamping.h>
#include <project/operation/RotationReliefPath.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/view/ModelLoader.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace controllertest {
namespace {

std::unique_ptr<Tool> tool(int type, double diameter, double flute, int number)
{
    std::unique_ptr<Tool> t = flatTool(diameter, number, QStringLiteral("T%1").arg(number));
    t->setToolType(type);
    t->setFluteLength(flute);
    return t;
}

class ControllerRotaryJobs : public ControllerTest
{
protected:
    // A 6 mm square bar 6 long along the rotary axis under the coordinate node.
    Mesh *addBar()
    {
        const glm::vec3 a(0, -3, -3), b(6, 3, 3);
        const glm::vec3 c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
        const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        std::vector<glm::vec3> soup;
        std::vector<std::uint32_t> indices;
        for (const auto &f : faces)
            for (int k : f) {
                indices.push_back(std::uint32_t(soup.size()));
                soup.push_back(c[k]);
            }
        Mesh *mesh = Mesh::createPhongMesh(soup, indices, {}, {});
        AxisNodeMesh *node = scene->currentAxisNode();
        node->add(mesh);
        node->updateMatrixWorld();
        mesh->updateBoundingBox();
        return mesh;
    }

    void setUpRecord(RotationReliefPath &record, Mesh *target)
    {
        record.setPathName(QStringLiteral("Rotary"));
        if (target)
            record.setSelectedMeshes({target->id});
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(8.0);
        record.setSafePosition(safe);
    }
};

// Per-tool entries from the record's lists (a missing entry none), each tool's own flute, the
// start point, side allowance and stock shape in the first request alone, switches through
// their tables.
TEST_F(ControllerRotaryJobs, RequestsTakeEachToolsEntriesAndTheFirstOnlyFields)
{
    RotationReliefPath record;
    setUpRecord(record, nullptr);
    record.addTool(tool(1, 1.0, 12.0, 1).release());
    record.addTool(tool(0, 2.0, 20.0, 2).release());
    record.addTool(tool(0, 0.8, 9.0, 3).release());
    record.setMachiningAllowance({0.1, 0.2});
    record.setFinishing({false, true});
    record.setSideAllowance({0.3, 0.7});
    record.setBounding(1);
    record.setBoundOffset(1.5f);
    record.setReliefDirection(1);
    record.setHaveTailTop(true);
    record.setEnableStartPosition(true);
    record.setIsSquareStockShape(false);
    std::vector<toolpath::PathGenParams> r;
    ASSERT_EQ(DesignAreaController::instance()->requests().rotationReliefRequests(record, r), 0);
    ASSERT_EQ(r.size(), 3u);
    const toolpath::PathGenParams defaults;
    const float allowance[3] = {0.1f, 0.2f, 0.0f};
    const bool finishing[3] = {false, true, false};
    const float flute[3] = {12.0f, 20.0f, 9.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r[i].axialAllowance, allowance[i]);
        EXPECT_EQ(r[i].finishing, finishing[i]);
        EXPECT_FLOAT_EQ(r[i].fluteLength, flute[i]);
        EXPECT_EQ(r[i].bounding, 1);
        EXPECT_FLOAT_EQ(r[i].boundOffset, 1.5f);
        EXPECT_EQ(r[i].reliefDirection, 1);
        EXPECT_TRUE(r[i].haveTailTop);
        EXPECT_FLOAT_EQ(r[i].startZ, 8.0f);
        EXPECT_EQ(r[i].enableStartPosition, i == 0);
        EXPECT_FLOAT_EQ(r[i].sideAllowance, i == 0 ? 0.3f : 0.0f);
        EXPECT_EQ(r[i].squareStock, i == 0 ? false : defaults.squareStock);
    }
    // A switch outside its table leaves the default.
    record.setBounding(7);
    ASSERT_EQ(DesignAreaController::instance()->requests().rotationReliefRequests(record, r), 0);
    EXPECT_EQ(r[0].bounding, defaults.bounding);
}

// A run keeps the map and the time; the next one replaces the previews; a refused tool or a
// ramp that cannot be cut leaves what it says.
TEST_F(ControllerRotaryJobs, RunStoresMapAndTimeAndReplacesEarlierPreviews)
{
    Mesh *bar = addBar();
    RotationReliefPath record;
    setUpRecord(record, bar);
    record.addTool(tool(1, 1.0, 12.0, 1).release());
    record.addTool(tool(0, 0.8, 12.0, 2).release());
    record.setFinishing({false, true});
    ASSERT_EQ(calculateOnJob(record), 0);
    const auto first = record.getGcodeMeshUuidMap();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.begin()->first, 0);
    EXPECT_EQ(first.rbegin()->first, 1);
    EXPECT_EQ(previewsInScene(record), 2u);
    EXPECT_GT(record.getProcessingTime(), 0.0);
    EXPECT_NE(record.getProcessingTime(), 3210.0) << "the time of no preview";
    for (const auto &entry : first)
        for (const std::string &uuid : entry.second) {
            Mesh *mesh = scene->findMeshRecursive(uuid);
            ASSERT_NE(mesh, nullptr);
            auto *material = dynamic_cast<GCodeMaterial *>(mesh->material);
            ASSERT_NE(material, nullptr);
            EXPECT_TRUE(material->showOnlySlowMove);
        }

    // The program of the previews turns the A axis and carries the record's time.
    record.setPathState(1);
    QTemporaryDir dir;
    const QString file = dir.filePath("rotary.nc");
    QString error;
    ASSERT_TRUE(exportFileOnJob({&record}, file, &error)) << error.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString program = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(program.contains("G92.4 A0 R0"));
    EXPECT_GT(
        program.count(QRegularExpression("^G1 .*A-?[0-9.]+", QRegularExpression::MultilineOption)),
        10);
    EXPECT_TRUE(program.contains(";@FNK|TIME|seconds=" +
                                 QString::number(record.getProcessingTime(), 'g', 6)))
        << program.left(2000).toStdString();

    ASSERT_EQ(calculateOnJob(record), 0);
    expectGone(first);
    EXPECT_EQ(previewsInScene(record), 2u);

    // A ramp the step-down cannot be cut with changes nothing.
    const auto kept = record.getGcodeMeshUuidMap();
    PathRamping ramp;
    ramp.setUseRamping(true);
    ramp.setRampingType(1);
    ramp.setRampingdistance(0.1);
    record.setRamping(ramp);
    EXPECT_EQ(calculateOnJob(record), DesignAreaController::kRampingInvalid);
    EXPECT_EQ(record.getGcodeMeshUuidMap(), kept);
    record.setRamping(PathRamping());

    // A drill cannot carve: the run fails and the record keeps its previews and time.
    const double time = record.getProcessingTime();
    record.addTool(tool(5, 1.0, 12.0, 3).release());
    EXPECT_EQ(calculateOnJob(record), toolpath::kRotaryToolRefused);
    EXPECT_EQ(record.getGcodeMeshUuidMap(), kept);
    EXPECT_EQ(previewsInScene(record), 2u);
    EXPECT_EQ(record.getProcessingTime(), time);
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRotationRelief,
                                                        toolpath::kRotaryToolRefused)
                     .isEmpty());
    EXPECT_FALSE(DesignAreaController::jobResultMessage(
                     PathType::kRotationRelief, DesignAreaController::kRotaryReliefRequestInvalid)
                     .isEmpty());
}

// Passes further apart than the tool is wide leave bands of the bar no pass reaches: such a
// step-over is refused with the reason, for the finishing tool as for the first; a tip-stepping
// engraving tool's flanks still reach between its passes.
TEST_F(ControllerRotaryJobs, StepOversPastTheToolAreRefusedWithTheReason)
{
    struct Step
    {
        const char *name;
        int finishType; // of the second tool
        double stepOver; // of the second tool, percent
        bool refused;
    };
    const Step steps[] = {
        {"just inside", 1, 99.0, false},
        {"a whole tool", 1, 100.0, false},
        {"just past", 1, 100.5, true},
        {"half past", 0, 150.0, true},
        {"an engraving tool past its tip", 3, 150.0, false},
        {"none", 1, 0.0, true},
        {"not a number", 1, std::numeric_limits<double>::quiet_NaN(), true},
        {"an engraving tool with none", 3, 0.0, true},
        {"an engraving tool with not a number", 3, std::numeric_limits<double>::quiet_NaN(),
         true},
    };
    const std::int32_t stepOverRefused =
        DesignAreaController::kValueRefusedBase - std::int32_t(cam::RequestValue::StepOver);
    Mesh *bar = addBar();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        RotationReliefPath record;
        setUpRecord(record, bar);
        std::unique_ptr<Tool> rough = tool(1, 1.0, 12.0, 1);
        rough->setStepOver(100.0);
        rough->setStepDown(2.0);
        record.addTool(rough.release());
        std::unique_ptr<Tool> finish = tool(s.finishType, 0.8, 12.0, 2);
        if (s.finishType == 3) {
            finish->setAngle(60.0);
            finish->setHalfAngle(30.0);
            finish->setTipDiameter(0.2);
        }
        finish->setStepOver(s.stepOver);
        record.addTool(finish.release());
        record.setFinishing({false, true});
        const std::int32_t answer = calculateOnJob(record);
        const QString reason =
            DesignAreaController::jobResultMessage(PathType::kRotationRelief, answer);
        if (s.refused) {
            EXPECT_EQ(answer, stepOverRefused) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("100%"))) << reason.toStdString();
            EXPECT_TRUE(record.getGcodeMeshUuidMap().empty());
            // The builder itself refuses, so no other caller can run such passes.
            std::vector<toolpath::PathGenParams> built;
            EXPECT_EQ(DesignAreaController::instance()->requests().rotationReliefRequests(record,
                                                                                          built),
                      stepOverRefused);
            EXPECT_TRUE(built.empty());
            continue;
        }
        ASSERT_EQ(answer, 0) << reason.toStdString();
        record.setPathState(1);
        QTemporaryDir dir;
        QString error;
        EXPECT_TRUE(exportFileOnJob({&record}, dir.filePath(QStringLiteral("rotary.nc")), &error))
            << error.toStdString();
    }
}

// Without a tool or a model nothing is generated and nothing changes.
TEST_F(ControllerRotaryJobs, NoToolOrNoModelGeneratesNothing)
{
    Mesh *bar = addBar();
    RotationReliefPath record;
    setUpRecord(record, bar);
    EXPECT_EQ(calculateOnJob(record), DesignAreaController::kNoTool);
    record.addTool(tool(1, 1.0, 12.0, 1).release());
    record.setSelectedMeshes({});
    EXPECT_EQ(calculateOnJob(record),
              DesignAreaController::kNothingGenerated);
    EXPECT_TRUE(record.getGcodeMeshUuidMap().empty());
}

const char *const kOcctShape = "/usr/share/opencascade/data/stl/shape.stl";

struct RotaryCase
{
    const char *name;
    bool turnedFrame;
    int direction; // 0 around the axis, 1 along it
    bool finishingTool;
    double sideAllowance;
};

const RotaryCase kRotaryCases[] = {
    {"shape, plain, around, rough and finish", false, 0, true, 0.0},
    {"shape, turned, along, rough with allowance", true, 1, false, 0.2},
};

// One point of a pass as the export reads it.
struct RotaryMove
{
    double x = 0, y = 0, z = 0;
    int kind = 0;
    long angle = 0;
    long negative = 0;
    double feed = 0;
};

struct RotaryPasses
{
    double time = 0.0;
    // By layer, then path.
    std::vector<std::pair<int, std::vector<RotaryMove>>> paths;
    // The program written, or as the golden file keeps it, its line count and hash.
    std::string program;
    std::size_t programLines = 0;
    std::uint64_t programHash = 0;
};

std::uint64_t fnv1a(const std::string &text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::size_t lineCount(const std::string &text)
{
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

std::string formatPasses(const RotaryPasses &p)
{
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "time %.17g\n", p.time);
    out += line;
    for (const auto &[layer, moves] : p.paths) {
        std::snprintf(line, sizeof line, "path %d %zu\n", layer, moves.size());
        out += line;
        for (const RotaryMove &m : moves) {
            // Nine digits give a float back exactly.
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g %d %ld %ld %.17g\n", m.x, m.y, m.z,
                          m.kind, m.angle, m.negative, m.feed);
            out += line;
        }
    }
    std::snprintf(line, sizeof line, "program %zu %016llx\n", lineCount(p.program),
                  static_cast<unsigned long long>(fnv1a(p.program)));
    out += line;
    return out;
}

RotaryPasses parsePasses(const std::string &text)
{
    RotaryPasses p;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("time ", 0) == 0) {
            p.time = std::stod(line.substr(5));
        } else if (line.rfind("path ", 0) == 0) {
            int layer = 0;
            std::size_t n = 0;
            std::sscanf(line.c_str(), "path %d %zu", &layer, &n);
            p.paths.emplace_back(layer, std::vector<RotaryMove>());
        } else if (line.rfind("program ", 0) == 0) {
            unsigned long long hash = 0;
            std::sscanf(line.c_str(), "program %zu %llx", &p.programLines, &hash);
            p.programHash = hash;
        } else if (!p.paths.empty()) {
            RotaryMove m;
            std::istringstream v(line);
            v >> m.x >> m.y >> m.z >> m.kind >> m.angle >> m.negative >> m.feed;
            // Back to the float the nine digits were written of.
            m.x = double(float(m.x));
            m.y = double(float(m.y));
            m.z = double(float(m.z));
            p.paths.back().second.push_back(m);
        }
    }
    return p;
}

// The first difference of the moves beyond the tolerance, empty when they agree.
std::string firstDifference(const RotaryPasses &expected, const RotaryPasses &actual,
                            double tolerance)
{
    const auto far = [tolerance](double a, double b) { return !(std::abs(a - b) <= tolerance); };
    if (far(expected.time, actual.time))
        return "time " + std::to_string(actual.time) + " not " + std::to_string(expected.time);
    if (expected.paths.size() != actual.paths.size())
        return std::to_string(actual.paths.size()) + " paths, not " +
               std::to_string(expected.paths.size());
    for (std::size_t i = 0; i < expected.paths.size(); ++i) {
        const auto &e = expected.paths[i];
        const auto &a = actual.paths[i];
        const std::string where = "path " + std::to_string(i);
        if (e.first != a.first)
            return where + " on layer " + std::to_string(a.first);
        if (e.second.size() != a.second.size())
            return where + " has " + std::to_string(a.second.size()) + " points, not " +
                   std::to_string(e.second.size());
        for (std::size_t k = 0; k < e.second.size(); ++k) {
            const RotaryMove &m = e.second[k];
            const RotaryMove &n = a.second[k];
            if (far(m.x, n.x) || far(m.y, n.y) || far(m.z, n.z) || m.kind != n.kind ||
                m.angle != n.angle || m.negative != n.negative || far(m.feed, n.feed))
                return where + " point " + std::to_string(k) + " moved";
        }
    }
    return {};
}

class ControllerRotaryGolden : public ControllerRotaryJobs
{
protected:
    // shape.stl at a fortieth of its size under the coordinate node, its box centred on the
    // rotary (x) axis and starting at x 0; null when occt-misc is not installed.
    Mesh *placeShape()
    {
        if (!QFileInfo::exists(QString::fromUtf8(kOcctShape)))
            return nullptr;
        AxisNodeMesh *node = scene->currentAxisNode();
        node->updateMatrixWorld();
        ModelLoader loader;
        const std::vector<Mesh *> loaded =
            loader.load(QString::fromUtf8(kOcctShape).toStdWString(), 0, false);
        EXPECT_EQ(loaded.size(), 1u) << loader.lastError.toStdString();
        if (loaded.size() != 1)
            return nullptr;
        Mesh *part = scene->attachToAxisNode(loaded[0]);
        EXPECT_NE(part, nullptr);
        part->setMatrix(glm::scale(part->localMatrix, glm::vec3(0.025f)), false);
        part->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
        part->updateBoundingBox();
        const glm::mat4 toNode = glm::inverse(node->worldMatrix);
        Box3 box;
        const Box3 world = part->worldBoundingBox();
        for (float x : {world.min.x, world.max.x})
            for (float y : {world.min.y, world.max.y})
                for (float z : {world.min.z, world.max.z})
                    box.expandByPoint(glm::vec3(toNode * glm::vec4(x, y, z, 1.0f)));
        const glm::vec3 shift(-box.min.x, -0.5f * (box.min.y + box.max.y),
                              -0.5f * (box.min.z + box.max.z));
        part->setMatrix(glm::translate(glm::mat4(1.0f), shift) * part->localMatrix, false);
        part->traverse([](Mesh *mesh) { mesh->updateMatrixWorld(); });
        part->updateBoundingBox();
        return part;
    }

    // The record's passes as its previews carry them.
    RotaryPasses passesOf(const RotationReliefPath &record)
    {
        RotaryPasses p;
        p.time = record.getProcessingTime();
        for (const auto &[layer, ids] : record.getGcodeMeshUuidMap())
            for (const std::string &id : ids) {
                Mesh *mesh = scene->findMeshRecursive(id);
                EXPECT_NE(mesh, nullptr);
                auto *geometry = mesh ? dynamic_cast<GCodeGeometry *>(mesh->geometry) : nullptr;
                EXPECT_TRUE(geometry && geometry->sourceToolpath);
                if (!geometry || !geometry->sourceToolpath)
                    continue;
                const toolpath::Toolpath &t = *geometry->sourceToolpath;
                std::vector<RotaryMove> moves;
                for (std::size_t i = 0; i < t.size(); ++i) {
                    RotaryMove m;
                    m.x = t.positions[i].x;
                    m.y = t.positions[i].y;
                    m.z = t.positions[i].z;
                    m.kind = int(t.kinds[i]);
                    m.angle = i < t.aAngles.size() ? t.aAngles[i] : 0;
                    m.negative = i < t.negativeRadius.size() ? t.negativeRadius[i] : 0;
                    m.feed = i < t.feedFactors.size() ? t.feedFactors[i] : 0.0;
                    moves.push_back(m);
                }
                p.paths.emplace_back(layer, std::move(moves));
            }
        return p;
    }

    // Generates the record on the operation job as the window does; the answer.
    std::int32_t generate(RotationReliefPath &record)
    {
        EXPECT_TRUE(OperationJobs::runsAsOperationJob(record));
        std::optional<std::int32_t> answer;
        const std::int32_t started =
            controller->jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; });
        EXPECT_EQ(started, DesignAreaController::kJobStarted);
        if (started != DesignAreaController::kJobStarted)
            return started;
        EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
        return answer.value_or(toolpath::kGenerationFailed);
    }
};

TEST_F(ControllerRotaryGolden, PassesOfARealPartAreTheOnesTheWindowMade)
{
    if (!QFileInfo::exists(QString::fromUtf8(kOcctShape)))
        GTEST_SKIP() << "occt-misc is not installed";
    const char *capture = std::getenv("FENRIK_ROTARY_CAPTURE");
    const QString goldenPath =
        fenrik::test::testDataPath(QStringLiteral("toolpath/rotary_shape.txt"));
    const std::map<std::string, std::string> golden = readGoldenCases(goldenPath);
    if (!capture)
        ASSERT_EQ(golden.size(), std::size(kRotaryCases)) << goldenPath.toStdString();
    QTemporaryDir dir;
    std::string written;
    for (const RotaryCase &c : kRotaryCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.turnedFrame) {
            // Turned 30 degrees about z and moved off the world's origin.
            const float a = glm::radians(30.0f);
            ASSERT_TRUE(scene->setCurrentAxisNode(
                scene->addAxisNode(glm::vec3(12, -7, 3), glm::vec3(std::cos(a), std::sin(a), 0),
                                   glm::vec3(0, 0, 1), std::string())));
            scene->currentAxisNode()->updateMatrixWorld();
        }
        Mesh *part = placeShape();
        ASSERT_NE(part, nullptr);
        RotationReliefPath record;
        record.setId("rotary");
        setUpRecord(record, part);
        record.setReliefDirection(c.direction);
        // Coarse steps keep the passes few.
        std::unique_ptr<Tool> rough = tool(1, 1.0, 12.0, 1);
        rough->setStepOver(100.0);
        rough->setStepDown(2.0);
        record.addTool(rough.release());
        if (c.finishingTool) {
            std::unique_ptr<Tool> finish = tool(0, 0.8, 12.0, 2);
            finish->setStepOver(100.0);
            record.addTool(finish.release());
            record.setFinishing({false, true});
        }
        record.setSideAllowance({c.sideAllowance});
        ASSERT_EQ(generate(record), 0);
        record.setPathState(1);
        const QString file = dir.filePath(QStringLiteral("rotary.nc"));
        QString error;
        ASSERT_TRUE(exportFileOnJob({&record}, file, &error)) << error.toStdString();
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        RotaryPasses made = passesOf(record);
        made.program = in.readAll().toStdString();
        ASSERT_FALSE(made.paths.empty());
        written += std::string("case ") + c.name + "\n" + formatPasses(made);
        if (capture)
            continue;
        const auto found = golden.find(c.name);
        ASSERT_NE(found, golden.end());
        RotaryPasses expected = parsePasses(found->second);
        EXPECT_EQ(firstDifference(expected, made, 1e-9), "");
        // The check sees a change far below what the program prints.
        RotaryPasses nudged = expected;
        nudged.paths.back().second.back().y += 1e-5;
        EXPECT_NE(firstDifference(nudged, made, 1e-9), "");
        // The program written of them is the one written then, byte for byte.
        EXPECT_EQ(lineCount(made.program), expected.programLines);
        EXPECT_EQ(fnv1a(made.program), expected.programHash);
    }
    if (capture) {
        QFile out(QString::fromUtf8(capture));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written.data(), static_cast<qint64>(written.size()));
    }
}

// Stopped on the job the run answers its stop at once and the record keeps what it had.
TEST_F(ControllerRotaryGolden, StoppedJobLeavesTheRecordAsItWas)
{
    Mesh *bar = addBar();
    RotationReliefPath record;
    setUpRecord(record, bar);
    record.addTool(tool(1, 1.0, 12.0, 1).release());
    ASSERT_EQ(generate(record), 0);
    const auto kept = record.getGcodeMeshUuidMap();
    const double time = record.getProcessingTime();
    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    controller->jobs().cancelOperationJob();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, toolpath::kGenerationStopped);
    EXPECT_EQ(record.getGcodeMeshUuidMap(), kept);
    EXPECT_EQ(previewsInScene(record), 1u);
    EXPECT_EQ(record.getProcessingTime(), time);
}

} // namespace
} // namespace controllertest
