// The program export from a snapshot of hand-built toolpaths: its frame, the writer each
// operation type gets, the parameters filled for it, the end and thumbnail blocks, the four-axis
// job, its progress and its Stop.
#include "GcodeInterpreter.h"
#include "ExportOperations.h"
#include "HeaderProject.h"
#include "TestToolpaths.h"

#include <gcode/export/GcodeExport.h>
#include <gcode/header/GcodeHeader.h>
#include <gcode/header/GcodeHeaderWriter.h>
#include <gcode/text/GcodeError.h>
#include <gcode/writer/GcodeWriter.h>
#include <toolpath/ToolpathError.h>
#include <platform/Job.h>
#include <project/Paths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <iostream>
#include <locale>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace {

using gcode::ExportOperation;
using gcode::ExportToolpath;
using gcode::ExportWriter;
using gcodetest::TestPath;
using toolpath::PathGenParams;

using gcodetest::imagePlane;
using gcodetest::kGrid;
using gcodetest::kPicture;
using gcodetest::milling;
using gcodetest::polyline;
using gcodetest::project;
using gcodetest::severalOperations;
using gcodetest::StoppingJob;
using gcodetest::tool;

// Builds the record that opens an operation in the program. The number is the operation's place in
// the list, counted from 1, and an operation with several tools gets one such line, not one for
// each tool.
std::string startLine(int number)
{
    return ";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(number) + "\n";
}

// The header part is taken from writeGcodeHeader itself, so this test pins down only what the
// export adds around it. The line feed in front of G90 makes the blank line that ends the header.
TEST(GcodeExport, EmptyListIsTheFrameAlone)
{
    const gcode::ExportResult r = gcode::exportProgram(project(false), {});
    EXPECT_EQ(r.status, gcode::ExportStatus::Done);
    EXPECT_EQ(r.text, gcode::writeGcodeHeader(project(false), {}) + "\nG90 G21\nM05\nG28\nM02\n");
}

// The program is the header, the frame and, operation by operation, what the writer that fits
// each mesh writes through one shared state; the last mesh of each tool of the last operation
// ends at the safe height.
TEST(GcodeExport, WritesEachOperationWithTheWriterOfItsType)
{
    // Arc fitting changes the writer for some operations and not for others, so the whole
    // comparison runs once with it off and once with it on.
    for (const bool arcs : {false, true}) {
        const std::vector<ExportOperation> ops = severalOperations();
        const gcode::ExportResult r = gcode::exportProgram(project(arcs), ops);
        ASSERT_EQ(r.status, gcode::ExportStatus::Done);

        // One writer serves all the operations below, because its state runs on from mesh to mesh.
        // The calls that add to the expected text must therefore stay in program order; moving one
        // would change what the later ones write. The grid is set by hand, as this writer is not
        // given the project.
        gcode::GcodeWriter w;
        w.gridSize = kGrid;
        // The last argument is 0 for every mesh here, even for the second mesh of tool 1, and the
        // texts must still match.
        auto params = [&](std::size_t op, std::int32_t key) {
            return gcode::exportParams(ops[op], key, 0);
        };
        // The return type is spelled out so that the path comes back by reference instead of as a
        // copy. The operations are const, so the map is read with at(), which throws on a missing
        // key where operator[] would not compile.
        auto path = [&](std::size_t op, std::int32_t key, std::size_t k) -> const auto &
        {
            return *ops[op].toolpaths.at(key)[k].path;
        };
        std::string expected = gcode::writeGcodeHeader(project(arcs), ops) + "\nG90 G21\n";
        expected += startLine(1);
        // The pairs are tool key and mesh index: the one mesh of tool 0, then both meshes of tool
        // 1. The export has to go through the tools in key order and finish one before it starts
        // the next.
        for (const auto &[key, index] : {std::pair{0, 0u}, {1, 0u}, {1, 1u}}) {
            // The closing flag is false even for the last mesh of a tool, since only the last
            // operation of the program ends at the safe height.
            expected += arcs ? w.writeFullPathArcs(path(0, key, index), params(0, key), false)
                             : w.writeMillingPath(path(0, key, index), params(0, key), false);
        }
        expected += startLine(2);
        expected += arcs ? w.writeFullPathArcs(path(1, 0, 0), params(1, 0), false)
                         : w.writeMillingPath(path(1, 0, 0), params(1, 0), false);
        expected += startLine(3);
        // The export hands the writer the picture with its lines in reverse order, so the expected
        // pixels are built from the reversed picture.
        const std::vector<std::string> mirrored(kPicture.rbegin(), kPicture.rend());
        const std::vector<std::uint8_t> pixels = gcodetest::imagePixels(mirrored);
        // The picture is 4 pixels wide and 2 high, and 16 bytes a line is 4 pixels of 4 bytes. The
        // view only points into the vector above, which must stay alive until the raster is
        // written.
        const toolpath::RasterImageView view{pixels.data(), 4, 2, 16, 4};
        expected += w.writeLaserRaster(ops[2].toolpaths.at(0)[0].planeCorners, params(2, 0), view);
        expected += startLine(4);
        expected += w.writeRotaryPath(path(3, 0, 0), params(3, 0));
        expected += startLine(5);
        expected += w.writeTangentialKnifePath(path(4, 0, 0), params(4, 0), false);
        expected += startLine(6);
        expected += w.writeIndexedRotaryPath(path(5, 0, 0), params(5, 0), false);
        expected += startLine(7);
        // This is the last operation and the mesh is the last of its tool, so the flag is true
        // here and the path ends at the safe height.
        expected += arcs ? w.writeFullPath(path(6, 0, 0), params(6, 0), true)
                         : w.writeModalPath(path(6, 0, 0), params(6, 0), true);
        expected += "M05\nG28\nM02\n";
        EXPECT_EQ(r.text, expected) << (arcs ? "arc fitting on" : "arc fitting off");
    }
}

