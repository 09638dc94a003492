// 3D drilling of real STEP parts, read by the importer (faces numbered as in OpenCASCADE's face
// map) and drilled as the operation's job drills them: a block with a blind hole written by
// OpenCASCADE, and a part of Debian's occt-misc whose holes OpenCASCADE finds among its fillets.

#include <cam/Drill3DGenerator.h>
#include <cam/Drill3DHoles.h>
#include <platform/Job.h>
#include <slicer/PocketSnapshot.h>

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ModelLoader.h>
#include <toolpath/Toolpath.h>

#include <QTemporaryDir>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopAbs_Orientation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

// The ids of the hole's faces: its cylinder wall and the plane at its bottom (z = bottomZ).
std::vector<int> holeFaceIds(const std::string &path, double bottomZ)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return {};
    reader.TransferRoots();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, faces);
    std::vector<int> ids;
    for (int u = 1; u <= faces.Extent(); ++u) {
        const TopoDS_Face &face = TopoDS::Face(faces(u));
        const BRepAdaptor_Surface surface(face);
        Bnd_Box box;
        BRepBndLib::Add(face, box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        if (surface.GetType() == GeomAbs_Cylinder ||
            (surface.GetType() == GeomAbs_Plane && std::abs(z1 - bottomZ) < 1e-3))
            ids.push_back(u);
    }
    return ids;
}

// A link of two bosses, each with a hole through it; fillets round the bosses' edges and
// where the rod meets them.
constexpr const char *kLinkRods = "/usr/share/opencascade/data/step/linkrods.step";

struct OcctHole
{
    int face;
    double x, y, radius;
};

// As OpenCASCADE reads the part: the holes (cylinders, vertical here, whose faces look toward
// their axis: the material lies round them) and the fillets (tori).
void occtFaces(const std::string &path, std::vector<OcctHole> &holes, std::vector<int> &fillets)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return;
    reader.TransferRoots();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(reader.OneShape(), TopAbs_FACE, faces);
    for (int u = 1; u <= faces.Extent(); ++u) {
        const TopoDS_Face &face = TopoDS::Face(faces(u));
        const BRepAdaptor_Surface surface(face);
        if (surface.GetType() == GeomAbs_Torus)
            fillets.push_back(u);
        if (surface.GetType() != GeomAbs_Cylinder || face.Orientation() != TopAbs_REVERSED)
            continue;
        const gp_Cylinder cylinder = surface.Cylinder();
        const gp_Dir axis = cylinder.Axis().Direction();
        if (std::abs(axis.Z()) < 0.9999)
            continue;
        holes.push_back({u, cylinder.Location().X(), cylinder.Location().Y(), cylinder.Radius()});
    }
}

struct Drilled
{
    std::vector<glm::vec2> markers;
    std::vector<glm::vec2> moves; // where the drill goes down and up
    float deepest = 0.0f;
    std::int32_t result = 99;
};

// The part as the importer reads it, in a scene of its own.
struct ImportedPart
{
    explicit ImportedPart(const std::string &path)
    {
        ModelLoader loader;
        const std::vector<Mesh *> loaded =
            loader.load(std::filesystem::u8path(path).wstring(), 0, false);
        EXPECT_EQ(loaded.size(), 1u);
        AxisNodeMesh *node =
            scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
        if (loaded.size() != 1 || !node)
            return;
        node->add(loaded.front());
        // The part stands 2 mm high on z 0: its top goes to the stock top.
        loaded.front()->setPosition({0.0f, 0.0f, -2.0f});
        loaded.front()->updateMatrixWorld();
        for (Mesh *child : loaded.front()->children)
            if (child->name == "Faces")
                faces = child;
    }
    Scene scene;
    Mesh *faces = nullptr;
};

// The job's run on the part's copy: the holes recognised there, then drilled.
cam::OperationResult jobDrill(Scene &scene, Mesh *faces, const PathGenParams &params)
{
    cam::Drill3DInput input;
    const std::int32_t found =
        cam::drill3DHoles(slicer::drill3DModelsOf(&scene, {faces}), params, input);
    if (found != kGenerationDone) {
        cam::OperationResult none;
        none.code = found;
        return none;
    }
    InlineJobContext job;
    return cam::generateDrill3D(input, job);
}

