// The 2D pocket, profile, drilling, chamfer, V-carve, V-tool, thread and the 3D contour, chamfer
// and relief run headless from a saved project: the window's side (a child running the work area's Calculate and export over a real
// drawing) saves the project and its program; this process, without a GUI application or GL, opens
// the project, reads its scene file, takes the records' shapes, tabs and tools as the window does,
// runs them and exports, and must write the same program byte for byte.

#include <cam/Chamfer2DGenerator.h>
#include <cam/Chamfer3DGenerator.h>
#include <cam/Contour3DGenerator.h>
#include <cam/Drill2DGenerator.h>
#include <cam/Drill3DGenerator.h>
#include <cam/Drill3DHoles.h>
#include <cam/ExportSnapshots.h>
#include <cam/Pocket2DGenerator.h>
#include <cam/Profile2DGenerator.h>
#include <cam/RecordRequests.h>
#include <cam/Relief3DGenerator.h>
#include <cam/Thread2DGenerator.h>
#include <cam/VCarveGenerator.h>

#include <gcode/export/GcodeExport.h>
#include <gcode/header/GcodeHeaderWriter.h>
#include <platform/Job.h>
#include <preview/CamShapes.h>
#include <preview/ReliefSnapshot.h>
#include <project/DesignItem.h>
#include <project/ProjectManager.h>
#include <project/SceneStore.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/VCarvePath.h>
#include <project/operation/VToolPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/SceneFile.h>
#include <slicer/PocketSnapshot.h>

#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Real drawings from the Debian package librecad-data; the first one installed is used.
const char *const kDrawings[] = {"/usr/share/librecad/library/misc/t-part.dxf",
                                 "/usr/share/librecad/library/block/block21.dxf",
                                 "/usr/share/librecad/library/algoritm/alg1.dxf"};

// The scene file read into meshes that no scene shows: what a headless run has of a project.
class SceneFileReader : public SceneStore
{
public:
    // Reports failure with a reason and touches no file, so a save that goes through this store
    // comes back as an error and the scene the child wrote stays as it was.
    bool saveScene(const QString &, QString &error) override
    {
        error = QStringLiteral("a headless run writes no scene");
        return false;
    }
    // Fills loaded and returns true, or returns false with the reader's own reason in error. The
    // path goes through QFile::encodeName because the reader takes a std::string, and that call
    // gives the bytes Qt itself uses for file names on this platform.
    bool loadScene(const QString &path, QString &error) override
    {
        InlineJobContext job;
        std::string why;
        // A load starts from an empty value, so meshes of an earlier project cannot mix with those
        // of the next one.
        loaded = LoadedScene{};
        if (readLoadedScene(QFile::encodeName(path).toStdString(), FaceFeatureSources(), job,
                            loaded, &why))
            return true;
        error = QString::fromStdString(why);
        return false;
    }
    // Dropped without an error: a thumbnail needs drawing, and this process has no GL to draw
    // with.
    void renderThumbnail(const QString &) override {}

    // The raw Mesh pointers given out by the helpers below point into these trees. Use them only
    // while this value is in place; another loadScene replaces it.
    LoadedScene loaded;
};

// Depth first, a mesh before its children: a top A with children B and C, where B has a child D,
// is visited as A, B, D, C. A null mesh is passed over, so callers need not check the tops they
// hand in.
void visitTree(Mesh *mesh, const std::function<void(Mesh *)> &visit)
{
    if (!mesh)
        return;
    visit(mesh);
    for (Mesh *child : mesh->children)
        visitTree(child, visit);
}

// Gives the first match in file order, tops in turn and each tree parent first, or null when
// nothing matches. If two meshes fit, the earlier one wins.
Mesh *findLoaded(const LoadedScene &scene, const std::function<bool(const Mesh &)> &wanted)
{
    Mesh *found = nullptr;
    for (const MeshRef &top : scene.meshes)
        visitTree(top.get(), [&](Mesh *m) {
            // The walk has no early exit, so the test on found comes first: after a hit the
            // remaining meshes are still visited, but wanted is not asked again and the first
            // match is not overwritten.
            if (!found && wanted(*m))
                found = m;
        });
    return found;
}

// Tries the paths in the order of the table: with t-part.dxf absent and block21.dxf present the
// answer is block21.dxf. Null means that none is installed, which the tests turn into a skip
// instead of a failure. The pointer is to a string literal and stays valid.
const char *installedDrawing()
{
    for (const char *candidate : kDrawings)
        if (QFileInfo::exists(QString::fromUtf8(candidate)))
            return candidate;
    return nullptr;
}

