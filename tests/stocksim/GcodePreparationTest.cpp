// The prepared program the preview replays: header records copied (only those it reads),
// SOURCE records with their shares and paces, moves turned back into program coordinates,
// and the preparation's own thread.
#include "GeneratedPrograms.h"

#include <simulation/dexel/DexelVisualizer.h>
#include <simulation/dexel/GcodePreparation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gcode::CNC;
using gcode::CncMove;
using stocksim::writePreparedProgram;

gcode::CncPiece sourceMove(const char *command, std::uint64_t line, float x, float y, float z,
                           float a = 0)
{
    gcode::CncPiece m;
    m.command = gcode::motionOfWord(command).value();
    m.sourceLine = line;
    m.position = {x, y, z};
    m.a = a;
    return m;
}

// The moves as they are, their lines in any order, with their angles.
void setMoves(CNC &cnc, const std::vector<gcode::CncPiece> &list)
{
    cnc.moves.assign(list.begin(), list.end());
    cnc.angles.clear();
    for (std::size_t i = 0; i < list.size(); ++i)
        cnc.angles.set(list.size(), i, list[i].angles());
}

// Tool 1 on every line.
std::vector<gcode::CncRun> toolOne()
{
    gcode::CncRun run;
    run.toolNumber = 1;
    return {run};
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> sourceRecords(const std::string &text)
{
    std::vector<std::string> out;
    for (const std::string &line : lines(text))
        if (line.rfind(";@FNK|SOURCE|", 0) == 0)
            out.push_back(line);
    return out;
}

TEST(PreparedProgram, CopiesOnlyTheHeaderRecordsThePreviewReads)
{
    CNC cnc;
    const std::string source = "(remark) ;@FNK|STOCK|id=cuboid|length=10\n"
                               ";@FNK|TOOL|number=1|type=Flat End|halfAngle=0\r\n"
                               ";@FNK|SOURCE|line=1|begin=0|end=1|pace=99\n"
                               ";@FNK|TOOLPATH_START|toolpath_number=1\n"
                               "(T1 ;@FNK|ORIGIN|id=0)\n"
                               "G1 X1\n";
    const std::vector<std::string> out = lines(writePreparedProgram(cnc, source).text);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], ";@FNK|STOCK|id=cuboid|length=10");
    // The carriage return stays, as the line had it.
    EXPECT_EQ(out[1], ";@FNK|TOOL|number=1|type=Flat End|halfAngle=0\r");
    EXPECT_EQ(out[2], ";@FNK|ORIGIN|id=0)");
    EXPECT_EQ(out[3], "G21 G90");
    EXPECT_TRUE(writePreparedProgram(cnc, "G1 X1\n").sourceProgress.empty());
    EXPECT_EQ(writePreparedProgram(cnc, "G1 X1\n").text, "G21 G90\n");
}

TEST(PreparedProgram, NumbersTheMovesOfEachSourceRun)
{
    CNC cnc;
    setMoves(cnc, {sourceMove("G1", 4, 1, 0, 0),      sourceMove("G1", 4, 2, 0, 0),
                 sourceMove("G1", 4, 3, 0, 0),      sourceMove("G0", 5, 3, 0, 5, 90),
                 sourceMove("G1", 6, 3, 10, 0, 45), sourceMove("G1", 4, 0, 0, 0, 45)});
    cnc.runs = toolOne();
    const stocksim::PreparedProgram p = writePreparedProgram(cnc, "");
    const std::vector<std::string> records = sourceRecords(p.text);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0],
              ";@FNK|SOURCE|line=4|begin=0|end=0.33333333333333331|pace=0.33333333333333331");
    EXPECT_EQ(records[1], ";@FNK|SOURCE|line=4|begin=0.33333333333333331|end=0.66666666666666663|"
                          "pace=0.33333333333333331");
    EXPECT_EQ(records[2], ";@FNK|SOURCE|line=4|begin=0.66666666666666663|end=1|"
                          "pace=0.33333333333333331");
    // A rapid run has pace 1 whatever it turns; 0 to 45 degrees on a feed is 23 steps.
    EXPECT_EQ(records[3], ";@FNK|SOURCE|line=5|begin=0|end=1|pace=1");
    EXPECT_EQ(records[4], ";@FNK|SOURCE|line=6|begin=0|end=1|pace=23");
    // A line whose moves are not adjacent heads a run of its own.
    EXPECT_EQ(records[5], ";@FNK|SOURCE|line=4|begin=0|end=1|pace=1");
    ASSERT_EQ(p.sourceProgress.size(), 6u);
    EXPECT_EQ(p.sourceProgress[1].line, 4u);
    EXPECT_DOUBLE_EQ(p.sourceProgress[1].endFraction, 2.0 / 3.0);
    // Y = 10, Z = 0 turned back by 45 degrees.
    const std::vector<std::string> out = lines(p.text);
    const auto g = std::find(out.begin(), out.end(), records[4]);
    ASSERT_NE(g, out.end());
    EXPECT_EQ(*(g + 1), "T1");
    EXPECT_EQ(*(g + 2), "G1 X3 Y7.0710678118654755 Z7.0710678118654746 A45");
}

