/*
 * Checks the planner's text summary: key=value lines in a fixed order, then a comma-separated
 * table with one row per slice. The tests fill in parameters and results by hand, render the text
 * and look lines up by position or by key. The last test writes the summary to disk, compares it
 * with the rendered text, and checks the file's permissions and a failed write.
 */
#include <fouraxis/research/internal/PlannerSummary.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace plannersummarytest {

using namespace fouraxis::radial;

// A final newline adds no empty entry, so the size is the number of text lines.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string valueOf(const std::string &text, const std::string &key)
{
    // Finds the key only at the start of a line and with its equals sign, so a key that is part of
    // a longer one does not match. The marker returned at the end tells an absent key from one
    // with an empty value.
    for (const std::string &line : linesOf(text))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "<missing>";
}

TEST(PlannerSummary, KeysInOrderThenTheSlicesTable)
{
    PlannerParams p;
    p.connection_strategy = ConnectionStrategy(5);
    p.roughing_strategy = RoughingStrategy::Rotary;
    p.SliceDirection = {1, 0, 0};
    p.direction_step_deg = 7.0f;
    PlannerResult r;
    r.planning_translation = {1.5f, -2.0f, 0.25f};
    r.poses.resize(3);
    r.roughing_pose_count = 2;
    r.roughing_grid_seconds = 0.125;
    LayerStats row;
    row.layer = 4;
    row.contours = 2;
    // Held in radians but printed in degrees: pi becomes 180.000000 in the row below.
    row.rotary_travel = 3.1415927f;
    row.transfer_length_mm = 1.5f;
    r.layer_stats = {row};
    const std::string text = plannerSummaryText(r, p);
    const auto lines = linesOf(text);
    // 40 keys, the table header and one slice row, which puts the last key at index 39.
    ASSERT_EQ(lines.size(), 42u);
    EXPECT_EQ(lines.front(), "connection_strategy=figure9_endpoint_tsp");
    EXPECT_EQ(lines[1], "orientation_mode=forced");
    EXPECT_EQ(lines[2], "requested_slice_direction=1.000000,0.000000,0.000000");
    EXPECT_EQ(lines[4], "planning_translation=1.500000,-2.000000,0.250000");
    // Not an echo of the parameter, which was set to 7 above.
    EXPECT_EQ(valueOf(text, "direction_step_deg"), "5");
    EXPECT_EQ(valueOf(text, "roughing_strategy"), "rotary");
    EXPECT_EQ(valueOf(text, "roughing_max_detour_degrees"), "15.000000");
    EXPECT_EQ(valueOf(text, "roughing_enabled"), "1");
    EXPECT_EQ(valueOf(text, "tool_pose_count"), "3");
    EXPECT_EQ(valueOf(text, "roughing_pose_count"), "2");
    EXPECT_EQ(valueOf(text, "roughing_grid_seconds"), "0.125000");
    EXPECT_EQ(lines[39], "roughing_path_search_seconds=0.000000");
    EXPECT_EQ(lines[40], "layer,contours,atomic_segments,unmachinable,path_segments,transfers,"
                         "retracts,side_switches,transfer_length_mm,rotary_travel_deg");
    EXPECT_EQ(lines[41], "4,2,0,0,0,0,0,0,1.500000,180.000000");
    EXPECT_EQ(text.find("planning_seconds"), std::string::npos);
    EXPECT_EQ(text.find("openmp"), std::string::npos);
}

TEST(PlannerSummary, ResearchFormLeavesOutTheAxialLines)
{
    PlannerParams p;
    p.connection_strategy = ConnectionStrategy::Path4dClosedContours;
    const std::string text = plannerSummaryText(PlannerResult{}, p, SummaryForm::Research);
    const auto lines = linesOf(text);
    // That makes 38 keys, two fewer than the 40 of the default form.
    ASSERT_EQ(lines.size(), 39u); // no slices: the keys and the header only
    EXPECT_EQ(lines.front(), "connection_strategy=path4d_closed_contours");
    EXPECT_EQ(valueOf(text, "roughing_max_detour_degrees"), "<missing>");
    EXPECT_EQ(valueOf(text, "axial_roughing_single_layer"), "<missing>");
}

TEST(PlannerSummary, WrittenFileReadsBackAndAFailureKeepsTheOldOne)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("fenrik-summary-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "summary.txt";
    PlannerParams p;
    PlannerResult r;
    r.layer_stats.resize(2);
    writePlannerSummary(r, p, path.string());
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy every byte, newlines included. The extra parentheses keep the
    // line from being parsed as a function declaration.
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, plannerSummaryText(r, p));
    const auto perms = std::filesystem::status(path).permissions();
    // Only the owner may have access: mode 0600 would pass, while 0644 leaves read bits for group
    // and others.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    // A folder where the file should go: the write fails and says so.
    const auto blocked = dir / "taken";
    // The inner folder keeps the target from being empty, so it cannot be removed like an empty
    // directory, and finding it afterwards shows that the failed write left the old contents
    // alone.
    std::filesystem::create_directories(blocked / "inside");
    try {
        writePlannerSummary(r, p, blocked.string());
        FAIL() << "wrote over a folder";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write summary file: " + blocked.string());
    }
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    std::filesystem::remove_all(dir);
}

} // namespace plannersummarytest
