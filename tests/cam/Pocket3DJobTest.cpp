// The 3D pocket as a headless job over occt-misc's shape.stl taken as plain values: no scene,
// no GL. The toolpaths are checked against the part by brute force over its triangles (no
// cut point lets the flat tool's end into the part), Stop is seen inside the height map's
// drops, and progress runs forward by region.
#include <cam/Pocket3DGenerator.h>
#include <platform/Job.h>
#include <platform/StoppableWork.h>
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace {

using toolpath::PathGenParams;

const char *const kShape = "/usr/share/opencascade/data/stl/shape.stl";

// The triangles of an ASCII STL file, three corners each; empty when it cannot be read.
std::vector<glm::vec3> readAsciiStl(const char *path)
{
    std::ifstream in(path);
    std::vector<glm::vec3> corners;
    std::string word;
    while (in >> word) {
        if (word != "vertex")
            continue;
        glm::vec3 p;
        if (!(in >> p.x >> p.y >> p.z))
            return {};
        corners.push_back(p);
    }
    corners.resize(corners.size() / 3 * 3);
    return corners;
}

// The part scaled by a tenth with its top at z 0, as one model that is also the pocket's
// object.
cam::Pocket3DInput shapeInput(const std::vector<glm::vec3> &soup)
{
    auto data = std::make_shared<MeshData>();
    float top = -1e30f;
    for (const glm::vec3 &p : soup)
        top = std::max(top, p.z * 0.1f);
    for (const glm::vec3 &p : soup) {
        data->indices.push_back(static_cast<std::uint32_t>(data->positions.size()));
        data->positions.push_back(glm::vec3(p.x * 0.1f, p.y * 0.1f, p.z * 0.1f - top));
    }
    cam::Pocket3DInput input;
    cam::PocketMesh mesh;
    mesh.id = "shape";
    mesh.kind = cam::kOrdinaryMeshKind;
    mesh.data = data;
    input.scene.meshes.push_back(mesh);
    input.scene.models = {0};
    input.scene.hasNode = true;
    input.objects = {0};
    PathGenParams &p = input.primary;
    p.pathKind = toolpath::Offset;
    p.toolType = 1;
    p.toolRadius = 1.5f;
    p.stepOver = 80.0;
    p.stepDown = 1.5f;
    p.startDepth = 0.0f;
    p.safeZ = 15.0f;
    p.startZ = 5.0f;
    p.feedRate = 800.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.toolContainment = 1;
    return input;
}

class Recording : public JobContext
{
public:
    bool cancelled() const override
    {
        // Reads around the calls run aside (a large union, the first OpenCL query) come by the
        // clock: not counted.
        if (inStoppableWait())
            return stopAtCheck > 0 && checks >= stopAtCheck;
        ++checks;
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
        return stopAtCheck > 0 && checks >= stopAtCheck;
    }
    void progress(double fraction, const QString &stage) override
    {
        fractions.push_back(fraction);
        stages.push_back(stage.toStdString());
    }

    int stopAtCheck = -1;
    mutable int checks = 0;
    mutable std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    mutable std::chrono::steady_clock::duration longest{};
    std::vector<double> fractions;
    std::vector<std::string> stages;
};

class Pocket3DJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        soup = readAsciiStl(kShape);
        if (soup.empty())
            GTEST_SKIP() << "no occt-misc samples";
        input = shapeInput(soup);
    }
    std::vector<glm::vec3> soup;
    cam::Pocket3DInput input;
};