// The window's side run as a child over the drawing: the program it wrote as name.nc, with
// name.fks saved beside it in out.
QByteArray windowProgram(const QTemporaryDir &out, const char *drawing, const char *test,
                         const QString &name)
{
    // A copy of this process's environment: the child inherits what it needs to run, and the
    // changes below do not reach this process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is a Google Test program too and would obey these. Under GTEST_TOTAL_SHARDS=4 and
    // GTEST_SHARD_INDEX=2, its single selected test would fall to shard 0, so it would run
    // nothing, exit with 0 and write no program. GTEST_OUTPUT would point its report at the same
    // place as this process's own.
    for (const char *variable : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT"})
        environment.remove(variable);
    // These two variables are how the child learns where to write and what to open. The relief and
    // 3D drilling tests pass their model's path through the drawing variable as well.
    environment.insert(QStringLiteral("FENRIK_TEST_CAM_OUTPUT"), out.path());
    environment.insert(QStringLiteral("FENRIK_TEST_CAM_DRAWING"), QString::fromUtf8(drawing));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    window.setProcessEnvironment(environment);
    // Standard error joins standard output, so the one readAll below yields the whole log for the
    // failure messages.
    window.setProcessChannelMode(QProcess::MergedChannels);
    // The test argument is a Google Test filter, so "WindowThread2DProgram.*" selects a whole
    // suite. No shell stands between, and the star reaches the child as written.
    window.start(fenrik::test::builtFile(FENRIK_WORKAREA_TESTS),
                 {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test)});
    // The wait also returns false when the child could not be started, so a missing test binary
    // ends here too. The empty result stops the caller at its isEmpty check, and QProcess kills a
    // child that is still running when it is destroyed.
    if (!window.waitForFinished(fenrik::test::guardMs(180000))) {
        ADD_FAILURE() << "the window's side did not end";
        return {};
    }
    // Reading drains the process's buffer, so the log is kept for both messages below.
    const QByteArray log = window.readAll();
    // An exit code of 0 does not prove that a program was written, since a run that skips its test
    // also ends with 0; opening the file below catches that. The checks are EXPECT because Google
    // Test's ASSERT forms return without a value and cannot stand in a function that returns one.
    EXPECT_EQ(window.exitCode(), 0) << log.toStdString();
    QFile programFile(QDir(out.path()).filePath(name + ".nc"));
    EXPECT_TRUE(programFile.open(QIODevice::ReadOnly)) << log.toStdString();
    return programFile.readAll();
}

// The saved project opened with its scene file read into meshes no scene shows, their world
// matrices from the file's placements.
struct OpenedProject
{
    // Opens the project, brings its meshes up to date and derives the work frame, in that order. A
    // constructor cannot use ASSERT, so it records failures with EXPECT and returns early; a test
    // must check opened before it uses the rest.
    explicit OpenedProject(const QString &file)
    {
        // The store has to be set before the project is opened, because opening is what makes the
        // manager load the scene, and so what fills sceneFile.loaded.
        manager->setSceneStore(&sceneFile);
        QString error;
        opened = manager->openProjectFile(file, error);
        EXPECT_TRUE(opened) << error.toStdString();
        if (!opened)
            return;
        // Has to come before the first worldMatrix is read, which happens a few lines below for
        // the work frame and later in the tests for the tab meshes.
        for (const MeshRef &top : sceneFile.loaded.meshes)
            top->updateBoundingBox();
        item = manager->currentDesignItem();
        EXPECT_NE(item, nullptr);
        if (!item)
            return;
        const std::string nodeId = item->getUuid();
        // A design item with an id is matched to the mesh of that id. One without an id takes the
        // first axis node in the file.
        Mesh *node = find([&](const Mesh &m) {
            return nodeId.empty() ? m.kind == MeshKind::AxisNode : m.id == nodeId;
        });
        EXPECT_NE(node, nullptr);
        // The inverse takes world coordinates into those of the node: with the node moved to (10,
        // 20, 0) and not turned, the world point (12, 25, 0) becomes (2, 5, 0). If no node was
        // found, the frame stays the identity and the failure is already recorded.
        if (node)
            workFrame = glm::inverse(node->worldMatrix);
    }
    // The manager is a singleton and outlives this object, while the store is a member that goes
    // with it. Without the detaching, the manager would keep a dangling pointer into the next
    // test. The project is cleared first, while the store is still attached and alive.
    ~OpenedProject()
    {
        manager->clearProject();
        manager->setSceneStore(nullptr);
    }

