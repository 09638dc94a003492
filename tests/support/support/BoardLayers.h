#pragma once

// A board layer in the open project for tests: a shown layer entry of the meshes in the
// current face and the board source that names it, read and of a known side.

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>

#include <string>
#include <vector>

namespace fenrik::test {

inline void addBoardLayer(PcbSourceSide side, const std::vector<std::string> &meshIds, int id,
                          PcbLayerType type = PcbLayerType::Copper)
{
    ProjectManager *manager = ProjectManager::instance();
    DesignItem *item = manager->currentDesignItem();
    if (!item)
        return;
    auto *graphic = new Graphics;
    graphic->setId(id);
    graphic->setType(2);
    graphic->setShowState(true);
    graphic->setListMeshesUuids(meshIds);
    QList<Graphics *> layers = item->getGraphicsList();
    layers << graphic;
    item->setGraphicsList(layers);
    PcbSource source;
    source.sourceId = QStringLiteral("source-%1").arg(id);
    source.displayName = QStringLiteral("layer-%1").arg(id);
    source.sourceSide = side;
    source.executionSide = side == PcbSourceSide::Top      ? PcbSide::Top
                           : side == PcbSourceSide::Bottom ? PcbSide::Bottom
                                                           : PcbSide::Unassigned;
    source.layerType = type;
    source.mappingState = QStringLiteral("AutoClassified");
    source.parserState.status = PcbParserStatus::Ready;
    source.objectReference.graphicsId = id;
    for (const std::string &mesh : meshIds)
        source.objectReference.meshUuids << QString::fromStdString(mesh);
    source.objectReference.referenceState = PcbReferenceState::Valid;
    source.machiningEnabled = source.isReadyForMachining();
    manager->projectData().pcbProject.sources << source;
}

} // namespace fenrik::test