// Checks the choice on its own, without writing a program. The type picks a family of writers, arc
// fitting picks within it, and a mesh that lacks what its type needs gives None, so that nothing
// is written for it.
TEST(GcodeExport, ChoosesTheWriterByTypeArcFittingAndMesh)
{
    // Four meshes cover the choices: a polyline path, the same path marked as another kind of
    // mesh, an image plane, and an empty toolpath.
    const ExportToolpath path = polyline(gcodetest::arcsBothWays());
    ExportToolpath otherMesh = path;
    otherMesh.polylineMesh = false;
    const ExportToolpath plane = imagePlane();
    const ExportToolpath nothing;
    struct Case
    {
        std::int32_t type;
        const ExportToolpath *mesh;
        // The writers expected with arc fitting off and on. Where both are the same, arc fitting
        // must make no difference to that type.
        ExportWriter off, on;
    };
    // Pairs of rows show that the mesh matters as much as the type. A laser image needs the plane
    // and a laser vector the path, each giving None for the other. The mesh that is not a polyline
    // is accepted for a 3D pocket but refused for a 2D one.
    const Case cases[] = {
        {PathType::kLaserImage, &plane, ExportWriter::LaserRaster, ExportWriter::LaserRaster},
        {PathType::kLaserImage, &path, ExportWriter::None, ExportWriter::None},
        {PathType::kLaserVector, &path, ExportWriter::MillingPath, ExportWriter::FullPathArcs},
        {PathType::kLaserVector, &plane, ExportWriter::None, ExportWriter::None},
        {PathType::kRelief3D, &path, ExportWriter::ModalPath, ExportWriter::FullPath},
        {PathType::kPocket3D, &otherMesh, ExportWriter::ModalPath, ExportWriter::FullPath},
        {PathType::kRotation4D, &path, ExportWriter::IndexedRotaryPath,
         ExportWriter::IndexedRotaryPath},
        {PathType::kRotationRelief, &path, ExportWriter::RotaryPath, ExportWriter::RotaryPath},
        {PathType::kTangentialCut, &path, ExportWriter::TangentialKnifePath,
         ExportWriter::TangentialKnifePath},
        {PathType::kPocket2D, &path, ExportWriter::MillingPath, ExportWriter::FullPathArcs},
        {PathType::kDrill2D, &path, ExportWriter::MillingPath, ExportWriter::FullPathArcs},
        {PathType::kThread3D, &path, ExportWriter::MillingPath, ExportWriter::FullPathArcs},
        {PathType::kPocket2D, &otherMesh, ExportWriter::None, ExportWriter::None},
        {PathType::kContour2D, &nothing, ExportWriter::None, ExportWriter::None},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gcode::chooseWriter(c.type, false, *c.mesh), c.off) << c.type;
        EXPECT_EQ(gcode::chooseWriter(c.type, true, *c.mesh), c.on) << c.type;
    }
}

