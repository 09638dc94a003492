// The line meshes each PCB process machines: basic and pad graphics, group meshes, references
// whose meshes are gone, repeated sources, side checks and the solder-mask pad fallback.

#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <workarea/board/internal/PCBLayerGeometry.h>

#include <gtest/gtest.h>

namespace controllertest {
namespace {

class PcbLayerGeometry : public ControllerTest
{
protected:
    // The graphics keeps its meshes by id, not by pointer, so an id can outlive its mesh. The item
    // list is fetched, extended and set back, so a second call adds to the first one's graphics;
    // the design item itself is made on first use.
    Graphics *addGraphics(int id, const QString &name, const std::vector<Mesh *> &meshes)
    {
        ProjectData &project = manager->projectData();
        if (!project.designItems[0])
            project.designItems[0] = std::make_unique<DesignItem>();
        auto *graphics = new Graphics;
        graphics->setId(id);
        graphics->setType(2);
        graphics->setName(name);
        std::vector<std::string> uuids;
        for (const Mesh *mesh : meshes)
            uuids.push_back(mesh->id);
        graphics->setListMeshesUuids(uuids);
        QList<Graphics *> list = project.designItems[0]->getGraphicsList();
        list << graphics;
        project.designItems[0]->setGraphicsList(list);
        return graphics;
    }
    // The reference points into state.sources, and another append may move that list. Finish with
    // one source before adding the next.
    PcbSource &addSource(const QString &id, PcbLayerType type, PcbSide side,
                         const QList<Graphics *> &graphics)
    {
        PcbProjectState &state = manager->projectData().pcbProject;
        state.sources.append(PcbSource());
        PcbSource &source = state.sources.back();
        source.sourceId = id;
        source.layerType = type;
        source.executionSide = side;
        // Every side other than Bottom becomes Top here.
        source.sourceSide = side == PcbSide::Bottom ? PcbSourceSide::Bottom : PcbSourceSide::Top;
        source.parserState.status = PcbParserStatus::Ready;
        source.mappingState = QStringLiteral("Mapped");
        source.objectReference.addGraphics(graphics);
        return source;
    }
    static PcbLayerStrategy strategy(PcbLayerType type, PcbSide side, const QStringList &sources)
    {
        PcbLayerStrategy s;
        s.layerType = type;
        s.executionSide = side;
        s.sourceIds = sources;
        return s;
    }
    static QString id(const Mesh *mesh) { return QString::fromStdString(mesh->id); }
};

// Expects the name match to ignore case and a trailing suffix: "Board--basic" and "Board--Basic-2"
// both count, while "Board--pad" does not. The ids come in the order the source lists its
// graphics, a then c.
TEST_F(PcbLayerGeometry, BasicGraphicsWinAndPadsStayOut)
{
    Mesh *a = addOutline({{0, 0}, {1, 0}, {1, 1}});
    Mesh *b = addOutline({{2, 0}, {3, 0}, {3, 1}});
    Mesh *c = addOutline({{4, 0}, {5, 0}, {5, 1}});
    Graphics *basic = addGraphics(1, "Board--basic", {a});
    Graphics *pad = addGraphics(2, "Board--pad", {b});
    Graphics *basic2 = addGraphics(3, "Board--Basic-2", {c});
    PcbSource &source = addSource("cu", PcbLayerType::Copper, PcbSide::Top, {basic, pad, basic2});
    const ProjectData &project = manager->projectData();
    EXPECT_EQ(sourceGeometryMeshIds(project, source, 0, scene), QStringList({id(a), id(c)}));

    // Twice the same source id: its meshes once.
    QStringList ids;
    // "gone" names no source. It must be passed over without failing the call, since "cu" still
    // supplies lines.
    ASSERT_TRUE(copperMeshIdsOfStrategy(
        project, strategy(PcbLayerType::Copper, PcbSide::Top, {"cu", "cu", "gone"}), scene, ids,
        nullptr));
    EXPECT_EQ(ids, QStringList({id(a), id(c)}));

    // The mask's pad fallback reads the copper's pads.
    PcbLayerStrategy mask = strategy(PcbLayerType::Soldermask, PcbSide::Top, {"cu"});
    // This parameter is what turns the fallback on. The same strategy without it fails further
    // down with the message, although the copper's pads are still there.
    mask.parameters.insert("geometrySource", "copperPadFallback");
    // The list still holds a and c from the call above. Finding b alone shows that the call
    // replaces the list and does not add to it.
    ASSERT_TRUE(solderMaskMeshIds(*manager, mask, scene, ids, nullptr));
    EXPECT_EQ(ids, QStringList({id(b)}));
    QString message;
    EXPECT_FALSE(solderMaskMeshIds(
        *manager, strategy(PcbLayerType::Soldermask, PcbSide::Top, {"cu"}), scene, ids, &message));
    EXPECT_EQ(message, QStringLiteral("No valid Top solder mask opening geometry is available."));
}

// The graphics names only the group, yet the id expected back is that of the line inside it,
// because the line is what gets machined.
TEST_F(PcbLayerGeometry, GroupsGiveTheirLinesAndSidesMustMatch)
{
    Mesh *group = scene->attachToAxisNode(new Mesh("silk-group", nullptr, 1));
    Mesh *line = addOutline({{0, 0}, {1, 0}, {1, 1}});
    group->add(line);
    Graphics *silk = addGraphics(4, "Silk", {group});
    addSource("silk", PcbLayerType::Silkscreen, PcbSide::Bottom, {silk});
    QStringList ids;
    ASSERT_TRUE(silkscreenMeshIds(*manager,
                                  strategy(PcbLayerType::Silkscreen, PcbSide::Bottom, {"silk"}),
                                  scene, ids, nullptr));
    EXPECT_EQ(ids, QStringList({id(line)}));
    QString message;
    // Same source, other side: it was added for Bottom, so a Top strategy finds nothing, and
    // finding nothing is a failure with a message.
    EXPECT_FALSE(silkscreenMeshIds(*manager,
                                   strategy(PcbLayerType::Silkscreen, PcbSide::Top, {"silk"}),
                                   scene, ids, &message));
    EXPECT_EQ(message, QStringLiteral(
                           "No valid Top silkscreen geometry is available for laser processing."));
}

// A hole whose meshes are gone must not stand for every hole of its drill layer.
TEST_F(PcbLayerGeometry, StaleMeshIdsDoNotFallBackToTheWholeGraphics)
{
    Mesh *h1 = addOutline({{0, 0}, {1, 0}, {1, 1}});
    Mesh *h2 = addOutline({{2, 0}, {3, 0}, {3, 1}});
    addGraphics(7, "Drill", {h1, h2});
    const ProjectData &project = manager->projectData();
    // This reference carries both a graphics id and a mesh id. The mesh id decides even though it
    // resolves to nothing; graphics 7 would otherwise bring in h1 and h2.
    PcbGraphicsReference stale;
    stale.graphicsId = 7;
    stale.meshUuids << "no-such-mesh";
    PcbGraphicsReference one;
    one.meshUuids << id(h2);
    PcbGraphicsReference whole;
    whole.graphicsId = 7;
    // Starts at a value no count can have, so the checks prove that the call writes it.
    int unresolved = -1;
    EXPECT_EQ(collectFeatureMeshIds(project, {stale, one}, scene, &unresolved),
              QStringList({id(h2)}));
    EXPECT_EQ(unresolved, 1);
    // h2 is reached twice, through the whole graphics and by its own id, but is listed once. The
    // counter must also drop from 1 back to 0, so it is set afresh on each call.
    EXPECT_EQ(collectFeatureMeshIds(project, {whole, one}, scene, &unresolved),
              QStringList({id(h1), id(h2)}));
    EXPECT_EQ(unresolved, 0);
    // With neither a graphics id nor mesh ids there is nothing to resolve, and the result is
    // empty. The counter may be left out.
    PcbGraphicsReference none;
    EXPECT_TRUE(collectFeatureMeshIds(project, {none}, scene).isEmpty());
}

} // namespace
} // namespace controllertest