    // Although the method is const, the mesh it returns can be changed; the 3D drilling test sets
    // selected faces through it.
    Mesh *find(const std::function<bool(const Mesh &)> &wanted) const
    {
        return findLoaded(sceneFile.loaded, wanted);
    }
    // Null when no mesh carries the id. The profile test relies on that to pass over tab ids that
    // the file has no mesh for.
    Mesh *byId(const std::string &id) const
    {
        return find([&](const Mesh &m) { return m.id == id; });
    }
    // The record's selected meshes as the file holds them.
    std::vector<Mesh *> selected(const Paths &record) const
    {
        // The meshes follow the order of the record's ids, so the generators receive the shapes in
        // the order the record lists them. An id that the file lacks is reported by name.
        std::vector<Mesh *> meshes;
        for (const std::string &id : record.getSelectedMeshes()) {
            Mesh *mesh = byId(id);
            EXPECT_NE(mesh, nullptr) << id;
            meshes.push_back(mesh);
        }
        return meshes;
    }
    // The first record of the type in list order, or null if the design has none. Tests that
    // expect more than one take records instead.
    template <typename Record> Record *record() const
    {
        const std::vector<Record *> all = records<Record>();
        return all.empty() ? nullptr : all.front();
    }
    // The cast also accepts classes derived from Record. The result keeps the order of the path
    // list, which the chamfer test depends on for the order of its operations.
    template <typename Record> std::vector<Record *> records() const
    {
        std::vector<Record *> found;
        for (Paths *path : item->getPathList())
            if (auto *r = dynamic_cast<Record *>(path))
                found.push_back(r);
        return found;
    }

    // Shared by the whole process, so two of these objects must not be alive at once: the second
    // would replace the project and store of the first.
    ProjectManager *manager = ProjectManager::instance();
    // Lent to the manager by address, so this object must not be moved or copied while the project
    // is open.
    SceneFileReader sceneFile;
    bool opened = false;
    // Borrowed from the manager and not deleted here; it is not to be used once the project is
    // cleared.
    DesignItem *item = nullptr;
    glm::mat4 workFrame{1.0f};
};

// The result's toolpaths and drill markers as the store keeps them.
cam::StoredLayers storedOf(const cam::OperationResult &made)
{
    cam::StoredLayers stored;
    // The export takes its toolpaths in the store's form, not as an operation result, so each
    // entry is rewrapped here under its layer.
    for (const cam::ResultEntry &entry : cam::resultEntries(made)) {
        cam::StoredToolpath t;
        // No preview exists to supply an id, so the entries share this fixed one.
        t.previewId = "headless";
        t.value.path = entry.path;
        // True for an entry with a toolpath and false for one without, so the flag always agrees
        // with path.
        t.value.polylineMesh = entry.path != nullptr;
        // Indexing creates a layer's list at its first entry, and appending keeps the entries of a
        // layer in the order resultEntries gave them.
        stored[entry.layer].push_back(std::move(t));
    }
    return stored;
}

// Sets the pattern for the tests below. The child runs to its end first, so its files are
// complete; then the project is opened, the record is turned into requests, the generator runs on
// plain input, and the result is exported and compared. Checking codes and times before the text
// tells a failed calculation apart from a difference in the export.
TEST(ProjectPocket, RunsHeadlessToTheWindowsProgramByteForByte)
{
    // inherits also answers true for subclasses, so this rules out a QApplication as well as a
    // plain QGuiApplication.
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    const char *drawing = installedDrawing();
    if (!drawing)
        GTEST_SKIP() << "no drawing of librecad-data installed";
    // The window's side: Calculate and the export in the work area, in a process of its own.
    QTemporaryDir out;
    // The directory is deleted with this object, so it has to outlive each read of the child's
    // files.
    ASSERT_TRUE(out.isValid());
    const QByteArray windowProgramText = windowProgram(
        out, drawing, "WindowPocketProgram.SavesTheProjectAndTheProgramCalculateWrites", "pocket");
    ASSERT_FALSE(windowProgramText.isEmpty());

    // This side: the saved project and its scene file, no view.
    fenrik::test::TempAppData appData;
    // Declared after appData and therefore destroyed before it, so the project is cleared while
    // the temporary application data is still in place.
    OpenedProject project(QDir(out.path()).filePath("pocket.fks"));
    ASSERT_TRUE(project.opened);
    // A reference into the manager's project, valid until the project is cleared.
    const ProjectData &data = project.manager->projectData();
    Pocket2DPath *record = project.record<Pocket2DPath>();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->getPathState(), 1);

    std::vector<toolpath::PathGenParams> requests;
    ASSERT_EQ(cam::pocket2DRequests(*record, data.machine, requests), 0);
    // The input takes the first request and the others apart: three requests give the first as the
    // main one and two further ones, and a single request leaves further empty.
    std::vector<toolpath::PathGenParams> further(requests.begin() + 1, requests.end());
    const cam::Pocket2DInput input =
        preview::pocket2DInputOf(project.selected(*record), requests.front(), std::move(further),
                                 project.workFrame, glm::vec3(0.0f));
    InlineJobContext job;
    const cam::OperationResult made = cam::generatePocket2D(input, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone);
    ASSERT_FALSE(made.empty());
    // The estimate the window stored with the record is the one made here.
    EXPECT_DOUBLE_EQ(made.processingTime, record->getProcessingTime());

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    // Set by hand from the project, as the child's export has to be matched in this too: with
    // another setting, curves could be written as different moves and the texts would part.
    header.arcFitting = data.bEnableArcFit;
    const gcode::ExportResult program =
        gcode::exportProgram(header, {cam::exportOperation(*record, data, storedOf(made))});
    // Fatal, so that an export that did not finish is reported by its status and not as a long
    // difference between two texts.
    ASSERT_EQ(program.status, gcode::ExportStatus::Done);
    EXPECT_EQ(program.text, windowProgramText.toStdString());
}

