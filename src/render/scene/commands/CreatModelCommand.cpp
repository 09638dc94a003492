/*
 * The first redo makes a solid, announces it to the project models and hangs it in the scene, then
 * notes which unit to take out. Undo detaches that unit and takes its project record into this
 * command; the next redo gives both back. The held record also marks the command as undone.
 */
#include "CreatModelCommand.h"

#include "../AxisNodeMesh.h"
#include "../MeshColor.h"
#include "../ProjectModels.h"
#include "../Scene.h"

#include <glm/gtc/matrix_transform.hpp>

CreatModelCommand::CreatModelCommand(Scene *s, int kindOfShape, float x, float y, float z,
                                     const glm::vec3 &c, bool lay)
    : scene(s), shape(kindOfShape), sizeX(x), sizeY(y), sizeZ(z), centre(c), horizontal(lay)
{
}

CreatModelCommand::CreatModelCommand(Scene *s, int kindOfShape, float d, float h,
                                     const glm::vec3 &c, bool lay)
    : scene(s), shape(kindOfShape), diameter(d), height(h), centre(c), horizontal(lay)
{
}

CreatModelCommand::CreatModelCommand(Scene *s, int kindOfShape, const glm::vec3 &c, float h,
                                     float top, float bottom, bool lay)
    : scene(s), shape(kindOfShape), height(h), topDiameter(top), bottomDiameter(bottom), centre(c),
      horizontal(lay)
{
}

CreatModelCommand::~CreatModelCommand() = default;

void CreatModelCommand::redo()
{
    if (!scene)
        return;
    ProjectModels *project = scene->projectModels;
    if (mesh) {
        // Back after an undo: the group returns even when no record was held.
        if (!group)
            return;
        if (groupParent)
            groupParent->add(group.get());
        else
            scene->addToLayer(groupLayer, group.get());
        // The parent may have moved while the unit was out, so matrices are brought up to date
        // before the box is computed.
        refreshWorldMatrices(group.get());
        mesh->updateBoundingBox();
        if (record && project)
            project->restoreRecord(std::move(record));
        // Needed when there is no project to take the record: a record left here would make the
        // next undo return early.
        record.reset();
        if (project)
            project->modelListChanged();
        return;
    }
    Mesh *solid = nullptr;
    // A quarter turn about Y, which carries the Z axis onto X. Multiplied on the right, it acts in
    // the solid's own frame, so the solid turns about its own origin and keeps its position.
    auto turnOnSide = [](Mesh *m) {
        const glm::mat4 r = glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0.0f, 1.0f, 0.0f));
        m->setMatrix(m->worldMatrix * r, true);
    };
    switch (shape) {
    case 0:
        solid = scene->createCubeMesh(centre, sizeX, sizeY, sizeZ);
        if (project)
            project->shapeCreated(solid);
        break;
    case 1:
        solid = scene->createCylinderMesh(centre, diameter * 0.5f, diameter * 0.5f, height, 36, 1);
        if (project)
            project->shapeCreated(solid);
        if (horizontal)
            turnOnSide(solid);
        break;
    case 2:
        solid = scene->createCylinderMesh(centre, bottomDiameter * 0.5f, topDiameter * 0.5f, height,
                                          36, 1);
        if (horizontal)
            turnOnSide(solid);
        if (project)
            project->shapeCreated(solid);
        break;
    default:
        // Leaves mesh null, so a later undo returns at once.
        return;
    }
    mesh = MeshRef(solid);
    applyColor(solid, scene->shapeGroupColor, true);
    // The shape group is preferred, then an axis node, and the scene itself is the last resort.
    if (Mesh *g = scene->findMeshRecursive(scene->shapeGroupUuid))
        g->add(solid);
    else if (!scene->attachToAxisNode(solid))
        scene->add(solid);
    solid->updateBoundingBox();
    // The unit undo takes out: the group the work area made, else the solid.
    Mesh *unit =
        solid->parent && !dynamic_cast<AxisNodeMesh *>(solid->parent) ? solid->parent : solid;
    group = MeshRef(unit);
    groupParent = MeshRef(unit->parent);
}

void CreatModelCommand::undo()
{
    if (!scene || !mesh || !group || record)
        return;
    ProjectModels *project = scene->projectModels;
    if (project)
        record = project->takeRecordListing(group->id);
    // Read again at each undo, since the unit may have been moved since it was created. The layer
    // matters just for a unit without a parent.
    groupParent = MeshRef(group->parent);
    groupLayer = group->parent ? std::string() : scene->layerOf(group.get());
    scene->removeMesh(group.get());
    if (project)
        project->modelListChanged();
}
