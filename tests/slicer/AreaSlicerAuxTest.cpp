// Auxiliary operations of the area slicer: linked mesh groups, contours from line meshes and
// layer sections.

#include "SlicerScene.h"

#include <toolpath/fitting/PathGenParams.h>

#include <gtest/gtest.h>

#include <map>

namespace areaslicer {

using glm::dvec2;
using glm::vec3;

// A link is read in one direction: a naming b joins the two, while c naming a joins nothing,
// because a comes first in the list. An empty list gives no groups.
TEST(AreaSlicerGroups, LinksCountFromTheEarlierMeshOfAPair)
{
    Scene scene;
    AreaSlicer slicer(&scene);
    Mesh a("a"), b("b"), c("c");
    EXPECT_TRUE(slicer.groupLinkedMeshes({}).empty());

    a.linkedMeshIds = {b.id};
    c.linkedMeshIds = {a.id}; // the later mesh names the earlier: no link
    EXPECT_EQ(slicer.groupLinkedMeshes({&a, &b, &c}),
              (std::vector<std::vector<Mesh *>>{{&a, &b}, {&c}}));
    // Links chain: b now names c, so c joins a's group through b although a does not name it.
    b.linkedMeshIds = {c.id};
    EXPECT_EQ(slicer.groupLinkedMeshes({&a, &b, &c}),
              (std::vector<std::vector<Mesh *>>{{&a, &b, &c}}));

    // Empty uuids match an empty entry.
    Mesh d("d"), e("e");
    d.id.clear();
    e.id.clear();
    d.linkedMeshIds = {""};
    EXPECT_EQ(slicer.groupLinkedMeshes({&d, &e}), (std::vector<std::vector<Mesh *>>{{&d, &e}}));
}

TEST_F(AreaSlicerTest, ContoursFromLineMeshes)
{
    auto *g = new Geometry;
    // Vertices are read in pairs as segments, (0,0)-(2,0) and (2,0)-(2,2). The joint is stored
    // twice but comes out once, so four vertices give three contour points.
    g->position.setData({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    Mesh *line = addModel(new Mesh(g, nullptr, MeshKind::Shape));
    Mesh *model = addModel(soupMesh(rectangle(0, 0, 1, 1, 0), {}, MeshKind::Ordinary));

    slicer.setContoursFromLineMeshes({line, model});
    ASSERT_EQ(slicer.contours().size(), 2u);
    EXPECT_EQ(slicer.contours()[0].points, (std::vector<dvec2>{{0, 0}, {2, 0}, {2, 2}}));
    // A mesh that is no line still takes its place, as an empty contour, so contour indices match
    // the mesh list.
    EXPECT_TRUE(slicer.contours()[1].points.empty());
    slicer.setContoursFromLineMeshes({});
    EXPECT_EQ(slicer.contours().size(), 2u) << "an empty list keeps the contours";
}

// The closed surface of the box x0..x1, y0..y1, z0..z1, outward normals.
std::vector<vec3> closedBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    const vec3 p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                       {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them. The order in a triple sets the
    // normal: {0, 2, 1} points down, {4, 5, 6} up.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<vec3> out;
    for (const auto &f : faces)
        out.insert(out.end(), {p[f[0]], p[f[1]], p[f[2]]});
    return out;
}

TEST_F(AreaSlicerTest, LayerSectionsAtTheDepthLevels)
{
    addModel(soupMesh(closedBox(0, 0, -6, 3, 2, 0), {}, MeshKind::Ordinary));
    toolpath::PathGenParams params;
    params.startDepth = 0.0f;
    params.stepDown = 2.5f;
    const std::map<float, std::vector<SlicePolygon>> sections = slicer.sliceLayers(params, -6.0f);
    // Steps of 2.5 from height 0 reach -2.5 and -5 above the floor at -6. Both are exact in float,
    // so they work as map keys without a tolerance.
    for (float h : {-5.0f, -2.5f}) {
        SCOPED_TRACE(h);
        ASSERT_EQ(sections.count(h), 1u);
        const std::vector<SlicePolygon> &cut = sections.at(h);
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_TRUE(cut[0].isClosed());
        double sum = 0.0;
        const std::vector<vec3> &p = cut[0].points;
        // Shoelace sum over neighbouring points. It does not wrap round, so it relies on the
        // closed ring ending on its first point. Half the sum is 3 x 2 = 6, positive for a
        // counterclockwise ring.
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            sum += static_cast<double>(p[i].x) * p[i + 1].y -
                   static_cast<double>(p[i + 1].x) * p[i].y;
            EXPECT_EQ(p[i].z, h) << "work heights";
        }
        EXPECT_NEAR(sum * 0.5, 6.0, 1e-5);
    }
}

} // namespace areaslicer