// Two records share one project and one program, so this also covers the passage from one
// operation to the next in the exported text.
TEST(ProjectProfileDrill, RunsHeadlessToTheWindowsProgramByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    const char *drawing = installedDrawing();
    if (!drawing)
        GTEST_SKIP() << "no drawing of librecad-data installed";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QByteArray program =
        windowProgram(out, drawing, "WindowProfileDrillProgram.*", "profile-drill");
    ASSERT_FALSE(program.isEmpty());

    fenrik::test::TempAppData appData;
    OpenedProject project(QDir(out.path()).filePath("profile-drill.fks"));
    ASSERT_TRUE(project.opened);
    const ProjectData &data = project.manager->projectData();
    Contour2DPath *contour = project.record<Contour2DPath>();
    Drill2DPath *drill = project.record<Drill2DPath>();
    ASSERT_NE(contour, nullptr);
    ASSERT_NE(drill, nullptr);
    ASSERT_EQ(contour->getPathState(), 1);
    ASSERT_EQ(drill->getPathState(), 1);

    // The profile: its tabs as the record keeps them, their markers and shapes from the file.
    toolpath::PathGenParams p;
    ASSERT_EQ(cam::contour2DRequest(*contour, data.machine, p), 0);
    // Without tabs the comparison could still pass while proving nothing about them, so an empty
    // list is a failure.
    ASSERT_FALSE(p.supportTabList.empty());
    std::vector<cam::TabMesh> tabMeshes;
    // A tab names up to two meshes, and each id found adds one entry. Ids without a mesh are
    // passed over here and show up in the count below.
    for (const toolpath::SupportTabItem &tab : p.supportTabList)
        for (const std::string &id : {tab.meshId, tab.meshUuid})
            if (Mesh *mesh = project.byId(id)) {
                cam::TabMesh m;
                m.id = id;
                // Empty for a mesh at the top of the file's tree, which has no parent to name.
                m.parentId = mesh->parent ? mesh->parent->id : std::string();
                m.worldMatrix = mesh->worldMatrix;
                tabMeshes.push_back(std::move(m));
            }
    // At least, not exactly, one mesh per tab: three tabs with both ids found give six entries,
    // and with one id each they give three.
    ASSERT_GE(tabMeshes.size(), p.supportTabList.size()) << "the markers come with the file";
    InlineJobContext job;
    const cam::OperationResult profile = cam::generateProfile2D(
        preview::profile2DInputOf(project.selected(*contour), p, std::move(tabMeshes),
                                  project.workFrame, glm::vec3(0.0f)),
        job);
    ASSERT_EQ(profile.code, toolpath::kGenerationDone);
    // Compares against the time read back from the saved record, so the check covers the
    // estimate's way through the project file as well. EXPECT_DOUBLE_EQ allows a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(profile.processingTime, contour->getProcessingTime());

    // A request of its own, so no setting of the profile, its tabs included, carries over into the
    // drilling.
    toolpath::PathGenParams d;
    ASSERT_EQ(cam::drill2DRequest(*drill, data.machine, d), 0);
    const cam::OperationResult holes = cam::generateDrill2D(
        preview::drill2DInputOf(project.selected(*drill), d, project.workFrame, glm::vec3(0.0f)),
        job);
    ASSERT_EQ(holes.code, toolpath::kGenerationDone);
    ASSERT_FALSE(holes.drillMarks.empty());
    EXPECT_DOUBLE_EQ(holes.processingTime, drill->getProcessingTime());

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    header.arcFitting = data.bEnableArcFit;
    // The operations are listed profile first, then drilling. The order is part of the program's
    // text, so exchanging them would break the match.
    const gcode::ExportResult headless =
        gcode::exportProgram(header, {cam::exportOperation(*contour, data, storedOf(profile)),
                                      cam::exportOperation(*drill, data, storedOf(holes))});
    ASSERT_EQ(headless.status, gcode::ExportStatus::Done);
    EXPECT_EQ(headless.text, program.toStdString());
}