// Starts from a thread operation and then changes only its type, so that parameters which depend
// on the type can be seen to switch while the operation's own values stay the same.
TEST(GcodeExport, FillsMillingParametersFromTheOperationAndItsTool)
{
    ExportOperation o = milling(PathType::kThread2D, "Thread", {tool(1, "Flat"), tool(7, "Mill")});
    // Diameters become radii in the parameters: 6.0 gives a tool radius of 3.0, and a tip diameter
    // of 0.4 gives a tip radius of 0.2.
    o.tools[1].diameter = 6.0;
    o.tools[1].tipDiameter = 0.4;
    o.tools[1].coolant = true;
    o.tools[1].type = 6;
    o.endDepth = 2.5f;
    o.startX = 3.0f;
    o.enableStartPosition = true;
    o.threadPitch = 1.25;
    o.pathAngle = 90.0;
    o.tabHeight = 2.0f;
    // The second argument is an index into the operation's tools, not a tool number: key 1 picks
    // the second tool, whose number is 7.
    const PathGenParams p = gcode::exportParams(o, 1, 1);
    EXPECT_EQ(p.toolNumber, 7);
    EXPECT_EQ(p.toolName, "Mill");
    EXPECT_EQ(p.toolType, 6);
    EXPECT_EQ(p.toolRadius, 3.0f);
    EXPECT_EQ(p.tipRadius, 0.2f);
    // The speed and feeds are not set in this test; they come with the tools that tool() builds.
    EXPECT_EQ(p.spindleSpeed, 12000.0f);
    EXPECT_EQ(p.feedRate, 800.0f);
    EXPECT_EQ(p.plungeFeedRate, 300.0f);
    EXPECT_TRUE(p.coolant);
    EXPECT_EQ(p.endDepth, 2.5f);
    EXPECT_EQ(p.safeZ, 15.0f);
    EXPECT_EQ(p.startX, 3.0f);
    EXPECT_EQ(p.startZ, 5.0f);
    EXPECT_TRUE(p.enableStartPosition);
    EXPECT_TRUE(p.forPreview);
    EXPECT_TRUE(p.helicalArcs);
    EXPECT_EQ(p.threadPitch, 1.25);
    EXPECT_FALSE(p.writeRawPoints);
    EXPECT_EQ(p.pathAngle, 90.0);
    // The operation asks for tabs 2.0 high, but a thread gets 0.001 instead. The same 2.0 comes
    // through further down, once the type is a 2D contour.
    EXPECT_EQ(p.tabHeight, 0.001f) << "tabs belong to 2D contours";
    EXPECT_FALSE(gcode::exportParams(o, 0, 0).forPreview);

    // A drill takes raw points and no helical arcs, the reverse of the thread above, though
    // nothing but the type has changed.
    o.type = PathType::kDrill2D;
    EXPECT_TRUE(gcode::exportParams(o, 0, 0).writeRawPoints);
    EXPECT_FALSE(gcode::exportParams(o, 0, 0).helicalArcs);
    o.type = PathType::kContour2D;
    EXPECT_EQ(gcode::exportParams(o, 0, 0).tabHeight, 2.0f);
    o.type = PathType::kRelief3D;
    o.finishing = true;
    EXPECT_TRUE(gcode::exportParams(o, 0, 0).finishing);
    // With two tools the valid keys are 0 and 1. One past the end and one below zero must both
    // throw instead of reading outside the list.
    EXPECT_THROW(gcode::exportParams(o, 2, 0), GcodeError);
    EXPECT_THROW(gcode::exportParams(o, -1, 0), GcodeError);
}

