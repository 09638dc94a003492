#include <fouraxis/workbench/ResearchOutput.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace researchoutputtest {

using namespace fouraxis::radial;

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

PlannerResult twoFinishingPoses()
{
    PlannerResult r;
    ToolPose a;
    a.path_kind = PathKind::Finishing;
    a.motion = MotionKind::Cut;
    a.cl = {1.0f, 2.0f, 3.0f};
    a.angle_unwrapped = 3.1415927f;
    ToolPose b = a;
    b.motion = MotionKind::Transfer;
    b.cl = {4.0f, 5.0f, 6.0f};
    ToolPose rough = a;
    rough.path_kind = PathKind::Roughing;
    r.poses = {a, rough, b};
    return r;
}

TEST(ResearchToolpath, FirstPoseTwiceThenOneLinePerPose)
{
    PlannerParams p;
    p.feed_rate_mm_per_min = 800.0f;
    const std::string text =
        researchToolpathText(twoFinishingPoses(), p, "out.nc", PathKind::Finishing);
    const auto lines = linesOf(text);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "; Simultaneous four-axis research toolpath (finishing)");
    EXPECT_NE(text.find(";@FNK|RESEARCH|frame=planning\n"), std::string::npos);
    EXPECT_NE(text.find(";@FNK|TOOL|number=1|id=four_axis_cylindrical|name=Finishing Tool"),
              std::string::npos);
    EXPECT_EQ(text.find("Modal output"), std::string::npos);
    EXPECT_EQ(text.find("merged"), std::string::npos);
    const std::size_t n = lines.size();
    EXPECT_EQ(lines[n - 5], ";@FNK|PATH|kind=finishing");
    EXPECT_EQ(lines[n - 4], "G0 X1.00000 Y2.00000 Z3.00000 A180.00000");
    EXPECT_EQ(lines[n - 3], "G1 X1.00000 Y2.00000 Z3.00000 A180.00000 F800.00000");
    EXPECT_EQ(lines[n - 2], "G0 X4.00000 Y5.00000 Z6.00000 A180.00000");
    EXPECT_EQ(lines[n - 1], "M30");
}

TEST(ResearchToolpath, KindWithoutPosesWritesNothing)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("fenrik-research-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "rough.nc").string();
    PlannerResult r = twoFinishingPoses();
    r.poses.erase(r.poses.begin() + 1);
    try {
        writeResearchToolpath(r, PlannerParams{}, path, PathKind::Roughing);
        FAIL() << "wrote";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "Requested toolpath kind has no poses: " + path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    writeResearchToolpath(r, PlannerParams{}, path, PathKind::Finishing);
    std::ifstream in(path, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, researchToolpathText(r, PlannerParams{}, path, PathKind::Finishing));
    std::filesystem::remove_all(dir);
}

TEST(PoseTrace, OneRowPerPoseWithNamesAndDegrees)
{
    EXPECT_EQ(poseTraceText(PlannerResult{}),
              "index,layer,path_kind,motion,cc_x,cc_y,cc_z,cl_x,cl_y,cl_z,dir_x,dir_y,dir_z,"
              "angle_deg,angle_unwrapped_deg\n");
    PlannerResult r = twoFinishingPoses();
    r.poses[2].motion = MotionKind(7);
    r.poses[2].layer = 3;
    r.poses[2].angle = 1.5707964f;
    const auto lines = linesOf(poseTraceText(r));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "0,0,finishing,cut,0.000000,0.000000,0.000000,1.000000,2.000000,"
                        "3.000000,0.000000,0.000000,0.000000,0.000000,180.000000");
    EXPECT_EQ(lines[2].substr(0, 15), "1,0,roughing,cu");
    EXPECT_EQ(lines[3].substr(0, 20), "2,3,finishing,unknow");
    EXPECT_NE(lines[3].find(",90.000000,180.000000"), std::string::npos);
    EXPECT_THROW(writePoseTrace(r, "/nonexistent/fenrik/trace.csv"), std::runtime_error);
}

} // namespace researchoutputtest