TEST(ProjectChamfer2D, RunsHeadlessToTheWindowsProgramByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    const char *drawing = installedDrawing();
    if (!drawing)
        GTEST_SKIP() << "no drawing of librecad-data installed";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QByteArray program = windowProgram(out, drawing, "WindowChamfer2DProgram.*", "chamfer");
    ASSERT_FALSE(program.isEmpty());

    fenrik::test::TempAppData appData;
    OpenedProject project(QDir(out.path()).filePath("chamfer.fks"));
    ASSERT_TRUE(project.opened);
    const ProjectData &data = project.manager->projectData();
    const std::vector<Chamfer2DPath *> chamfers = project.records<Chamfer2DPath>();
    // Inside the outlines, then along the lines.
    ASSERT_EQ(chamfers.size(), 2u);
    // Filled over the whole loop and exported once, because the child wrote both chamfers into a
    // single program.
    std::vector<gcode::ExportOperation> operations;
    for (Chamfer2DPath *chamfer : chamfers) {
        // Adds the record's name to failures within this round; otherwise the two chamfers would
        // fail with the same lines and no hint of which one it was.
        SCOPED_TRACE(chamfer->getPathName().toStdString());
        ASSERT_EQ(chamfer->getPathState(), 1);
        toolpath::PathGenParams p;
        ASSERT_EQ(cam::chamfer2DRequest(*chamfer, data.machine, p), 0);
        InlineJobContext job;
        const cam::OperationResult made =
            cam::generateChamfer2D(preview::chamfer2DInputOf(project.selected(*chamfer), p,
                                                             project.workFrame, glm::vec3(0.0f)),
                                   job);
        ASSERT_EQ(made.code, toolpath::kGenerationDone);
        ASSERT_FALSE(made.empty());
        EXPECT_DOUBLE_EQ(made.processingTime, chamfer->getProcessingTime());
        // Appending in list order keeps the first record's moves ahead of the second's in the
        // program.
        operations.push_back(cam::exportOperation(*chamfer, data, storedOf(made)));
    }

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    header.arcFitting = data.bEnableArcFit;
    const gcode::ExportResult headless = gcode::exportProgram(header, operations);
    ASSERT_EQ(headless.status, gcode::ExportStatus::Done);
    EXPECT_EQ(headless.text, program.toStdString());
}

// One run of the child leaves two programs beside one project: vcarve.nc, which windowProgram
// returns, and vtool.nc, which is read further down. Each is compared with an export of a single
// operation.
TEST(ProjectVCarveVTool, RunHeadlessToTheWindowsProgramsByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    const char *drawing = installedDrawing();
    if (!drawing)
        GTEST_SKIP() << "no drawing of librecad-data installed";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QByteArray program = windowProgram(out, drawing, "WindowVCarveProgram.*", "vcarve");
    ASSERT_FALSE(program.isEmpty());

    fenrik::test::TempAppData appData;
    OpenedProject project(QDir(out.path()).filePath("vcarve.fks"));
    ASSERT_TRUE(project.opened);
    const ProjectData &data = project.manager->projectData();
    VCarvePath *carving = project.record<VCarvePath>();
    ASSERT_NE(carving, nullptr);
    ASSERT_EQ(carving->getPathState(), 1);

    // The V-bit and the clearance mill, the outlines as the file holds them.
    cam::VCarveInput input;
    ASSERT_EQ(cam::vCarveRequests(*carving, data.machine, input.requests), 0);
    ASSERT_EQ(input.requests.size(), 2u);
    for (Mesh *mesh : project.selected(*carving))
        input.shapes.push_back(preview::lineShapeOf(*mesh));
    // lineShapeOf sees only the mesh, so the frame travels in the input beside the shapes. The
    // pocket and profile helpers take the frame as an argument instead.
    input.workFrame = project.workFrame;
    InlineJobContext job;
    const cam::OperationResult made = cam::generateVCarve(input, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone) << made.refusal;
    // Both tools must have produced a pass. A lost one would otherwise appear only as missing
    // lines in the text.
    ASSERT_EQ(made.passes.size(), 2u);
    EXPECT_DOUBLE_EQ(made.processingTime, carving->getProcessingTime());

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    header.arcFitting = data.bEnableArcFit;
    const gcode::ExportResult headless =
        gcode::exportProgram(header, {cam::exportOperation(*carving, data, storedOf(made))});
    ASSERT_EQ(headless.status, gcode::ExportStatus::Done);
    EXPECT_EQ(headless.text, program.toStdString());

    // The V-tool, its own program.
    VToolPath *vtool = project.record<VToolPath>();
    ASSERT_NE(vtool, nullptr);
    ASSERT_EQ(vtool->getPathState(), 1);
    QFile vtoolFile(QDir(out.path()).filePath("vtool.nc"));
    ASSERT_TRUE(vtoolFile.open(QIODevice::ReadOnly));
    // A new input, since the loop below appends: reusing the first one would add the V-tool's
    // shapes to those of the V-carve.
    cam::VCarveInput tool;
    ASSERT_EQ(cam::vToolRequests(*vtool, data.machine, tool.requests), 0);
    for (Mesh *mesh : project.selected(*vtool))
        tool.shapes.push_back(preview::lineShapeOf(*mesh));
    tool.workFrame = project.workFrame;
    const cam::OperationResult carved = cam::generateVCarve(tool, job);
    ASSERT_EQ(carved.code, toolpath::kGenerationDone) << carved.refusal;
    EXPECT_DOUBLE_EQ(carved.processingTime, vtool->getProcessingTime());
    // The header is used again unchanged because it comes from the same project data; only the
    // operation differs between the two programs.
    const gcode::ExportResult vtoolProgram =
        gcode::exportProgram(header, {cam::exportOperation(*vtool, data, storedOf(carved))});
    ASSERT_EQ(vtoolProgram.status, gcode::ExportStatus::Done);
    EXPECT_EQ(vtoolProgram.text, vtoolFile.readAll().toStdString());
}