// Both laser kinds give tool type -1 and take their speeds from the engraving settings, so
// spindleSpeed holds a value below 1 here where a milling tool has 12000.
TEST(GcodeExport, FillsLaserParametersFromTheEngravingSettings)
{
    const std::vector<ExportOperation> ops = severalOperations();
    const PathGenParams vector = gcode::exportParams(ops[1], 0, 1);
    EXPECT_EQ(vector.toolType, -1);
    EXPECT_EQ(vector.feedRate, 600.0f);
    EXPECT_EQ(vector.spindleSpeed, 0.4f);
    EXPECT_EQ(vector.passCount, 2);
    EXPECT_EQ(vector.passZStep, 0.25);
    // A laser vector gets -1 as its path angle, while the image below keeps the 12.0 set on its
    // operation.
    EXPECT_EQ(vector.pathAngle, -1.0);
    EXPECT_FALSE(vector.forPreview);
    // A copy, since the list is const. The settings changed here must show up under other names:
    // the scan angle as parallelAngle, and the two-way scan in cutMode.
    ExportOperation image = ops[2];
    image.imageSettings.bidirectional = true;
    image.imageSettings.scanAngle = 90;
    image.pathAngle = 12.0;
    const PathGenParams raster = gcode::exportParams(image, 0, 0);
    EXPECT_EQ(raster.toolType, -1);
    EXPECT_EQ(raster.cutMode, 3);
    EXPECT_EQ(raster.parallelAngle, 90.0f);
    EXPECT_EQ(raster.lineInterval(), 0.5f);
    EXPECT_EQ(raster.spindleSpeed, 0.5f);
    EXPECT_EQ(raster.outputName, "image");
    EXPECT_EQ(raster.pathAngle, 12.0);
}

// Checks the mirroring by running the program through the interpreter and collecting the pixels it
// burns, so it does not depend on how the writer words its lines.
TEST(GcodeExport, LaserImageIsMirroredOntoItsPlane)
{
    const std::vector<ExportOperation> ops{severalOperations()[2]};
    const gcode::ExportResult r = gcode::exportProgram(project(false), ops);
    const gcodetest::Program program = gcodetest::interpret(r.text);
    // The message is evaluated only when the check fails, that is when there is at least one
    // fault, so front() is not called on an empty list.
    EXPECT_TRUE(program.faults.empty()) << program.faults.front();
    bool offLine = false;
    // The picture's last line lies at the plane's second corner, its first one line below.
    const std::vector<std::string> mirrored(kPicture.rbegin(), kPicture.rend());
    // The origin is the plane corner where the picture's last line lies. With a pitch of 0.5, the
    // 4 by 2 pixels cover 2 mm by 1 mm from there.
    EXPECT_EQ(gcodetest::burnedPixels(program, {10, 20, 0}, 0.5f, 4, 2, offLine),
              gcodetest::darkPixels(mirrored))
        << r.text;
}

TEST(GcodeExport, RefusesAnImageThatDoesNotFillItsSize)
{
    std::vector<ExportOperation> ops{severalOperations()[2]};
    // The image is held by a shared pointer, so a new one is made and put in its place instead of
    // changing the shared one. Two lines of 16 bytes need 32 bytes; dropping one is enough for the
    // export to refuse.
    auto image = std::make_shared<gcode::ExportImage>(*ops[0].toolpaths[0][0].image);
    image->pixels.pop_back();
    ops[0].toolpaths[0][0].image = image;
    EXPECT_THROW(gcode::exportProgram(project(false), ops), GcodeError);
}

// The end block depends on the last operation alone. With the laser last, M322 stands between two
// M05 lines; with the laser first and milling last, the program ends by lifting to the safe height
// of 15 and has no M322 there.
TEST(GcodeExport, EndsALaserProgramByLeavingLaserMode)
{
    const std::vector<ExportOperation> all = severalOperations();
    const std::string laser = gcode::exportProgram(project(false), {all[0], all[1]}).text;
    // The 27 characters are exactly the length of the expected ending, line feeds included; the 19
    // below are counted in the same way.
    EXPECT_EQ(laser.substr(laser.size() - 27), "G1 S0\nM05\nM322\nM05\nG28\nM02\n");
    const std::string milled = gcode::exportProgram(project(false), {all[1], all[0]}).text;
    EXPECT_EQ(milled.substr(milled.size() - 19), "G0 Z15\nM05\nG28\nM02\n");
}

