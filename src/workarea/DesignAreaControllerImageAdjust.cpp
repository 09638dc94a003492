// The laser image dialog's brightness, contrast and gamma, applied to the selected picture as
// one undoable step.
#include "DesignAreaController.h"

#include "board/internal/SceneNames.h"

#include <render/primitives/Mesh.h>
#include <render/scene/ImageAttributes.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/ImageTransfromCommand.h>

#include <algorithm>
#include <memory>

void DesignAreaController::adjustSelectedImage(double brightness, double contrast, double gamma)
{
    if (m_scene->selection.empty())
        return;
    Mesh *picture = m_scene->selection.front();
    // Anything else has no picture to adjust; its step would only push a real one out of the
    // bounded history.
    if (!picture || picture->kind != workarea::scene::kImageKind)
        return;
    const Image_Attr attributes{brightness, contrast, gamma};
    commandStack()->push(
        std::make_unique<ImageTransfromCommand>(picture, attributes, m_scene.get()));
}

bool DesignAreaController::selectOnlyImages(const std::vector<std::string> &uuids)
{
    clearSelectionHighlight();
    selectMeshesByUuid(uuids);
    const std::vector<Mesh *> &chosen = m_scene->selection;
    return !chosen.empty() && std::all_of(chosen.begin(), chosen.end(), [](const Mesh *mesh) {
        return mesh && mesh->kind == workarea::scene::kImageKind;
    });
}
