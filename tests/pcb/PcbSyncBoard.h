/*
 * Builds an in-memory PCB project, with a stub for outline services and a five-tool library, so
 * that strategy synchronisation and drill entry edits can be run against known data. Sources are
 * added first, each bringing its own graphics into design item 0; a sync or an entry editor then
 * works on that same project state. Both report invalidated drill groups through one callback into
 * a shared list, which grows from call to call and is not cleared here.
 */
#pragma once

// A board project for the synchronisation's tests: its layers are graphics of design item 0,
// its outline services answer from the sources, and its tool library is a small fixture.

#include <pcb/PcbDrillToolEntries.h>
#include <pcb/PcbOutlineState.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>

#include <QJsonDocument>

#include <memory>

namespace pcbsynctest {

class SyncOutline : public PcbOutlineServices
{
public:
    PcbOutlineDetection detect(int, const QString &) override { return {}; }
    // Succeeds with fixed values whatever the fallback or side, and adds no graphics to the
    // project; generatedObjectExists keeps answering false afterwards.
    PcbOutlineBuildResult generate(const PcbOutlineFallback &, int) override
    {
        return {true, QStringLiteral("built"), QStringLiteral("pcb-derived-2:x")};
    }
    PcbOutlineBuildResult buildCenterline(const PcbOutlineFallback &f, int side) override
    {
        return generate(f, side);
    }
    void discardGenerated(const PcbOutlineFallback &) override {}
    bool generatedObjectExists(int) override { return false; }
    void removeGeneratedObjects(int) override {}
    QList<int> graphicsIdsForSide(const PcbSource &source, int) override
    {
        return {source.objectReference.graphicsId};
    }
    // The first source in the list wins, whatever its layer type, so the order in which sources
    // are passed decides the datum. An empty list returns the datum as constructed.
    PcbOutlineDatum findOutline(const QList<PcbSource> &sources) override
    {
        PcbOutlineDatum datum;
        if (!sources.isEmpty()) {
            datum.valid = true;
            datum.reference = sources.front().objectReference;
        }
        return datum;
    }
    void markModified() override {}
};

// The id doubles as the tool name. Only a Drill carries a drill diameter: "d0.3" gets 0.3 for both
// diameters, while "c0.6" gets 0.6 and a drill diameter of 0.
inline Tool syncTool(const QString &id, int type, double diameter)
{
    Tool tool;
    tool.setId(id);
    tool.setToolType(type);
    tool.setDiameter(diameter);
    tool.setDrillDiameter(type == PcbToolType::Drill ? diameter : 0.0);
    tool.setToolName(id);
    return tool;
}

inline ToolGroup syncGroup(const QString &name, const QList<Tool> &tools)
{
    ToolGroup group;
    group.setName(name);
    group.setTools(tools);
    return group;
}

inline PcbToolLibrary syncLibrary()
{
    PcbToolLibrary lib;
    lib.officialGroups = {
        syncGroup("Drills", {syncTool("d0.3", PcbToolType::Drill, 0.3),
                             syncTool("d2.0", PcbToolType::Drill, 2.0)}),
        syncGroup("Corn Bits", {syncTool("c0.6", PcbToolType::FlatEnd, 0.6),
                                syncTool("c1.0", PcbToolType::FlatEnd, 1.0)}),
        syncGroup("Solder Mask Remover", {syncTool("mask", PcbToolType::Engraving, 1.0)}),
    };
    return lib;
}

// A board project whose layers are graphics of design item 0; each source names its own.
struct SyncBoard
{
    ProjectData project;
    SyncOutline outline;
    PcbToolLibrary tools = syncLibrary();

    SyncBoard()
    {
        project.emSchemeType = SchemePCB;
        // addGraphics dereferences design item 0 without a check, so it has to exist before the
        // first source is added.
        project.designItems[0] = std::make_unique<DesignItem>();
        project.pcbProject.boardMode = PcbBoardMode::SingleTop;
    }
    int addGraphics(const QString &name)
    {
        auto *g = new Graphics;
        const int id = project.nGraphihcessMaxNum++;
        g->setId(id);
        g->setType(2);
        g->setName(name);
        // addSource rebuilds this same "mesh-<id>" text for its object reference, so the two
        // formats must change together.
        g->setListMeshesUuids({QStringLiteral("mesh-%1").arg(id).toStdString()});
        // This is a local copy of the list; the new graphics joins the design item only through
        // setGraphicsList below.
        QList<Graphics *> list = project.designItems[0]->getGraphicsList();
        list << g;
        project.designItems[0]->setGraphicsList(list);
        return id;
    }
    // Adds one graphics per name. With the id counter at 5, two names give graphics 5 and 6,
    // graphicsId 5 and the meshes mesh-5 and mesh-6. The returned reference points into the
    // sources list, so a later addSource may leave it dangling; finish editing one source before
    // adding the next.
    PcbSource &addSource(const QString &id, PcbLayerType type, const QStringList &objects,
                         PcbSide side = PcbSide::Top)
    {
        PcbSource s;
        s.sourceId = id;
        s.originalFileName = id;
        s.sourceSide = side == PcbSide::Bottom ? PcbSourceSide::Bottom : PcbSourceSide::Top;
        s.executionSide = side;
        s.layerType = type;
        s.mappingState = QStringLiteral("AutoClassified");
        s.parserState.status = PcbParserStatus::Ready;
        for (const QString &name : objects) {
            const int g = addGraphics(name);
            // A negative id means not set yet, so the first object's id stays and later objects
            // add only their mesh.
            if (s.objectReference.graphicsId < 0)
                s.objectReference.graphicsId = g;
            s.objectReference.meshUuids << QStringLiteral("mesh-%1").arg(g);
        }
        s.objectReference.referenceState = PcbReferenceState::Valid;
        project.pcbProject.sources << s;
        return project.pcbProject.sources.last();
    }
    // The groups whose operations were sent back to be generated, one list per call.
    QList<QList<PcbDrillGroup>> invalidated;
    PcbDrillInvalidation recordInvalidation()
    {
        // The callback captures this board by address, so it must not outlive the board.
        return [this](int, const QList<PcbDrillGroup> &groups) { invalidated << groups; };
    }
    PcbStrategySyncResult sync(int side = 1)
    {
        return pcbSynchronizeStrategies(project, side, outline, tools, {}, recordInvalidation());
    }
    PcbDrillEntryEditor entries() { return {state(), tools, recordInvalidation()}; }
    PcbProjectState &state() { return project.pcbProject; }
    QByteArray json() const { return QJsonDocument(project.pcbProject.toJson()).toJson(); }
};

} // namespace pcbsynctest