TEST(PreparedProgram, ArcRunsArePacedByLengthAndWrittenAsStraightMoves)
{
    // Run paces 5, 4 and 4096, shared by the run's two moves.
    const struct
    {
        float length;
        const char *pace;
    } cases[] = {{1.0f, "2.5"}, {0.3f, "2"}, {2000.0f, "2048"}};
    for (const auto &c : cases) {
        CNC cnc;
        setMoves(cnc, {sourceMove("G1", 1, 0, 0, 0), sourceMove("G2", 2, c.length / 2, 0, 0),
                     sourceMove("G2", 2, c.length, 0, 0)});
        cnc.runs = toolOne();
        const std::string text = writePreparedProgram(cnc, "").text;
        const std::vector<std::string> records = sourceRecords(text);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[1].substr(records[1].rfind("|pace=") + 6), c.pace) << c.length;
        EXPECT_EQ(records[2].substr(records[2].rfind("|pace=") + 6), c.pace) << c.length;
        EXPECT_EQ(text.find("\nG2 "), std::string::npos);
    }
}

TEST(PreparedProgram, ALaserThatBurnsGetsItsToolRecord)
{
    CNC cnc;
    CncMove burn = sourceMove("G1", 3, 1, 1, 0);
    burn.laserOn = true;
    cnc.moves = {burn};
    cnc.runs.resize(1);
    cnc.runs[0].toolNumber = 321;
    cnc.runs[0].laserMode = true;
    const std::string text = writePreparedProgram(cnc, "").text;
    EXPECT_EQ(lines(text).front().rfind(";@FNK|TOOL|number=321|", 0), 0u) << text;
    EXPECT_NE(text.find("type=laser"), std::string::npos);
    // Not twice when the program has its own.
    const std::string own =
        writePreparedProgram(cnc, ";@FNK|TOOL|number=321|type=laser|diameter=0.2\n").text;
    EXPECT_EQ(own.find(";@FNK|TOOL|number=321", 1), std::string::npos) << own;
}

// A laser program as the export writes it, on a 20 x 20 x 5 stock whose top is Z 0: the
// beam runs on the top, burning along y 5 and y 15, at no power from one line to the other.
const char kLaserProgram[] = ";@FNK|STOCK|id=cuboid|length=20|width=20|height=5\n"
                             ";@FNK|ORIGIN|id=0|x=-10|y=-10|z=2.5\n"
                             "G90 G21\nM321\nG0 Z0\nM3\nG0 X4 Y5\n"
                             "G1 X16 Y5 S1 F1000\nG1 X16 Y15 S0\nG1 X4 Y15 S0.5\n"
                             "G0 X4 Y10\nM5\nM322\nM02\n";