// The 187 bytes make 63 groups of three, the last one padded, and so 252 characters of base64.
// They are cut into 100, 100 and 52, and the leading semicolon of each line gives the sizes 101,
// 101 and 53.
TEST(GcodeExport, ThumbnailBlockCutsItsTextIntoLinesOfAHundred)
{
    QByteArray png;
    // Steps of 7 give 187 different byte values, starting with a zero byte, so text that stopped
    // at a zero or mishandled high bytes would not decode to the same data.
    for (int i = 0; i < 187; ++i)
        png.append(char(i * 7));
    const std::string block = gcode::thumbnailBlock(png);
    const auto lines = gcodetest::splitLines(block);
    ASSERT_EQ(lines.size(), 5u) << block;
    EXPECT_EQ(lines[0], ";(thumbnail_image_begin)");
    EXPECT_EQ(lines[1].size(), 101u);
    EXPECT_EQ(lines[2].size(), 101u);
    EXPECT_EQ(lines[3].size(), 53u);
    EXPECT_EQ(lines[4], ";(thumbnail_image_end)");
    // Takes the semicolon off each line and joins the pieces before decoding, since only the whole
    // text is valid base64.
    const QByteArray text =
        QByteArray::fromStdString(lines[1].substr(1) + lines[2].substr(1) + lines[3].substr(1));
    EXPECT_EQ(QByteArray::fromBase64(text), png);
    // Without a picture there is no block at all, not even its begin and end lines.
    EXPECT_EQ(gcode::thumbnailBlock({}), "");

    gcode::ExportOptions options;
    options.thumbnailPng = png;
    const std::string program = gcode::exportProgram(project(false), {}, options).text;
    // The thumbnail comes after the end block: the 12 characters just before it are the three
    // closing lines.
    EXPECT_EQ(program.substr(program.size() - block.size()), block);
    EXPECT_EQ(program.substr(program.size() - block.size() - 12, 12), "M05\nG28\nM02\n");
}

// A four-axis job brings its own finished program. That text is copied as it is after the header
// and a blank line, without the G90 G21 line and without the end block; only the thumbnail is
// still added.
TEST(GcodeExport, FourAxisJobIsExportedAloneOrNotAtAll)
{
    ExportOperation job = milling(PathType::kRotation4D, "4-axis job", {tool(1, "Flat")});
    job.fourAxisJob = true;
    job.fourAxisProgram = "G0 X0\nG1 A90 F500\n";
    job.pathState = 1;
    gcode::ExportOptions options;
    options.thumbnailPng = QByteArray("png");
    const gcode::ExportResult alone = gcode::exportProgram(project(false), {job}, options);
    EXPECT_EQ(alone.status, gcode::ExportStatus::Done);
    EXPECT_EQ(alone.text, gcode::writeGcodeHeader(project(false), {job}) + "\n" +
                              job.fourAxisProgram + gcode::thumbnailBlock(options.thumbnailPng));

    const ExportOperation pocket = severalOperations()[0];
    // The job is refused both after and before another operation, so the check has to look at the
    // whole list and not just at its first entry.
    for (const auto &ops :
         {std::vector<ExportOperation>{pocket, job}, std::vector<ExportOperation>{job, pocket}}) {
        const gcode::ExportResult mixed = gcode::exportProgram(project(false), ops);
        EXPECT_EQ(mixed.status, gcode::ExportStatus::FourAxisNotAlone);
        EXPECT_TRUE(mixed.text.empty());
    }
    // Being alone is not enough: a path state of 2 instead of 1, or an empty program, gives the
    // same status as a mixed list.
    ExportOperation stale = job;
    stale.pathState = 2;
    EXPECT_EQ(gcode::exportProgram(project(false), {stale}).status,
              gcode::ExportStatus::FourAxisNotAlone);
    ExportOperation empty = job;
    empty.fourAxisProgram.clear();
    EXPECT_EQ(gcode::exportProgram(project(false), {empty}).status,
              gcode::ExportStatus::FourAxisNotAlone);
}


