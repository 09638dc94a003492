// The CAM data below the view, end to end without GL and without a scene: a real STEP part read
// into plain mesh data, a toolpath built by hand around it, every writer, and a whole program
// exported and read back.
#include <gcode/export/ExportSnapshot.h>
#include <gcode/export/GcodeExport.h>
#include <gcode/header/GcodeHeader.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/writer/GcodeWriter.h>
#include <gcode/writer/ToolpathGeometry.h>
#include <import/ModelImport.h>
#include <platform/Job.h>
#include <project/PathType.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/laser/RasterImageView.h>

#include <support/TestData.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <glm/common.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using toolpath::MoveKind;
using toolpath::Toolpath;

// Looks at direct children only and returns the first match. The pointer leads into node, so it is
// valid no longer than the node is.
const ImportedNode *childOf(const ImportedNode &node, ImportedNode::Kind kind)
{
    for (const ImportedNode &c : node.children)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// The faces of the holed plate, read as a job would read it: any thread, no GL.
MeshData readPlateFacesOnce()
{
    InlineJobContext context;
    const ImportResult result = readModelFile(
        fenrik::test::testDataPath(QStringLiteral("render/holed_plate.step")).toStdWString(), 0,
        false, context);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void. On
    // a failed read the function goes on to return an empty mesh, and the cases stop at their own
    // check for positions.
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    if (result.nodes.size() != 1 || result.nodes[0].kind != ImportedNode::Kind::Solid)
        return {};
    const ImportedNode *faces = childOf(result.nodes[0], ImportedNode::Kind::SolidFaces);
    // Returns a copy of the mesh, as faces points into the local result.
    return faces ? faces->mesh : MeshData();
}

// Read once for all the cases of this program.
const MeshData &readPlateFaces()
{
    // Initialised by the first case that asks. A failed read is kept as well: it is not tried
    // again, and its error is reported in that first case only.
    static const MeshData faces = readPlateFacesOnce();
    return faces;
}

// Starts inside out, so that the first point replaces both corners. A mesh without points leaves
// min above max, which is why the cases check for positions before they use the bounds.
struct Bounds
{
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};
};