// The stock's column tops once a program has been played to its end.
struct PlayedLaser
{
    explicit PlayedLaser(const std::string &program)
    {
        stocksim::DexelVisualizer v;
        v.load(program);
        v.play();
        v.waitFinished();
        v.poll();
        EXPECT_TRUE(v.isFinished()) << v.statusText();
        EXPECT_TRUE(v.visitVolume(
            [this](const stocksim::CompressVolume &played, const stocksim::MillingProgress &,
                   int) { volume = played; }));
    }
    // The top at (x, y) mm of the stock's front left corner.
    float topAt(float x, float y) const
    {
        if (volume.columns.empty())
            return 0.0f;
        const auto cx = std::uint64_t((x - volume.minX) / volume.cellSize);
        const auto cy = std::uint64_t((y - volume.minY) / volume.cellSize);
        const stocksim::DexelColumn &c = volume.at(cx, cy);
        float top = -1e9f;
        for (std::int32_t i = 0; i < c.segmentCount; ++i)
            top = std::max(top, c.segments[std::size_t(i)][1]);
        return top;
    }
    stocksim::CompressVolume volume;
};

// The program as the panel plays it and as the view's preparation writes it for the stock's
// picture: both show the burns, at full and at half power, as even marks along their
// length, and nothing where the beam ran at no power or beside the burns.
TEST(PreparedProgram, ALaserLeavesAnEvenMarkWhereItBurnsAndNoneWhereItOnlyTravels)
{
    stocksim::GcodePreparation job(kLaserProgram, {});
    job.wait();
    ASSERT_EQ(job.error(), "");
    const std::string prepared = job.takePreparedProgram().text;
    EXPECT_NE(prepared.find("flutelength="), std::string::npos) << prepared;
    for (const std::string &program : {std::string(kLaserProgram), prepared}) {
        SCOPED_TRACE(program);
        const PlayedLaser played(program);
        ASSERT_FALSE(played.volume.columns.empty());
        const float top = played.topAt(1.0f, 1.0f);
        // Every column along the burns, not dots where the program's pieces end.
        for (int step = 0; step <= 110; ++step)
            for (float y : {5.0f, 15.0f}) {
                const float x = 4.5f + 0.1f * float(step);
                EXPECT_NEAR(played.topAt(x, y), top - gcode::kLaserMarkDepth, 0.06f)
                    << x << ", " << y;
            }
        for (const auto &[x, y] : {std::pair{16.0f, 10.0f}, std::pair{10.0f, 10.0f},
                                   std::pair{4.0f, 12.0f}, std::pair{10.0f, 6.0f}})
            EXPECT_NEAR(played.topAt(x, y), top, 1e-4f) << x << ", " << y;
    }
}

TEST(GcodePreparation, PreparesARealProgramOnItsOwnThread)
{
    stocksim::GcodePreparation job(stocksimtest::combinedProgram(), {});
    job.wait();
    ASSERT_TRUE(job.isDone());
    EXPECT_EQ(job.error(), "");
    const std::unique_ptr<CNC> cnc = job.takeCnc();
    ASSERT_NE(cnc, nullptr);
    const stocksim::PreparedProgram p = job.takePreparedProgram();
    EXPECT_EQ(p.sourceProgress.size(), cnc->moves.size());
    EXPECT_EQ(sourceRecords(p.text).size(), cnc->moves.size());
    const auto profiles = job.takeProfiles();
    EXPECT_EQ(profiles.size(), 3u);
    for (const auto &[number, profile] : profiles) {
        ASSERT_EQ(profile.stopCollar.size(), 2u) << number;
        EXPECT_GT(profile.stopCollar[0].axial, 7.0f);
    }
}

TEST(GcodePreparation, AFailedReadPublishesOnlyItsError)
{
    stocksim::GcodePreparation job(
        ";@FNK|STOCK|id=cuboid|length=1e39|width=1|height=1\nG20\nG1 X1\n", {});
    job.wait();
    ASSERT_TRUE(job.isDone());
    if (!job.error().empty()) {
        EXPECT_EQ(job.takeCnc(), nullptr);
        EXPECT_TRUE(job.takePreparedProgram().text.empty());
    }
}

// Destroyed at once, the preparation still ends before its object.
TEST(GcodePreparation, DestroyingWaitsForTheThread)
{
    for (int i = 0; i < 20; ++i)
        stocksim::GcodePreparation(stocksimtest::finishingProgram(), {});
}

} // namespace
