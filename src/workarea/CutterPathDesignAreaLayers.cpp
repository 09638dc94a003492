// The first layer a new face of the stock starts with.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/EntryPalette.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <algorithm>

namespace {

const char *const kLayer = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Layer");
// Layers drawn on in the work area, as against imported drawings and models.
constexpr int kLayerType = 1;

bool nameTaken(const QList<Graphics *> &layers, const QString &name)
{
    return std::any_of(layers.begin(), layers.end(),
                       [&name](const Graphics *g) { return g && g->getName() == name; });
}

} // namespace

Graphics *CutterPathDesignArea::addDefaultLayer(DesignItem &face)
{
    ProjectManager *manager = ProjectManager::instance();
    ProjectData &project = manager->projectData();
    QList<Graphics *> layers = face.getGraphicsList();
    for (Graphics *g : layers)
        if (g)
            g->setActiveState(false);
    // Numbered after the rows the layer list shows, those of the current face.
    const DesignItem *shown = manager->currentDesignItem();
    const int rows = shown ? shown->getGraphicsList().size() : 0;
    const QString base = tr(kLayer) + QString::number(rows);
    QString name = base;
    for (int n = 1; nameTaken(layers, name); ++n)
        name = QStringLiteral("%1(%2)").arg(base, QString::number(n));

    auto *layer = new Graphics;
    layer->setType(kLayerType);
    layer->setName(name);
    layer->setId(project.nGraphihcessMaxNum++);
    layer->setActiveState(true);
    layer->setShowState(true);
    layer->setColor(workarea::entryPaletteColour(layer->getId()));
    layers.append(layer);
    face.setGraphicsList(layers);
    // Its group hangs under the face's own work origin, which a new face has just made
    // current. Making a node current here would also reset its axes.
    DesignAreaController *controller = DesignAreaController::instance();
    const AxisNodeMesh *node = controller->scene()->currentAxisNode();
    if (node && node->id == face.getUuid())
        controller->createGraphicsGroupMesh(*layer);
    return layer;
}