Drilled drillFaces(ImportedPart &part, const std::vector<int> &selected)
{
    Drilled drilled;
    Mesh *faces = part.faces;
    if (!faces)
        return drilled;
    faces->selectedFaces = selected;

    PathGenParams params;
    params.pathKind = Drill;
    params.toolRadius = 0.1f;
    params.stepDown = 1.0f;
    params.startZ = 5.0f;
    params.feedRate = 300.0f;
    params.plungeFeedRate = 100.0f;
    const cam::OperationResult made = jobDrill(part.scene, faces, params);
    drilled.result = made.code;
    for (const cam::DrillMark &mark : made.drillMarks)
        drilled.markers.emplace_back(mark.pivot.x, mark.pivot.y);
    for (const auto &[layer, paths] : made.passes)
        for (const auto &moves : paths)
            for (std::size_t i = 0; i < moves->size(); ++i) {
                drilled.moves.emplace_back(moves->positions[i].x, moves->positions[i].y);
                drilled.deepest = std::min(drilled.deepest, moves->positions[i].z);
            }
    EXPECT_EQ(faces->selectedFaces, selected);
    return drilled;
}

// The block of the blind-hole test written as STEP: 40 x 30 x 10, top at z 0, a hole of
// radius 3 at (12, 9) down to z -6, and a through hole of radius 2 at (30, 20).
std::string writeDrilledBlock(const QTemporaryDir &dir)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -10), 40, 30, 10).Shape();
    const TopoDS_Shape blind =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 9, -6), gp_Dir(0, 0, 1)), 3, 7).Shape();
    const TopoDS_Shape through =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 20, -11), gp_Dir(0, 0, 1)), 2, 12).Shape();
    BRepAlgoAPI_Cut first(block, blind);
    BRepAlgoAPI_Cut second(first.Shape(), through);
    if (!second.IsDone())
        return {};
    const std::string path = dir.filePath("block.step").toStdString();
    STEPControl_Writer writer;
    if (writer.Transfer(second.Shape(), STEPControl_AsIs) != IFSelect_RetDone ||
        writer.Write(path.c_str()) != IFSelect_RetDone)
        return {};
    return path;
}

class StopAfterFirstHole : public JobContext
{
public:
    bool cancelled() const override { return reports > 1; }
    void progress(double, const QString &) override { ++reports; }
    int reports = 0;
};

struct SameProgramCase
{
    const char *name;
    int retractMode;
    bool finishLevel;
    float startDepth;
    float offset;
    bool turnedFrame;
};

// The job's run on the holes recognised on the models' copy: one toolpath a hole, on its axis,
// its marker just before it, for each retract cycle and in a moved and turned work frame too.
TEST(Drill3DStepPart, HeadlessRunOnTheSnapshotDrillsEachHoleOnItsAxis)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string block = writeDrilledBlock(dir);
    ASSERT_FALSE(block.empty());
    struct Part
    {
        std::string path;
        std::vector<int> selection;
        std::vector<glm::vec2> holes; // centres in the part's frame
    };
    std::vector<Part> parts = {{block, holeFaceIds(block, -6.0), {{12, 9}, {30, 20}}}};
    if (std::filesystem::exists(kLinkRods)) {
        std::vector<OcctHole> holes;
        std::vector<int> fillets;
        occtFaces(kLinkRods, holes, fillets);
        Part rods{kLinkRods, fillets, {}};
        for (const OcctHole &h : holes) {
            rods.selection.push_back(h.face);
            rods.holes.emplace_back(h.x, h.y);
        }
        parts.push_back(rods);
    }
    const SameProgramCase cases[] = {
        {"straight", 0, false, 0.0f, 0.0f, false},
        {"up to the retract height", 1, false, 0.5f, 0.0f, false},
        {"up by the retract distance, finish level", 2, true, 0.0f, 0.3f, false},
        {"turned and moved work frame", 2, false, 0.0f, 0.0f, true},
    };
    for (const Part &piece : parts) {
        ImportedPart part(piece.path);
        ASSERT_NE(part.faces, nullptr);
        ASSERT_FALSE(piece.selection.empty());
        ASSERT_FALSE(piece.holes.empty());
        for (const SameProgramCase &c : cases) {
            // The real part's recognition is slow: its straight and turned runs tell enough.
            if (piece.path == kLinkRods && c.retractMode != 0 && !c.turnedFrame)
                continue;
            SCOPED_TRACE(piece.path + ": " + c.name);
            // The turned frame comes last: it stays current.
            if (c.turnedFrame) {
                // The work frame of a node turned about z and moved off the origin (a named
                // node would clear the layer the part stands in).
                const std::string node =
                    part.scene.addAxisNode({5, -3, 1}, {0.6f, 0.8f, 0}, {0, 0, 1}, "");
                ASSERT_TRUE(part.scene.setCurrentAxisNode(node));
            }
            AxisNodeMesh *current = part.scene.currentAxisNode();
            ASSERT_NE(current, nullptr);
            current->updateMatrixWorld();
            const glm::mat4 toWork = glm::inverse(current->worldMatrix);
            part.faces->selectedFaces = piece.selection;
            PathGenParams params;
            params.pathKind = Drill;
            params.toolRadius = 0.8f;
            params.stepDown = 0.7f;
            params.startZ = 5.0f;
            params.feedRate = 300.0f;
            params.plungeFeedRate = 100.0f;
            params.retractMode = c.retractMode;
            params.retractZ = 3.0f;
            params.retractDistance = 0.4f;
            params.enableLastLayer = c.finishLevel;
            params.finishStepDown = 0.25f;
            params.startDepth = c.startDepth;
            params.offset = c.offset;

            const cam::OperationResult made = jobDrill(part.scene, part.faces, params);
            ASSERT_EQ(made.code, kGenerationDone);
            EXPECT_EQ(part.faces->selectedFaces, piece.selection);
            ASSERT_EQ(made.passes.size(), 1u);
            const auto &paths = made.passes.at(0);
            ASSERT_EQ(paths.size(), piece.holes.size());
            ASSERT_EQ(made.drillMarks.size(), paths.size());
            EXPECT_EQ(made.passParams.size(), paths.size());
            EXPECT_GT(made.processingTime, 0.0);
            for (const glm::vec2 &centre : piece.holes) {
                const glm::vec2 at(toWork * glm::vec4(centre, 0.0f, 1.0f));
                std::size_t hits = 0;
                for (std::size_t i = 0; i < paths.size(); ++i) {
                    // The marker stands in the world, the path in the work frame.
                    const glm::vec3 &pivot = made.drillMarks[i].pivot;
                    if (glm::distance(glm::vec2(pivot), centre) > 0.01f)
                        continue;
                    ++hits;
                    EXPECT_EQ(made.drillMarks[i].beforePath, i);
                    const Toolpath &path = *paths[i];
                    ASSERT_FALSE(path.positions.empty());
                    for (std::size_t m = 0; m < path.size(); ++m) {
                        EXPECT_LT(glm::distance(glm::vec2(path.positions[m]), at), 0.01f)
                            << "hole " << centre.x << ", " << centre.y << " move " << m;
                    }
                }
                EXPECT_EQ(hits, 1u) << "hole " << centre.x << ", " << centre.y;
            }
        }
    }
}