TEST_F(Pocket3DJob, NoCutLetsTheFlatEndIntoThePart)
{
    Recording job;
    const cam::OperationResult made = cam::generatePocket3D(input, job);
    ASSERT_EQ(made.code, cam::kPocketDone);
    ASSERT_EQ(made.passes.size(), 1u);
    ASSERT_FALSE(made.passes.at(0).empty());
    EXPECT_EQ(made.passParams.size(), made.passes.at(0).size());
    EXPECT_GT(made.processingTime, 0.0);

    const std::vector<glm::vec3> &part = input.scene.meshes[0].data->positions;
    const float radius = input.primary.toolRadius;
    // The corners by grid cell of the tool's radius: those under the tool lie in the nine
    // cells around its centre.
    std::map<std::pair<int, int>, std::vector<glm::vec3>> cells;
    const auto cellOf = [radius](const glm::vec3 &p) {
        return std::make_pair(int(std::floor(p.x / radius)), int(std::floor(p.y / radius)));
    };
    for (const glm::vec3 &v : part)
        cells[cellOf(v)].push_back(v);
    std::size_t cuts = 0;
    for (const auto &path : made.passes.at(0)) {
        ASSERT_TRUE(path->consistent());
        for (std::size_t i = 0; i < path->size(); ++i) {
            if (!toolpath::isCutting(path->kinds[i]))
                continue;
            ++cuts;
            const glm::vec3 &p = path->positions[i];
            // Every corner of the part under the tool's end lies at or below it; the height
            // map samples the part, so a hair above is allowed.
            const auto [cx, cy] = cellOf(p);
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const auto found = cells.find({cx + dx, cy + dy});
                    if (found == cells.end())
                        continue;
                    for (const glm::vec3 &v : found->second) {
                        if (glm::length(glm::vec2(v) - glm::vec2(p)) < radius - 1e-3f)
                            ASSERT_LE(v.z, p.z + 0.05f)
                                << "cut at " << p.x << " " << p.y << " " << p.z
                                << " meets the part at " << v.x << " " << v.y << " " << v.z;
                    }
                }
            }
        }
    }
    EXPECT_GT(cuts, 100u);

    // The check fails for a path pushed into the part.
    bool gouges = false;
    const glm::vec3 lowered = made.passes.at(0).front()->positions.back() - glm::vec3(0, 0, 1);
    for (const glm::vec3 &v : part)
        gouges |= glm::length(glm::vec2(v) - glm::vec2(lowered)) < radius - 1e-3f &&
                  v.z > lowered.z + 0.05f;
    EXPECT_TRUE(gouges);
}

TEST_F(Pocket3DJob, ProgressRunsForwardByRegion)
{
    Recording job;
    ASSERT_EQ(cam::generatePocket3D(input, job).code, cam::kPocketDone);
    ASSERT_FALSE(job.fractions.empty());
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    EXPECT_GE(job.fractions.front(), 0.0);
    EXPECT_LE(job.fractions.back(), 1.0);
    for (const std::string &stage : job.stages)
        EXPECT_EQ(stage, "1/1");
    std::printf("longest stretch between two stop checks: %.3f s over %d checks\n",
                std::chrono::duration<double>(job.longest).count(), job.checks);
}

TEST_F(Pocket3DJob, StopIsSeenInsideTheHeightMapsDrops)
{
    // The run reads Stop once after each of its steps; any other read comes from inside the
    // height map's work. The first of those stops the run there.
    struct StopInside : Recording
    {
        bool cancelled() const override
        {
            if (inStoppableWait())
                return false;
            Recording::cancelled();
            return checks > stepChecks;
        }
        int stepChecks = 0;
    } job;
    std::unique_ptr<cam::PocketHeightMap> generator = cam::makePocketHeightMap();
    bool listed = false;
    cam::Pocket3DRunHooks hooks;
    hooks.stepped = [&job](std::int32_t) { ++job.stepChecks; };
    hooks.passListMade = [&listed](const std::vector<toolpath::PassPoint> &,
                                   const PathGenParams &) { listed = true; };
    EXPECT_THROW(cam::generatePocket3D(input, job, generator.get(), &hooks), JobCancelled);
    EXPECT_FALSE(listed) << "the stop came after the pass list";
    EXPECT_GT(job.checks, job.stepChecks) << "ended by a step's own read";
}

TEST_F(Pocket3DJob, RefusalsMakeNothing)
{
    struct Case
    {
        const char *name;
        void (*spoil)(cam::Pocket3DInput &);
        std::int32_t code;
    };
    const Case cases[] = {
        {"no step down", [](cam::Pocket3DInput &in) { in.primary.stepDown = 0.0f; },
         toolpath::kInvalidRequest},
        {"tool radius not a number", [](cam::Pocket3DInput &in) { in.primary.toolRadius = NAN; },
         toolpath::kInvalidRequest},
        // The start height lies below the part's bottom.
        {"above the start", [](cam::Pocket3DInput &in) { in.primary.startDepth = 500.0f; },
         cam::kPocketRegionAboveStart},
        {"no object", [](cam::Pocket3DInput &in) { in.objects.clear(); },
         cam::kPocketEveryRegionSkipped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cam::Pocket3DInput in = input;
        c.spoil(in);
        Recording job;
        const cam::OperationResult made = cam::generatePocket3D(in, job);
        EXPECT_EQ(made.code, c.code);
        EXPECT_TRUE(made.empty());
    }
}

// The model's index list is the import's: one naming a position the model does not hold ends
// the run (the job reports it) before the part is read past its end.
TEST_F(Pocket3DJob, APartIndexPastItsPositionsEndsTheRun)
{
    cam::Pocket3DInput in = input;
    auto broken = std::make_shared<MeshData>(*in.scene.meshes[0].data);
    broken->indices.back() = static_cast<std::uint32_t>(broken->positions.size());
    in.scene.meshes[0].data = broken;
    Recording job;
    EXPECT_THROW(cam::generatePocket3D(in, job), std::out_of_range);
}

} // namespace
