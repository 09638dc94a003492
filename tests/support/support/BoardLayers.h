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

inline void addBoardLayer(PcbSourceSide side, const std::vector<std::string> &meshIds, int id)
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
    source.sourceSide = side;
    source.layerType = PcbLayerType::Copper;
    source.parserState.status = PcbParserStatus::Ready;
    source.objectReference.graphicsId = id;
    source.objectReference.referenceState = PcbReferenceState::Valid;
    manager->projectData().pcbProject.sources << source;
}

} // namespace fenrik::test