TEST(Drill3DStepPart, StopEndsTheRecognitionAndTheHeadlessRunAfterTheHoleItWasSeenAt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string block = writeDrilledBlock(dir);
    ASSERT_FALSE(block.empty());
    ImportedPart part(block);
    ASSERT_NE(part.faces, nullptr);
    // Both holes' walls and the blind one's floor.
    part.faces->selectedFaces = holeFaceIds(block, -6.0);
    PathGenParams params;
    params.pathKind = Drill;
    params.toolRadius = 0.8f;
    params.stepDown = 1.0f;
    params.startZ = 5.0f;
    const cam::Drill3DModels models = slicer::drill3DModelsOf(&part.scene, {part.faces});
    // Stop is read while the holes are recognised, too.
    InlineJobContext stoppedEarly;
    stoppedEarly.cancelRequested = true;
    cam::Drill3DInput input;
    EXPECT_THROW(cam::drill3DHoles(models, params, input, &stoppedEarly), JobCancelled);
    ASSERT_EQ(cam::drill3DHoles(models, params, input), kGenerationDone);
    ASSERT_GE(input.holes.size(), 2u);

    StopAfterFirstHole stop;
    const cam::OperationResult made = cam::generateDrill3D(input, stop);
    EXPECT_EQ(made.code, kGenerationStopped);
    EXPECT_EQ(made.drillMarks.size(), 1u);

    class StoppedAlready : public JobContext
    {
    public:
        bool cancelled() const override { return true; }
        void progress(double, const QString &) override {}
    } already;
    EXPECT_THROW(cam::generateDrill3D(input, already), JobCancelled);
}