Bounds boundsOf(const MeshData &mesh)
{
    Bounds b;
    for (const glm::vec3 &p : mesh.positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// A toolpath as the preview holds it: one pair of points per segment, the kind of the move that
// reaches the segment's end.
class SegmentBuilder
{
public:
    explicit SegmentBuilder(glm::vec3 start) : m_at(start) {}

    // Adds both ends of a segment with the same kind, so inner corners appear twice: two moves
    // give four points, the second equal to the third. The retract value belongs to the end point,
    // and the start gets 0 to keep one entry for each point added.
    SegmentBuilder &move(glm::vec3 to, MoveKind kind, std::int32_t retract = 0)
    {
        m_path.append(m_at, kind);
        m_path.append(to, kind);
        m_path.retractBefore.push_back(0);
        m_path.retractBefore.push_back(retract);
        // The next segment starts where this one ended, which leaves no gaps in the path.
        m_at = to;
        return *this;
    }
    // Hands out a copy, so the builder can go on growing without changing paths already built.
    Toolpath build() const { return m_path; }

private:
    glm::vec3 m_at;
    Toolpath m_path;
};

// One pass around the part's outline at depth below its top, entered from above.
Toolpath contourAround(const Bounds &part, float depth, float margin)
{
    // Depth counts down from the top of the part: with the top at 10 and a depth of 1.5 the pass
    // runs at 8.5.
    const float z = part.max.z - depth;
    const float x0 = part.min.x - margin, y0 = part.min.y - margin;
    const float x1 = part.max.x + margin, y1 = part.max.y + margin;
    const float safe = part.max.z + 5.0f;
    // Six moves, so twelve points: down, four sides counter-clockwise seen from above, and up
    // again at the same corner.
    SegmentBuilder b({x0, y0, safe});
    b.move({x0, y0, z}, MoveKind::Plunge)
        .move({x1, y0, z}, MoveKind::Cut)
        .move({x1, y1, z}, MoveKind::Cut)
        .move({x0, y1, z}, MoveKind::Cut)
        .move({x0, y0, z}, MoveKind::Cut)
        .move({x0, y0, safe}, MoveKind::Retract);
    return b.build();
}

// The name and the radius have to agree: "3 Flat" stands for the diameter of twice 1.5. The start
// height equals the height at which contourAround enters and leaves.
toolpath::PathGenParams millingParams(const Bounds &part)
{
    toolpath::PathGenParams p;
    p.toolNumber = 1;
    p.toolName = "3 Flat"; // the G-code reader takes the diameter from the name
    p.toolType = 1;
    p.toolRadius = 1.5f;
    p.safeZ = part.max.z + 15.0f;
    p.startZ = part.max.z + 5.0f;
    p.feedRate = 800.0f;
    p.plungeFeedRate = 300.0f;
    p.spindleSpeed = 12000.0f;
    // Deliberately not the 1.5 at which the contour runs. A writer that took its cutting height
    // from here instead of from the path would come out 0.5 too low, far beyond the tolerance of
    // 0.01.
    p.endDepth = 2.0f;
    return p;
}

// What the parser found, copied out because the parser itself ends with readBack.
struct Reading
{
    std::vector<GcodePathPoint> points;
    std::vector<std::string> notes;
};

// A parse that fails marks the running case as failed but still returns the points and notes
// gathered so far, so the caller's own checks run too.
Reading readBack(const std::string &program)
{
    GcodeMotionParser parser;
    std::istringstream in(program);
    EXPECT_TRUE(parser.parseProgram(in));
    return {parser.points, parser.notes};
}

// The lowest point that cut, of one tool or (-1) of all.
double lowestCut(const Reading &r, int tool = -1)
{
    // Without any cutting point this start value is returned, so a program that never cuts fails
    // the comparison with the expected height instead of slipping through.
    double low = 1e30;
    for (const GcodePathPoint &p : r.points)
        if (p.cutting > 0.0f && (tool < 0 || p.tool == tool))
            low = std::min(low, p.z);
    return low;
}

TEST(HeadlessPipeline, RunsWithoutAGuiApplication)
{
    // What follows needs no GL context and no scene: not even a GUI application exists.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // The cast gives null for an application of another class, but also for a null pointer. The
    // assertion before it rules out the second case.
    EXPECT_EQ(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), nullptr);
}

TEST(HeadlessPipeline, AStepPartBecomesPlainMeshData)
{
    const MeshData &faces = readPlateFaces();
    ASSERT_FALSE(faces.positions.empty());
    // Three indices make a triangle, so a remainder would mean a broken list; the next check wants
    // one face id for each vertex.
    EXPECT_EQ(faces.indices.size() % 3, 0u);
    EXPECT_EQ(faces.faceIds.size(), faces.positions.size());
    EXPECT_FALSE(faces.faceRecords.empty());
    const Bounds b = boundsOf(faces);
    EXPECT_GT(b.max.x - b.min.x, 1.0f);
    EXPECT_GT(b.max.y - b.min.y, 1.0f);
    EXPECT_GT(b.max.z - b.min.z, 0.1f);
}

// The same contour goes through every writer, and the text is judged by reading it back: the
// lowest cut has to lie at the height the contour was built with. Writers that need other input,
// such as angles, single points or a picture, get a block of their own.
TEST(HeadlessPipeline, EveryWriterWritesAHandBuiltToolpathAroundThePart)
{
    const MeshData &faces = readPlateFaces();
    ASSERT_FALSE(faces.positions.empty());
    const Bounds part = boundsOf(faces);
    const float depth = 1.5f;
    const double cutZ = double(part.max.z - depth);
    const Toolpath contour = contourAround(part, depth, 2.0f);
    ASSERT_TRUE(contour.consistent());
    const toolpath::PathGenParams params = millingParams(part);

    using Write = std::string (gcode::GcodeWriter::*)(const gcode::ToolpathGeometry &,
                                                      const toolpath::PathGenParams &, bool);
    // These five share one signature and can therefore run in one loop through member pointers.
    const std::pair<const char *, Write> writers[] = {
        {"plain", &gcode::GcodeWriter::writeMillingPath},
        {"arcs", &gcode::GcodeWriter::writeFullPathArcs},
        {"full path", &gcode::GcodeWriter::writeFullPath},
        {"3D", &gcode::GcodeWriter::writeModalPath},
        {"four-axis", &gcode::GcodeWriter::writeIndexedRotaryPath},
    };
    for (const auto &[name, write] : writers) {
        SCOPED_TRACE(name);
        // A new writer for each form, so that no state of one program reaches the next.
        gcode::GcodeWriter writer;
        const std::string text = (writer.*write)(gcode::ToolpathGeometry(contour), params, true);
        const Reading r = readBack(text);
        // The message is evaluated only when the check fails, that is when there is a note, so
        // front() is not called on an empty list.
        EXPECT_TRUE(r.notes.empty()) << r.notes.front();
        EXPECT_NEAR(lowestCut(r), cutZ, 0.01) << text;
    }

    {
        SCOPED_TRACE("knife");
        Toolpath knife = contour;
        knife.knifeAngles.assign(knife.size(), 0.0);
        // Dividing by 2 gives both points of a segment the same angle. The six segments get 0, 90,
        // 180, 270, 0 and 90 degrees, so the four sides differ and the knife has to turn at the
        // corners.
        for (std::size_t i = 0; i < knife.size(); ++i)
            knife.knifeAngles[i] = 90.0 * double(i / 2 % 4);
        gcode::GcodeWriter writer;
        const std::string text =
            writer.writeTangentialKnifePath(gcode::ToolpathGeometry(knife), params, true);
        EXPECT_NE(text.find("G1 C90"), std::string::npos) << text;
        EXPECT_NEAR(lowestCut(readBack(text)), cutZ, 0.01) << text;
    }
    {
        SCOPED_TRACE("arc polyline");
        // The polyline form: every point once, in order.
        Toolpath polyline;
        // Even entries are the starts of the segments. The twelve points of the contour give six
        // starts, and the end of the last segment, added after the loop, makes seven.
        for (std::size_t i = 0; i < contour.size(); i += 2)
            polyline.append(contour.positions[i], contour.kinds[i]);
        polyline.append(contour.positions.back(), contour.kinds.back());
        gcode::GcodeWriter writer;
        const std::string text =
            writer.writeArcPath(gcode::ToolpathGeometry(polyline), params, true);
        EXPECT_NEAR(lowestCut(readBack(text)), cutZ, 0.01) << text;
    }
    {
        SCOPED_TRACE("rotary");
        // Around a 10 mm radius: X along the axis, A the angle in thousandths of a degree.
        Toolpath rotary;
        // Nine points 45 degrees apart: 8 times 45000 thousandths is one full turn. Each point
        // needs its angle pushed along with it, or the two lists would differ in length.
        for (int k = 0; k <= 8; ++k) {
            rotary.append({float(k), 0.0f, 10.0f}, k == 0 ? MoveKind::Rapid : MoveKind::Cut);
            rotary.aAngles.push_back(k * 45000);
        }
        gcode::GcodeWriter writer;
        const std::string text = writer.writeRotaryPath(gcode::ToolpathGeometry(rotary), params);
        const Reading r = readBack(text);
        // Has to stop the case here: on an empty list max_element returns the end, which must not
        // be dereferenced.
        ASSERT_FALSE(r.points.empty()) << text;
        const double turned = std::max_element(r.points.begin(), r.points.end(),
                                               [](const GcodePathPoint &a,
                                                  const GcodePathPoint &b) { return a.a < b.a; })
                                  ->a;
        // The full turn has to arrive as 360 and not wrapped to 0, hence the largest angle instead
        // of the last one.
        EXPECT_NEAR(turned, 360.0, 0.01) << text;
    }
    {
        SCOPED_TRACE("laser raster");
        // A 4 x 2 picture, its left half dark, on a plane of 0.5 mm lines.
        std::vector<std::uint8_t> pixels(4 * 2 * 4, 255);
        // Only the first three bytes of a pixel are cleared; the fourth stays at 255.
        for (int line = 0; line < 2; ++line)
            for (int column = 0; column < 2; ++column)
                for (int c = 0; c < 3; ++c)
                    pixels[std::size_t((line * 4 + column) * 4 + c)] = 0;
        toolpath::RasterImageView image;
        // A bare pointer into the vector above, so pixels must live, and must not be resized,
        // until the raster is written.
        image.pixels = pixels.data();
        image.width = 4;
        image.height = 2;
        // Four pixels of four bytes each, with no padding at the end of a line.
        image.bytesPerLine = 16;
        image.bytesPerPixel = 4;
        // 2 wide and 1 high, so each of the 4 x 2 pixels covers a square of 0.5, the same as the
        // line interval below.
        const std::vector<glm::vec3> plane{{0, -1, 0}, {0, 0, 0}, {2, 0, 0}, {2, -1, 0}};
        toolpath::PathGenParams laser;
        laser.toolType = -1;
        laser.feedRate = 1000.0f;
        laser.spindleSpeed = 0.5f;
        laser.toolRadius = 0.5f; // the line interval
        laser.cutMode = 2;       // one scan direction
        gcode::GcodeWriter writer;
        const std::string text = writer.writeLaserRaster(plane, laser, image);
        EXPECT_NE(text.find("M321"), std::string::npos) << text;
        EXPECT_FALSE(readBack(text).points.empty()) << text;
    }
}

// The number goes into the id and the name, so two tools differ in both. The leading 3 of the name
// has to match the diameter, since the reader goes by the name.
gcode::ExportTool flatTool(int number)
{
    gcode::ExportTool t;
    t.number = number;
    t.id = "T" + std::to_string(number);
    t.name = "3 Flat " + std::to_string(number);
    t.type = 1;
    t.diameter = 3.0;
    t.spindleSpeed = 12000;
    t.feedRate = 800;
    t.plungeFeedRate = 300;
    return t;
}

// Puts a copy of the path under shared ownership, so a temporary such as the result of build() can
// be passed in.
gcode::ExportToolpath meshOf(const Toolpath &path)
{
    gcode::ExportToolpath mesh;
    mesh.path = std::make_shared<const Toolpath>(path);
    return mesh;
}

TEST(HeadlessPipeline, ExportsAProgramToAFileThatReadsBack)
{
    const MeshData &faces = readPlateFaces();
    ASSERT_FALSE(faces.positions.empty());
    const Bounds part = boundsOf(faces);
    const Toolpath contour = contourAround(part, 1.5f, 2.0f);

    gcode::ExportProject project;
    project.machineId = "M1";
    project.machineName = "Desk mill";
    // 10 more than the part, while the contour's margins of 2 on either side add only 4.
    project.stockLength = double(part.max.x - part.min.x) + 10.0;
    project.stockWidth = double(part.max.y - part.min.y) + 10.0;
    project.stockHeight = double(part.max.z - part.min.z);
    project.maxFeedRate = 3000.0;

    std::vector<gcode::ExportOperation> operations;
    gcode::ExportOperation pocket;
    pocket.type = PathType::kPocket2D;
    pocket.name = "Outline";
    pocket.tools = {flatTool(1)};
    pocket.processingTime = 12.0;
    pocket.safeZ = part.max.z + 15.0f;
    pocket.startZ = part.max.z + 5.0f;
    pocket.toolpaths[0] = {meshOf(contour)};
    operations.push_back(pocket);

    // Copied after pocket is filled in, so it takes over the heights, the contour and the 12
    // seconds; only type, name and tool change.
    gcode::ExportOperation relief = pocket;
    relief.type = PathType::kRelief3D;
    relief.name = "Relief";
    relief.tools = {flatTool(2)};
    operations.push_back(relief);

    // Has no tools and sets no processing time. The header is therefore expected to list two tools
    // for three toolpaths, and a time of 12 + 12 = 24 seconds.
    gcode::ExportOperation engrave;
    engrave.type = PathType::kLaserVector;
    engrave.name = "Engrave";
    engrave.vectorSettings.speed = 600.0f;
    engrave.vectorSettings.laserPower = 40.0f;
    SegmentBuilder burn({0, 0, 0});
    burn.move({5, 0, 0}, MoveKind::Cut).move({5, 5, 0}, MoveKind::LaserOff);
    engrave.toolpaths[0] = {meshOf(burn.build())};
    operations.push_back(engrave);

    // Just the PNG signature and filler, not a picture that could be decoded.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.append(QByteArray(300, 'x'));
    gcode::ExportOptions options;
    options.thumbnailPng = png;
    const gcode::ExportResult result = gcode::exportProgram(project, operations, options);
    // Stops the case on failure, since everything below examines the exported text.
    ASSERT_EQ(result.status, gcode::ExportStatus::Done);

    const std::string &text = result.text;

    std::istringstream in(text);
    // Uses up a stream of its own; readBack opens another one and so starts at the first line
    // again.
    const GcodeHeader header = readGcodeHeader(in);
    EXPECT_TRUE(header.present);
    EXPECT_TRUE(header.complete);
    EXPECT_EQ(header.machineName, "Desk mill");
    EXPECT_EQ(header.tools.size(), 2u);
    ASSERT_EQ(header.toolpaths.size(), 3u);
    EXPECT_EQ(header.toolpaths[2].toolNumber, 0) << "laser operations name tool 0";
    EXPECT_DOUBLE_EQ(header.timeSeconds, 24.0);

    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(text.find(";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(n) + "\n"),
                  std::string::npos)
            << n;
    // The last operation is a laser one: its mode is left before the program ends.
    const std::string end = "M05\nM322\nM05\nG28\nM02\n;(thumbnail_image_begin)\n";
    EXPECT_NE(text.find(end), std::string::npos);
    // The closing line is 23 characters long with its line break, so this proves that nothing
    // follows the thumbnail.
    EXPECT_EQ(text.substr(text.size() - 23), ";(thumbnail_image_end)\n");

    const Reading r = readBack(text);
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
    // Both milling operations run the same contour, so each tool is checked alone. The lowest cut
    // of all tools would hide one that did not cut.
    EXPECT_NEAR(lowestCut(r, 1), double(part.max.z - 1.5f), 0.01);
    EXPECT_NEAR(lowestCut(r, 2), double(part.max.z - 1.5f), 0.01);
}

} // namespace