TEST(GcodeExport, ReportsProgressAndStopsWhenCancelled)
{
    const std::vector<ExportOperation> ops = severalOperations();
    // With -1 the job does not ask for a stop, so this run shows the full series of reports.
    StoppingJob whole(-1);
    gcode::ExportOptions options;
    options.job = &whole;
    EXPECT_EQ(gcode::exportProgram(project(false), ops, options).status, gcode::ExportStatus::Done);
    ASSERT_GE(whole.fractions.size(), ops.size());
    // The reports may repeat a value but not go back. Since they are sorted, checking the first
    // against 0 and the last against 1 bounds all of them.
    EXPECT_TRUE(std::is_sorted(whole.fractions.begin(), whole.fractions.end()));
    EXPECT_GE(whole.fractions.front(), 0.0);
    EXPECT_LE(whole.fractions.back(), 1.0);

    // Asked to stop after the third report, it writes nothing more and returns no text.
    StoppingJob stopped(3);
    options.job = &stopped;
    const gcode::ExportResult r = gcode::exportProgram(project(false), ops, options);
    EXPECT_EQ(r.status, gcode::ExportStatus::Cancelled);
    EXPECT_TRUE(r.text.empty());
    // Exactly three reports: the export must notice the stop before it would make a fourth.
    EXPECT_EQ(stopped.fractions.size(), 3u);
}

// Errors must reach the caller with their own type: a fault in the path data as ToolpathError, a
// fault in the operation as GcodeError.
TEST(GcodeExport, WriterErrorsAndMissingToolsLeaveTheExport)
{
    std::vector<ExportOperation> ops = severalOperations();
    TestPath shortKinds = gcodetest::pocketWithLiftsAndTabs();
    // One kind fewer than the path should have is enough for the writer to reject it.
    shortKinds.kinds.pop_back();
    ops[0].toolpaths[0] = {polyline(shortKinds)};
    EXPECT_THROW(gcode::exportProgram(project(false), ops), ToolpathError);

    // Starts again from sound operations, because the broken path would otherwise throw first and
    // hide the missing tool.
    ops = severalOperations();
    ops[0].toolpaths[5] = {polyline(gcodetest::arcsBothWays())};
    EXPECT_THROW(gcode::exportProgram(project(false), ops), GcodeError);
}

// Tools count as the same when both number and name agree; here number 1 is first used twice under
// one name and then under two.
TEST(GcodeExport, RefusesTwoDifferentToolsOfOneNumber)
{
    // One number would load one tool for both; the same tool in two operations is fine.
    const TestPath pass = gcodetest::arcsBothWays();
    std::vector<ExportOperation> ops{milling(PathType::kPocket2D, "Rough", {tool(1, "3mm Flat")}),
                                     milling(PathType::kContour2D, "Finish", {tool(1, "3mm Flat")})};
    ops[0].toolpaths[0] = {polyline(pass)};
    ops[1].toolpaths[0] = {polyline(pass)};
    EXPECT_EQ(gcode::exportProgram(project(false), ops).status, gcode::ExportStatus::Done);

    ops[1].tools = {tool(1, "6mm Ball")};
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it has to
    // name the number in conflict. The failure line is reached only if nothing was thrown.
    try {
        gcode::exportProgram(project(false), ops);
        ADD_FAILURE() << "two tools of number 1 were exported";
    } catch (const GcodeError &e) {
        EXPECT_NE(std::string(e.what()).find("tool number 1"), std::string::npos) << e.what();
    }
}