TEST(Drill3DStepPart, FilletsOfARealPartAreNoHolesToDrill)
{
    if (!std::filesystem::exists(kLinkRods))
        GTEST_SKIP() << kLinkRods << " is not installed (occt-misc)";
    std::vector<OcctHole> holes;
    std::vector<int> fillets;
    occtFaces(kLinkRods, holes, fillets);
    ASSERT_EQ(holes.size(), 2u);
    ASSERT_GE(fillets.size(), 4u);

    ImportedPart part(kLinkRods);
    ASSERT_NE(part.faces, nullptr);
    // The fillets alone: solid material round them, nothing to drill.
    const Drilled none = drillFaces(part, fillets);
    EXPECT_EQ(none.result, kNoHoleChosen);
    EXPECT_TRUE(none.markers.empty()) << none.markers.size() << " holes drilled in fillets";
    EXPECT_TRUE(none.moves.empty());

    // With the holes' walls: those two holes, on their axes, and nothing else.
    std::vector<int> selection = fillets;
    for (const OcctHole &h : holes)
        selection.push_back(h.face);
    const Drilled both = drillFaces(part, selection);
    EXPECT_EQ(both.result, kGenerationDone);
    ASSERT_EQ(both.markers.size(), holes.size());
    const auto onAHole = [&holes](const glm::vec2 &p) {
        return std::any_of(holes.begin(), holes.end(), [&p](const OcctHole &h) {
            return std::hypot(p.x - h.x, p.y - h.y) < 0.01;
        });
    };
    for (const OcctHole &h : holes)
        EXPECT_EQ(std::count_if(
                      both.markers.begin(), both.markers.end(),
                      [&h](const glm::vec2 &p) { return std::hypot(p.x - h.x, p.y - h.y) < 0.01; }),
                  1)
            << "hole of radius " << h.radius << " at " << h.x << ", " << h.y;
    ASSERT_FALSE(both.moves.empty());
    for (const glm::vec2 &p : both.moves)
        EXPECT_TRUE(onAHole(p)) << "the drill goes down at " << p.x << ", " << p.y;
    // Through the part, 2 mm.
    EXPECT_NEAR(both.deepest, -2.0f, 0.01f);
}

TEST(Drill3DStepPart, BlindHoleOfAnImportedBlockIsDrilledOnItsAxisToItsBottom)
{
    // A block 40 x 30 x 10 (top at z 0) with a hole of radius 3 at (12, 9), 6 deep.
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -10), 40, 30, 10).Shape();
    const TopoDS_Shape tool =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(12, 9, -6), gp_Dir(0, 0, 1)), 3, 7).Shape();
    BRepAlgoAPI_Cut cut(block, tool);
    ASSERT_TRUE(cut.IsDone());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("block.step").toStdString();
    STEPControl_Writer writer;
    ASSERT_EQ(writer.Transfer(cut.Shape(), STEPControl_AsIs), IFSelect_RetDone);
    ASSERT_EQ(writer.Write(path.c_str()), IFSelect_RetDone);
    const std::vector<int> hole = holeFaceIds(path, -6.0);
    ASSERT_GE(hole.size(), 2u);

    ModelLoader loader;
    const std::vector<Mesh *> loaded =
        loader.load(std::filesystem::u8path(path).wstring(), 0, false);
    ASSERT_EQ(loaded.size(), 1u);
    Scene scene;
    AxisNodeMesh *node =
        scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
    ASSERT_NE(node, nullptr);
    node->add(loaded.front());
    loaded.front()->updateMatrixWorld();
    Mesh *faces = nullptr;
    for (Mesh *child : loaded.front()->children)
        if (child->name == "Faces")
            faces = child;
    ASSERT_NE(faces, nullptr);
    faces->selectedFaces = hole;

    PathGenParams params;
    params.pathKind = Drill;
    params.toolRadius = 1.5f;
    params.stepDown = 2.0f;
    params.startZ = 5.0f;
    params.feedRate = 300.0f;
    params.plungeFeedRate = 100.0f;
    const cam::OperationResult made = jobDrill(scene, faces, params);
    ASSERT_EQ(made.code, kGenerationDone);

    std::vector<float> depths;
    int markers = 0;
    for (const cam::DrillMark &mark : made.drillMarks) {
        ++markers;
        EXPECT_NEAR(mark.pivot.x, 12.0f, 0.01f);
        EXPECT_NEAR(mark.pivot.y, 9.0f, 0.01f);
    }
    for (const auto &[layer, paths] : made.passes)
        for (const auto &moves : paths)
            for (std::size_t i = 0; i < moves->size(); ++i) {
                EXPECT_NEAR(moves->positions[i].x, 12.0f, 0.01f);
                EXPECT_NEAR(moves->positions[i].y, 9.0f, 0.01f);
                // Segment pairs: a level ends one segment and starts the next.
                if (moves->kinds[i] == MoveKind::Cut &&
                    (depths.empty() || depths.back() != moves->positions[i].z))
                    depths.push_back(moves->positions[i].z);
            }
    EXPECT_EQ(markers, 1);
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_NEAR(depths[0], -2.0f, 1e-3f);
    EXPECT_NEAR(depths[1], -4.0f, 1e-3f);
    EXPECT_NEAR(depths[2], -6.0f, 1e-3f);
    EXPECT_EQ(faces->selectedFaces, hole);
}

} // namespace
} // namespace preview