TEST(ProjectThread2D, RunsHeadlessToTheWindowsProgramByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    const char *drawing = installedDrawing();
    if (!drawing)
        GTEST_SKIP() << "no drawing of librecad-data installed";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QByteArray program = windowProgram(out, drawing, "WindowThread2DProgram.*", "thread");
    ASSERT_FALSE(program.isEmpty());

    fenrik::test::TempAppData appData;
    OpenedProject project(QDir(out.path()).filePath("thread.fks"));
    ASSERT_TRUE(project.opened);
    const ProjectData &data = project.manager->projectData();
    Thread2DPath *threads = project.record<Thread2DPath>();
    ASSERT_NE(threads, nullptr);
    ASSERT_EQ(threads->getPathState(), 1);

    cam::Thread2DInput input;
    ASSERT_EQ(cam::thread2DRequest(*threads, data.machine, input.request), 0);
    for (Mesh *mesh : project.selected(*threads))
        input.circles.push_back(preview::lineShapeOf(*mesh));
    input.workFrame = project.workFrame;
    InlineJobContext job;
    const cam::OperationResult made = cam::generateThread2D(input, job);
    // Threading reports success with a code of its own, not with the kGenerationDone of the other
    // generators.
    ASSERT_EQ(made.code, toolpath::kThreadDone);
    ASSERT_FALSE(made.empty());
    EXPECT_DOUBLE_EQ(made.processingTime, threads->getProcessingTime());

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    header.arcFitting = data.bEnableArcFit;
    const gcode::ExportResult headless =
        gcode::exportProgram(header, {cam::exportOperation(*threads, data, storedOf(made))});
    ASSERT_EQ(headless.status, gcode::ExportStatus::Done);
    EXPECT_EQ(headless.text, program.toStdString());
}

} // namespace

namespace {

// A real model of the Debian package occt-misc.
const char *const kReliefModel = "/usr/share/opencascade/data/stl/shape.stl";

// Works from an installed model instead of a drawing, and skips when the package is absent.
TEST(ProjectRelief3D, RunsHeadlessToTheWindowsProgramByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    if (!QFileInfo::exists(QString::fromLatin1(kReliefModel)))
        GTEST_SKIP() << kReliefModel << " is not installed (package occt-misc)";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QByteArray program =
        windowProgram(out, kReliefModel, "WindowRelief3DProgram.*", "relief");
    ASSERT_FALSE(program.isEmpty());

    fenrik::test::TempAppData appData;
    OpenedProject project(QDir(out.path()).filePath("relief.fks"));
    ASSERT_TRUE(project.opened);
    const ProjectData &data = project.manager->projectData();
    Relief3DPath *record = project.record<Relief3DPath>();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->getPathState(), 1);

