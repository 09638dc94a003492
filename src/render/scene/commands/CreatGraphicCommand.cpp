/*
 * The first redo builds the shape, colours it and hangs it in the scene; later ones put the same
 * mesh back, so references to it stay valid. Undo notes the mesh's place and removes it, still
 * holding it for the next redo.
 */
#include "CreatGraphicCommand.h"

#include "../MeshColor.h"
#include "../Scene.h"

#include "../../primitives/MeshFactory.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

CreatGraphicCommand::CreatGraphicCommand(Scene *s, int kindOfShape, float shapeSize,
                                         float shapeHeight, const glm::vec3 &at, bool raise,
                                         float topLeft, float topRight, float bottomRight,
                                         float bottomLeft, float rx, float ry)
    : scene(s), shape(kindOfShape), size(shapeSize), height(shapeHeight), ellipseRadiusX(rx),
      ellipseRadiusY(ry), cornerRadii{topLeft, topRight, bottomRight, bottomLeft}, centre(at),
      lift(raise)
{
}

void CreatGraphicCommand::redo()
{
    if (!scene)
        return;
    if (mesh) {
        // The contour group is looked up again by uuid on each redo and wins over the recorded
        // place.
        if (Mesh *group = scene->findMeshRecursive(scene->contourGroupUuid))
            group->add(mesh.get());
        else
            restoreMesh(scene, mesh.get(), place);
        mesh->updateBoundingBox();
        return;
    }
    const glm::vec2 c(centre.x, centre.y);
    Mesh *made = nullptr;
    switch (shape) {
    case 0:
        made = makeCircleMesh(c, size * 0.5f);
        break;
    case 1:
        // One positive radius is enough for the rounded form: {0, 0, 5, 0} rounds a single corner.
        if (std::any_of(cornerRadii.begin(), cornerRadii.end(), [](float r) { return r > 0.0f; }))
            made = makeCornerRoundedRectMesh(c, size, height, cornerRadii[0], cornerRadii[1],
                                             cornerRadii[2], cornerRadii[3]);
        else
            made = makeRectMesh(c, size, height);
        break;
    case 2:
        made = makeEllipseMesh(c, ellipseRadiusX, ellipseRadiusY);
        break;
    default:
        break;
    }
    // An unknown shape number ends here with mesh still null, which makes undo do nothing.
    if (!made)
        return;
    mesh = MeshRef(made);
    applyColor(made, scene->contourGroupColor, true);
    if (Mesh *group = scene->findMeshRecursive(scene->contourGroupUuid))
        group->add(made);
    else if (!scene->attachToAxisNode(made))
        scene->add(made);
    if (lift) {
        Mesh *grid = scene->findMesh("grid");
        const float h = grid ? grid->worldBoundingBox().size().z : 0.0f;
        // Multiplying on the left shifts the shape in its parent's frame, whatever its own matrix
        // holds. A grid 40 high raises it by 20, and without a grid it stays where it is.
        made->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, h * 0.5f)) *
                            made->localMatrix,
                        false);
    }
    made->updateBoundingBox();
}

void CreatGraphicCommand::undo()
{
    if (!scene || !mesh)
        return;
    place = makeRestoreRecord(scene, mesh.get());
    scene->removeMesh(mesh.get());
}
