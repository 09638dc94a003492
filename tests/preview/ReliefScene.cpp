/*
 * Prepares headless geometry and tool requests for relief tests and runs the relief job on them in
 * the calling thread. Shapes travel as triangle soups, three corners in a row per triangle,
 * whether computed from a box or read from an STL file. soupModel turns such a list into a mesh,
 * which must join the scene before relief takes its snapshot.
 */
#include "ReliefScene.h"

#include <geometry/mesh/MeshData.h>
#include <import/mesh/StlReader.h>
#include <platform/Job.h>
#include <preview/ReliefSnapshot.h>
#include <preview/ToolpathBuilder.h>

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace relieftest {

std::vector<glm::vec3> boxTriangles(const glm::vec3 &lo, const glm::vec3 &hi)
{
    // Corners 0 to 3 run round the low z face, and 4 to 7 lie above them in the same order.
    const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                            {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                            {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Each row winds counterclockwise seen from outside, provided lo is below hi on every axis;
    // swapping one axis would turn the faces inward.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<glm::vec3> out;
    for (const auto &f : faces)
        out.insert(out.end(), {c[f[0]], c[f[1]], c[f[2]], c[f[0]], c[f[2]], c[f[3]]});
    return out;
}

Mesh *soupModel(const std::vector<glm::vec3> &corners)
{
    auto *g = new Geometry;
    g->position.setData(corners);
    std::vector<std::uint32_t> indices(corners.size());
    for (std::uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    g->indices.setData(indices);
    return new Mesh(g, nullptr, MeshKind::Ordinary);
}

std::vector<glm::vec3> sampleStl(const char *file)
{
    QFile f(QString("/usr/share/opencascade/data/stl/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    MeshData data;
    // A file that fails to parse gives the same empty list as a missing one.
    if (readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), data) !=
        StlReadFailure::None)
        return {};
    std::vector<glm::vec3> soup;
    soup.reserve(data.indices.size());
    for (std::uint32_t index : data.indices)
        soup.push_back(data.positions[index]);
    return soup;
}

toolpath::PathGenParams ballRequest(float radius, float stepDown)
{
    toolpath::PathGenParams p;
    p.pathKind = toolpath::Offset;
    p.toolType = 0;
    p.toolRadius = radius;
    p.tipRadius = radius;
    p.stepDown = stepDown;
    p.stepOver = 50.0;
    p.bounding = 1;
    p.toolContainment = 2;
    p.startDepth = 0.0f;
    p.safeZ = 5.0f;
    p.startZ = 5.0f;
    p.feedRate = 1000.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.useReferencePaths = false;
    return p;
}

std::vector<glm::vec3> tenthSizeHead(const glm::vec3 &centre)
{
    std::vector<glm::vec3> soup = sampleStl("head.stl");
    // Starts at the lowest finite float, so a part wholly below zero still finds its top.
    float top = -std::numeric_limits<float>::max();
    for (glm::vec3 &p : soup) {
        // The z of centre cancels out: heights 50 and 70 with centre z 20 become 3 and 5, then -2
        // and 0, just as with centre z 0.
        p = (p - centre) * 0.1f;
        top = std::max(top, p.z);
    }
    for (glm::vec3 &p : soup)
        p.z -= top;
    return soup;
}

AxisNodeMesh *addCurrentAxisNode(Scene &scene)
{
    const std::string uuid = scene.addAxisNode(glm::vec3(0, 0, 0), glm::vec3(0, 1, 0),
                                               glm::vec3(0, 0, 1), std::string());
    scene.setCurrentAxisNode(uuid);
    return scene.currentAxisNode();
}

void ReliefTest::SetUp()
{
    node = addCurrentAxisNode(scene);
    // A fatal failure here keeps the test body from running, so tests can use node unchecked.
    ASSERT_NE(node, nullptr);
}

Mesh *ReliefTest::addModel(Mesh *mesh)
{
    node->add(mesh);
    // Must follow the add, since the world matrix depends on the parent.
    mesh->updateMatrixWorld();
    return mesh;
}

Mesh *ReliefTest::addGrid(float x0, float y0, float x1, float y1)
{
    // One triangle is enough, as its three corners already span the whole rectangle's bounding
    // box.
    Mesh *grid = soupModel({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}});
    grid->name = "grid";
    scene.addToLayer("grid_layer", grid);
    grid->updateMatrixWorld();
    return grid;
}

std::size_t ReliefTest::meshesUnderNode() const
{
    // Counts direct children of any sort, added models included.
    return node->children.size();
}

cam::OperationResult ReliefTest::relief(const std::vector<Mesh *> &targets,
                                        const toolpath::PathGenParams &primary,
                                        const std::vector<toolpath::PathGenParams> &further)
{
    InlineJobContext job;
    return cam::generateRelief3D(preview::relief3DInputOf(scene, targets, primary, further), job);
}

} // namespace relieftest