    // The part is every model of the file, as the window's scene holds them.
    preview::ReliefSceneView view;
    for (const MeshRef &top : project.sceneFile.loaded.meshes)
        visitTree(top.get(), [&view](Mesh *m) {
            if ((m->kind == MeshKind::Ordinary || m->kind == MeshKind::FaceSelectable) &&
                m->geometry)
                view.parts.push_back(m);
        });
    ASSERT_FALSE(view.parts.empty());
    view.hasNode = true;
    // OpenedProject keeps only the inverse, so inverting it again recovers the node's world
    // matrix, up to rounding.
    view.nodeWorld = glm::inverse(project.workFrame);
    std::vector<toolpath::PathGenParams> requests;
    ASSERT_EQ(cam::relief3DRequests(*record, data.machine, requests), 0);
    std::vector<toolpath::PathGenParams> further(requests.begin() + 1, requests.end());
    // The view holds all the models of the file, while the selection holds just the meshes the
    // record names; the helper needs both.
    const cam::Relief3DInput input = preview::relief3DInputOf(
        view, project.selected(*record), requests.front(), std::move(further));
    InlineJobContext job;
    const cam::OperationResult made = cam::generateRelief3D(input, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone);
    ASSERT_FALSE(made.empty());
    EXPECT_DOUBLE_EQ(made.processingTime, record->getProcessingTime());

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    header.arcFitting = data.bEnableArcFit;
    const gcode::ExportResult headless =
        gcode::exportProgram(header, {cam::exportOperation(*record, data, storedOf(made))});
    ASSERT_EQ(headless.status, gcode::ExportStatus::Done);
    EXPECT_EQ(headless.text, program.toStdString());
}

// A real part of the Debian package occt-misc whose holes the recognition finds.
const char *const kDrilledPart = "/usr/share/opencascade/data/step/linkrods.step";

// The holes are not read from the record: they are recognised again from the meshes, so the match
// covers the recognition as well as the drilling.
TEST(ProjectDrill3D, RunsHeadlessToTheWindowsProgramByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    if (!QFileInfo::exists(QString::fromLatin1(kDrilledPart)))
        GTEST_SKIP() << kDrilledPart << " is not installed (package occt-misc)";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QByteArray program =
        windowProgram(out, kDrilledPart, "WindowDrill3DProgram.*", "drill3d");
    ASSERT_FALSE(program.isEmpty());

    fenrik::test::TempAppData appData;
    OpenedProject project(QDir(out.path()).filePath("drill3d.fks"));
    ASSERT_TRUE(project.opened);
    const ProjectData &data = project.manager->projectData();
    Drill3DPath *record = project.record<Drill3DPath>();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->getPathState(), 1);

    // The file's meshes in a scene of no view, for the recognition of the holes; the faces as
    // the record chose them.
    Scene scene;
    // Copies the references and not the meshes, so the scene and the project's lookups speak of
    // the same objects, and faces selected through byId are seen through the scene too.
    scene.layers[SceneLayer::Coordinate] = project.sceneFile.loaded.meshes;
    ASSERT_NE(project.item, nullptr);
    // The node is named by its id, so the meshes go into the scene before this call.
    ASSERT_TRUE(scene.setCurrentAxisNode(project.item->getUuid()));
    // The record keeps the chosen faces by mesh id, and they are put back on the meshes before the
    // models are built from them. The null check is fatal because the mesh is written to at once.
    for (const auto &[id, faces] : record->getStepMeshFaceSelectionMap()) {
        Mesh *mesh = project.byId(id);
        ASSERT_NE(mesh, nullptr);
        mesh->selectedFaces = faces;
    }
    toolpath::PathGenParams p;
    ASSERT_EQ(cam::drill3DRequest(*record, data.machine, p), 0);
    cam::Drill3DInput input;
    // Fills input from the models and the request. It has its own result code, so a failed
    // recognition stops here and is not mistaken for a failed generation.
    ASSERT_EQ(cam::drill3DHoles(slicer::drill3DModelsOf(&scene, project.selected(*record)), p,
                                input),
              toolpath::kGenerationDone);
    InlineJobContext job;
    const cam::OperationResult made = cam::generateDrill3D(input, job);
    ASSERT_EQ(made.code, toolpath::kGenerationDone);
    ASSERT_FALSE(made.drillMarks.empty());
    ASSERT_FALSE(made.empty());
    EXPECT_DOUBLE_EQ(made.processingTime, record->getProcessingTime());

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    header.arcFitting = data.bEnableArcFit;
    const gcode::ExportResult headless =
        gcode::exportProgram(header, {cam::exportOperation(*record, data, storedOf(made))});
    ASSERT_EQ(headless.status, gcode::ExportStatus::Done);
    EXPECT_EQ(headless.text, program.toStdString());
}