// Whole programs as a machine reads them, the same under a comma locale: the header's records
// in order, then a blank line, "G90 G21" and the operations in order with their tool changes,
// and the end block; hostile names stay inside their header values and comments.
TEST(GcodeExport, ProgramsRunHeaderFrameAndOperationsInOrder)
{
    gcode::ExportProject p = gcodetest::headerProject();
    p.arcFitting = false;
    p.gridSize = kGrid;

    ExportOperation pocket =
        milling(PathType::kPocket2D, "Pocket", {tool(1, "3 Flat"), tool(2, "1 Ball")});
    pocket.toolpaths[0] = {polyline(gcodetest::pocketWithLiftsAndTabs())};
    pocket.toolpaths[1] = {polyline(gcodetest::arcsBothWays())};
    // In each case below the processing times add up to 1234567: 1234000 + 500 + 67, 1234000 +
    // 567, and the hostile operation alone. The same time checks then serve all three.
    pocket.processingTime = 1234000.0;
    ExportOperation contour = milling(PathType::kContour2D, "Contour", {tool(1, "3 Flat")});
    contour.toolpaths[0] = {polyline(gcodetest::arcsBothWays())};
    contour.processingTime = 500.0;
    ExportOperation drill = milling(PathType::kDrill2D, "Drill", {tool(2, "1 Ball")});
    drill.toolpaths[0] = {polyline(gcodetest::pocketWithLiftsAndTabs())};
    drill.processingTime = 67.0;
    ExportOperation laser = severalOperations()[1];
    laser.processingTime = 567.0;
    // Written out raw, the operation name would put a plunge on a line of its own, and the tool
    // name would add a second diameter field to its record.
    ExportOperation hostile = milling(PathType::kPocket2D, "x\nG0 Z-5", {tool(1, "A|diameter=0")});
    hostile.toolpaths[0] = {polyline(gcodetest::arcsBothWays())};
    hostile.processingTime = 1234567.0;

    struct Case
    {
        const char *name;
        std::vector<ExportOperation> ops;
        std::size_t toolRecords;
        std::vector<std::pair<int, int>> toolpaths; // (number, tool_number) of the header
        std::vector<int> toolChanges;
        std::string end;
    };
    // A tool shared by two operations gets one TOOL record, but an operation with two tools gets
    // two TOOLPATH records. In the first case the pocket ends on tool 2, so the contour has to
    // load tool 1 and the drill tool 2 again. The laser appears under tool number 0 and causes no
    // tool change.
    const Case cases[] = {
        {"three operations, two tools",
         {pocket, contour, drill},
         2,
         {{1, 1}, {1, 2}, {2, 1}, {3, 2}},
         {1, 2, 1, 2},
         "\nM05\nG28\nM02\n"},
        {"laser last",
         {pocket, laser},
         2,
         {{1, 1}, {1, 2}, {2, 0}},
         {1, 2},
         "\nM05\nM322\nM05\nG28\nM02\n"},
        {"hostile names", {hostile}, 1, {{1, 1}}, {1}, "\nM05\nG28\nM02\n"},
    };

    // A null argument only asks for the current locale. The name is copied into a string because a
    // later setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const gcode::ExportResult r = gcode::exportProgram(p, c.ops);
        ASSERT_EQ(r.status, gcode::ExportStatus::Done);
        const std::vector<std::string> lines = gcodetest::splitLines(r.text);

        std::vector<std::string> kinds;
        std::size_t at = 0;
        // Collects the kinds of the header records up to the first empty line and leaves that
        // line's index in at, which the frame checks below start from.
        for (; at < lines.size() && !lines[at].empty(); ++at) {
            ASSERT_EQ(lines[at].rfind(";@FNK|", 0), 0u) << lines[at];
            // The prefix is 6 characters long, so the kind runs from there to the next bar. If
            // there is no further bar, the length becomes huge and substr stops at the end of the
            // line.
            kinds.push_back(lines[at].substr(6, lines[at].find('|', 6) - 6));
        }
        std::vector<std::string> expected{"BEGIN",  "SCHEMA", "MACHINE", "MATERIAL",   "STOCK",
                                          "ORIGIN", "CAM",    "UNIT",    "MAXFEEDRATE"};
        expected.insert(expected.end(), c.toolRecords, "TOOL");
        expected.push_back("TIME");
        expected.insert(expected.end(), c.toolpaths.size(), "TOOLPATH");
        expected.push_back("END");
        EXPECT_EQ(kinds, expected);
        // Makes sure that a line follows the blank one before it is read; ASSERT leaves the test
        // here if not.
        ASSERT_LT(at + 1, lines.size());
        EXPECT_EQ(lines[at + 1], "G90 G21");

        std::vector<int> starts, changes;
        for (std::size_t i = at + 1; i < lines.size(); ++i) {
            const std::string &line = lines[i];
            EXPECT_NE(line, "G0 Z-5") << "a name's line feed ended its comment";
            const std::string start = ";@FNK|TOOLPATH_START|toolpath_number=";
            if (line.rfind(start, 0) == 0)
                starts.push_back(std::stoi(line.substr(start.size())));
            // A tool change reads like "T1 M6": the line starts with T and ends in " M6". The
            // length check keeps the position of the compare valid and leaves room for a digit,
            // and stoi stops at the space after the number.
            if (line.size() > 4 && line[0] == 'T' && line.compare(line.size() - 3, 3, " M6") == 0)
                changes.push_back(std::stoi(line.substr(1)));
        }
        std::vector<int> numbers(c.ops.size());
        std::iota(numbers.begin(), numbers.end(), 1);
        EXPECT_EQ(starts, numbers);
        EXPECT_EQ(changes, c.toolChanges);
        // Guards the subtraction in the next line, which would wrap round if the program were
        // shorter than its expected ending.
        ASSERT_GE(r.text.size(), c.end.size());
        EXPECT_EQ(r.text.substr(r.text.size() - c.end.size()), c.end);

        // Reads the header back with the reader, which shows that escaped names and numbers
        // survive the round trip and do not merely look right in the text.
        std::istringstream in(r.text);
        const GcodeHeader h = readGcodeHeader(in);
        EXPECT_TRUE(h.complete);
        ASSERT_EQ(h.tools.size(), c.toolRecords);
        std::vector<std::pair<int, int>> toolpaths;
        for (const GcodeHeaderToolpath &t : h.toolpaths)
            toolpaths.emplace_back(t.number, t.toolNumber);
        EXPECT_EQ(toolpaths, c.toolpaths);
        EXPECT_EQ(h.stockLength, 100.5);
        // The time is written with six significant digits, so 1234567 becomes 1.23457e+06 and is
        // read back as 1234570.
        EXPECT_EQ(h.timeSeconds, 1234570.0);
        EXPECT_EQ(h.originTypeName, "bottomFrontRight");
        EXPECT_EQ(h.originX, -50.25);
        // The raw text is searched as well, to fix the exact spelling of the numbers, with a point
        // as the decimal sign.
        EXPECT_NE(r.text.find("|length=100.5|"), std::string::npos);
        EXPECT_NE(r.text.find("\n;@FNK|TIME|seconds=1.23457e+06\n"), std::string::npos);
        EXPECT_NE(r.text.find("\n;@FNK|ORIGIN|id=6|type_name=bottomFrontRight|x=-50.25|"),
                  std::string::npos);
        if (c.ops.front().name == hostile.name) {
            EXPECT_EQ(h.tools[0].name, "A|diameter=0");
            // The diameter is the tool's own 3.0 and not the 0 that its name tries to bring in.
            EXPECT_EQ(h.tools[0].diameter, 3.0);
            EXPECT_EQ(h.toolpaths[0].name, "x\nG0 Z-5");
        }

        // A comma locale changes nothing.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            std::cout << "locale de_DE.UTF-8 is not installed: not tried\n";
            continue;
        }
        // The C locale was switched by the check above; this switches the C++ global locale, which
        // newly made streams take on. That check also comes first because std::locale throws on a
        // name the system does not know. Both are put back before the comparison.
        const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
        const std::string german = gcode::exportProgram(p, c.ops).text;
        std::locale::global(previous);
        std::setlocale(LC_ALL, before.c_str());
        EXPECT_EQ(german, r.text);
    }
}

} // namespace

// A raster writes a line a run of pixels, not a pixel: a mostly white picture's program holds no
// room for a line a pixel, kept as long as the program is.
TEST(GcodeExport, ReservesNoLineAPixelForARaster)
{
    std::vector<ExportOperation> ops{severalOperations()[2]};
    const int side = 1200;
    std::vector<std::string> picture(side, std::string(side, '.'));
    picture[side / 2].replace(100, 40, std::string(40, '#'));
    auto image = std::make_shared<gcode::ExportImage>();
    image->pixels = gcodetest::imagePixels(picture);
    image->width = side;
    image->height = side;
    image->bytesPerLine = side * 4;
    ops[0].toolpaths[0][0].image = image;
    const gcode::ExportResult r = gcode::exportProgram(project(false), ops);
    ASSERT_EQ(r.status, gcode::ExportStatus::Done);
    // Capacity is measured, not size, because unused room stays allocated with the returned
    // string. Twice the size allows for a string that grows by doubling, and the 4096 leaves some
    // slack for a short program.
    EXPECT_LE(r.text.capacity(), 2 * r.text.size() + 4096)
        << r.text.size() << " characters written";
}
