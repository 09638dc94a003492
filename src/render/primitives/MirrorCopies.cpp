/*
 * Builds mirrored clones of meshes by putting a reflection into the local matrix and reversing the
 * triangle winding. Modes come in groups of three, with mode % 3 picking x, y or z: 0 to 2 mirror
 * about the mesh's box centre, 3 to 5 through the origin, 6 to 8 about the work area centre.
 * mirrorCopy() takes one mesh in any of these modes, mirrorCopies() a group in modes 6 to 8.
 */
#include "internal/MirrorCopies.h"

#include "Geometry.h"
#include "Mesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <utility>

namespace {

glm::mat4 reflectionFor(int mode)
{
    glm::vec3 s(1.0f);
    s[mode % 3] = -1.0f;
    return glm::scale(glm::mat4(1.0f), s);
}

glm::mat4 aboutCentre(const glm::vec3 &h, const glm::mat4 &m)
{
    return glm::translate(glm::mat4(1.0f), h) * m * glm::translate(glm::mat4(1.0f), -h);
}

glm::vec3 workAreaCentre(const Box3 &gridBox)
{
    // Half the box size is the middle of a box that starts at the origin. z stays 0, so mode 8
    // mirrors through the plane z = 0.
    const glm::vec3 g = gridBox.isEmpty() ? glm::vec3(0.0f) : gridBox.size();
    return glm::vec3(g.x / 2.0f, g.y / 2.0f, 0.0f);
}

// A reflection turns every triangle inside out; swapping two corners keeps
// the copy's front faces outside, as the source's are.
void rewindTriangles(Mesh *mesh)
{
    mesh->traverse([](Mesh *m) {
        for (auto *list : {&m->faceTriangles, &m->worldFaceTriangles}) {
            for (FaceTriangle &t : *list)
                std::swap(t.b, t.c);
        }
        Geometry *g = m->geometry;
        if (!g || g->drawMode != kDrawTriangles || g->indices.values.empty())
            return;
        auto &indices = g->indices.values;
        // The swap is done in place and a second one would undo it, so each geometry must be
        // reached once and must not be shared with the source mesh.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
        g->upload();
    });
}

Mesh *mirroredClone(const Mesh &mesh, const glm::mat4 &local)
{
    Mesh *copy = mesh.clone();
    copy->localMatrix = local;
    rewindTriangles(copy);
    return copy;
}

} // namespace

glm::mat4 mirroredMatrix(int mode, const glm::mat4 &local, const glm::vec3 &boxCentre,
                         const Box3 &gridBox)
{
    if (mode < 0 || mode > 8)
        return local;
    const glm::mat4 s = reflectionFor(mode);
    // With the reflection on the right it acts along the mesh's own axes, before local turns it;
    // the other two groups reflect after local.
    if (mode <= 2)
        return aboutCentre(boxCentre, local * s);
    if (mode <= 5)
        return s * local;
    // With a work area 200 wide h.x is 100, so mode 6 takes a point at x = 30 to x = 170.
    return aboutCentre(workAreaCentre(gridBox), s * local);
}

Mesh *mirrorCopy(const Mesh &mesh, int mode, const Box3 &gridBox)
{
    if (mode < 0 || mode > 8)
        return mesh.clone();
    return mirroredClone(mesh,
                         mirroredMatrix(mode, mesh.localMatrix, mesh.localBoxCenter(), gridBox));
}

std::vector<Mesh *> mirrorCopies(std::vector<Mesh *> meshes, int mode, bool aboutModels,
                                 const Box3 &gridBox, const Box3 &modelBounds)
{
    if (mode < 6 || mode > 8)
        return {};
    glm::vec3 h = workAreaCentre(gridBox);
    if (aboutModels && !modelBounds.isEmpty())
        h = glm::vec3(modelBounds.center().x, modelBounds.center().y, 0.0f);
    const glm::mat4 s = reflectionFor(mode);
    std::vector<Mesh *> copies;
    copies.reserve(meshes.size());
    for (const Mesh *mesh : meshes) {
        // Null entries are skipped, so the result can be shorter than the input. The one shared h
        // mirrors the group as a whole and keeps its layout.
        if (mesh)
            copies.push_back(mirroredClone(*mesh, aboutCentre(h, s * mesh->localMatrix)));
    }
    return copies;
}