// Both operations build their input with the profile's helper and an empty tab list, then part
// ways in their generators. They end in one program, the contour before the chamfer.
TEST(ProjectShapes3D, RunHeadlessToTheWindowsProgramByteForByte)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    const char *drawing = installedDrawing();
    if (!drawing)
        GTEST_SKIP() << "no drawing of librecad-data installed";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QByteArray program =
        windowProgram(out, drawing, "WindowShapes3DProgram.*", "shapes3d");
    ASSERT_FALSE(program.isEmpty());

    fenrik::test::TempAppData appData;
    OpenedProject project(QDir(out.path()).filePath("shapes3d.fks"));
    ASSERT_TRUE(project.opened);
    const ProjectData &data = project.manager->projectData();
    Contour3DPath *contour = project.record<Contour3DPath>();
    Chamfer3DPath *chamfer = project.record<Chamfer3DPath>();
    ASSERT_NE(contour, nullptr);
    ASSERT_NE(chamfer, nullptr);
    InlineJobContext job;

    toolpath::PathGenParams p;
    ASSERT_EQ(cam::contour3DRequest(*contour, data.machine, p), 0);
    const cam::OperationResult contoured = cam::generateContour3D(
        preview::profile2DInputOf(project.selected(*contour), p, {}, project.workFrame,
                                  glm::vec3(0.0f)),
        job);
    ASSERT_EQ(contoured.code, toolpath::kGenerationDone);
    ASSERT_FALSE(contoured.empty());
    EXPECT_DOUBLE_EQ(contoured.processingTime, contour->getProcessingTime());

    toolpath::PathGenParams q;
    ASSERT_EQ(cam::chamfer3DRequest(*chamfer, data.machine, q), 0);
    const cam::OperationResult chamfered = cam::generateChamfer3D(
        preview::profile2DInputOf(project.selected(*chamfer), q, {}, project.workFrame,
                                  glm::vec3(0.0f)),
        job);
    ASSERT_EQ(chamfered.code, toolpath::kGenerationDone);
    ASSERT_FALSE(chamfered.empty());
    EXPECT_DOUBLE_EQ(chamfered.processingTime, chamfer->getProcessingTime());

    gcode::ExportProject header = cam::exportProject(data, Box3(), std::string());
    header.arcFitting = data.bEnableArcFit;
    const gcode::ExportResult headless = gcode::exportProgram(
        header, {cam::exportOperation(*contour, data, storedOf(contoured)),
                 cam::exportOperation(*chamfer, data, storedOf(chamfered))});
    ASSERT_EQ(headless.status, gcode::ExportStatus::Done);
    EXPECT_EQ(headless.text, program.toStdString());
}

// A round bar left with a board's size preset and sizes by the shape chooser: the header's
// stock is the bar, its box the diameter both ways, and no board is named as its material size.
TEST(ExportedHeader, ARoundBarIsWrittenAsTheBarNotTheBoardBeforeIt)
{
    // Needs no child, project file or drawing: the stock is filled in by hand and only the header
    // is written.
    ProjectData data;
    // A reference into data, so the change of shape further down reaches the second export without
    // anything being copied back.
    StockInfo &stock = data.stStockInfo;
    // Shape 0 is the one written as a cylinder below, and 1 as a cuboid. The width of 200 and
    // height of 18 are left from the board on purpose, to show that the bar's 14 replaces both.
    stock.StockShape = 0;
    stock.length = 120.0;
    stock.width = 200.0;
    stock.height = 18.0;
    stock.diameter = 14.0;
    stock.materialspec.materialSpecId = QStringLiteral("pine-300x200x18");
    stock.materialspec.gId = QStringLiteral("pine-300x200x18");
    stock.materialspec.materialName = QStringLiteral("Pine board 300x200x18");
    stock.materialspec.shape = QStringLiteral("R");
    data.b4DType = true;
    const std::string header =
        gcode::writeGcodeHeader(cam::exportProject(data, Box3(), std::string()), {});
    // The semicolon at the start and the line break at the end pin the whole line, so an added or
    // missing field fails as well as a wrong size. The length of 120 is kept for the bar.
    EXPECT_NE(header.find(";@FNK|STOCK|id=cylinder|length=120|width=14|height=14|diameter=14\n"),
              std::string::npos)
        << header;
    EXPECT_EQ(header.find("Pine board"), std::string::npos) << header;

    // A block keeps its own sizes and preset.
    stock.StockShape = 1;
    // Only the shape has changed since the first export. The 200 and 18 that return show that
    // writing the bar left the stored sizes alone, and the diameter of 14 is written for the block
    // too.
    const std::string block =
        gcode::writeGcodeHeader(cam::exportProject(data, Box3(), std::string()), {});
    EXPECT_NE(block.find(";@FNK|STOCK|id=cuboid|length=120|width=200|height=18|diameter=14\n"),
              std::string::npos)
        << block;
    EXPECT_NE(block.find("Pine board 300x200x18"), std::string::npos) << block;
}

} // namespace
