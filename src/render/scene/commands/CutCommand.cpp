/*
 * Redo hands the meshes and their model data to the clipboard, then takes each mesh out of the
 * scene; undo puts them back and empties the clipboard. The model names, uuids and colours are
 * public fields the constructor leaves empty, so they must be filled before redo reads them.
 */
#include "CutCommand.h"

#include "CopyCommand.h"

#include "../ProjectModels.h"
#include "../Scene.h"

void announceModels(ProjectModels *project, const std::map<std::int32_t, std::string> &names,
                    const std::vector<glm::vec3> &colours,
                    const std::map<std::int32_t, std::string> &uuids)
{
    if (!project)
        return;
    std::size_t i = 0;
    // The map runs in ascending id order, and colours must follow it: for ids 7 and 3, colour 0
    // belongs to 3.
    for (const auto &[id, modelName] : names) {
        const glm::vec3 colour = i < colours.size() ? colours[i] : glm::vec3(1.0f);
        std::vector<std::string> list;
        const auto found = uuids.find(id);
        if (found != uuids.end() && !found->second.empty())
            list.push_back(found->second);
        project->modelRecordsChanged({{id, modelName}}, {colour}, true, list);
        ++i;
    }
}

CutCommand::CutCommand(Scene *s, const std::vector<Mesh *> &list) : scene(s)
{
    for (Mesh *m : list) {
        // Nulls are dropped here because redo and undo use each mesh unchecked.
        if (m)
            meshes.emplace_back(m);
    }
    name = copyCommandName(list);
}

void CutCommand::redo()
{
    if (!scene)
        return;
    scene->clipboard = meshes;
    scene->clipboardModelNames = modelNames;
    scene->clipboardModelUuids = modelUuids;
    scene->clipboardColors = modelColors;
    scene->clipboardFromCut = true;
    restoreRecords.clear();
    scene->clipboardParents.clear();
    for (const MeshRef &m : meshes) {
        // The place has to be read while the mesh still hangs in the scene. One record per mesh
        // keeps the indexes matched for undo.
        restoreRecords.push_back(makeRestoreRecord(scene, m.get()));
        scene->clipboardParents.push_back(restoreRecords.back().parent);
        m->setVisible(false);
        scene->removeMesh(m.get());
    }
    if (scene->projectModels) {
        std::vector<std::string> uuids;
        for (const auto &[id, uuid] : modelUuids)
            uuids.push_back(uuid);
        scene->projectModels->modelRecordsChanged(modelNames, modelColors, false, uuids);
    }
}

void CutCommand::undo()
{
    if (!scene)
        return;
    for (std::size_t i = 0; i < meshes.size() && i < restoreRecords.size(); ++i)
        restoreMesh(scene, meshes[i].get(), restoreRecords[i]);
    scene->clipboard.clear();
    scene->clipboardParents.clear();
    announceModels(scene->projectModels, modelNames, modelColors, modelUuids);
}
