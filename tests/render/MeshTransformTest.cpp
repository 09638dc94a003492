/*
 * Exercises Mesh in three areas: cloning it, changing its matrix, and baking that matrix into its
 * geometry. The bake tests build a small mesh with known coordinates, set a transform, call
 * bakeTransform() and read back positions, normals, indices, picking triangles or face records.
 * Expected values come from applying the same matrix to the original points, so those points have
 * to be known or copied before the bake rewrites them. Reflections come up often, because a
 * negative determinant reverses the winding, and the data that depends on corner order must still
 * agree with the geometry afterwards.
 */
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/primitives/PBRMaterial.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Returns a raw pointer: the tests put a root into a unique_ptr and hand a child to its parent
// with add().
Mesh *transformCube(glm::vec3 a, glm::vec3 b)
{
    return new Mesh(new CubeGeometry(a, b), new MeshPhongMaterial, MeshKind::Ordinary);
}

// One triangle in the XY plane facing +Z, counter-clockwise from the front.
Mesh *triangle()
{
    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    g->normal.setData(std::vector<glm::vec3>(3, glm::vec3(0, 0, 1)));
    g->indices.setData({0, 1, 2});
    return new Mesh(g, new MeshPhongMaterial, MeshKind::Ordinary);
}

// Uses only the first three indices, so it needs an indexed mesh whose first triangle has some
// area; a zero cross product cannot be normalised. For triangle() it gives (1,0,0) x (0,1,0) =
// (0,0,1), the same as the stored normal.
glm::vec3 windingNormal(const Geometry &g)
{
    const auto &p = g.position.values;
    const auto &i = g.indices.values;
    return glm::normalize(glm::cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]));
}

} // namespace

TEST(MeshClone, CopiesTheTreeWithNewIdsAndTheSavedMaterial)
{
    std::unique_ptr<Mesh> root(transformCube({0, 0, 0}, {1, 1, 1}));
    root->name = "root";
    Mesh *child = transformCube({2, 0, 0}, {3, 1, 1});
    child->name = "child";
    // Gives the child a matrix other than the identity, so that the localMatrix comparison below
    // can tell a copied matrix from a default one.
    child->setPosition({0, 5, 0});
    root->add(child);
    child->add(transformCube({0, 0, 0}, {1, 1, 1}));
    // A highlight shown in `material` while the mesh's own one is saved.
    auto *own = new MeshBasicMaterial(glm::vec3(0.1f, 0.2f, 0.3f));
    root->savedMaterial = own;
    Material *highlight = root->material;
    // The new material goes in before the old one is deleted, so the mesh does not point at freed
    // memory in between.
    root->material = new MeshPhongMaterial;
    delete highlight;
    // Red differs from the saved (0.1, 0.2, 0.3) and the class differs too, so the copy's material
    // shows which of the two was cloned.
    root->material->setColor({1, 0, 0});

    std::unique_ptr<Mesh> copy(root->clone());
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->name, "root_clone");
    EXPECT_NE(copy->id, root->id);
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->name, "child_clone");
    EXPECT_EQ(copy->children[0]->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->localMatrix, child->localMatrix);
    EXPECT_EQ(copy->worldBoundingBox().max, root->worldBoundingBox().max);
    EXPECT_NE(copy->geometry, root->geometry);
    // The saved material has become the copy's actual material, so the copy has nothing left to
    // restore.
    EXPECT_EQ(copy->savedMaterial, nullptr);
    auto *copied = dynamic_cast<MeshBasicMaterial *>(copy->material);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->color, glm::vec3(0.1f, 0.2f, 0.3f));
}

// Several materials used to clone as a plain Material, losing their class,
// colours and shading.
TEST(MeshClone, MaterialsKeepTheirClassAndSettings)
{
    PBRMaterial pbr;
    pbr.roughness = 0.7f;
    pbr.setColor({0.3f, 0.6f, 0.9f});
    // clone() hands back a new object through the base class, and the caller owns it. The cast
    // below yields null if the derived class was lost.
    std::unique_ptr<Material> copy(pbr.clone());
    auto *asPbr = dynamic_cast<PBRMaterial *>(copy.get());
    ASSERT_NE(asPbr, nullptr);
    EXPECT_FLOAT_EQ(asPbr->roughness, 0.7f);
    EXPECT_EQ(asPbr->color, glm::vec3(0.3f, 0.6f, 0.9f));
    EXPECT_NE(asPbr->shaderProgram, nullptr);
    // Both materials have a shader program, but not the same object: the copy gets its own instead
    // of sharing.
    EXPECT_NE(asPbr->shaderProgram.get(), pbr.shaderProgram.get());
}

TEST(MeshClone, FaceSelectableGroupRootKeepsItsName)
{
    std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
    m->name = "part";
    m->kind = MeshKind::FaceSelectable;
    m->pickChildren = true;
    std::unique_ptr<Mesh> copy(m->clone());
    EXPECT_EQ(copy->name, "part");
    EXPECT_TRUE(copy->pickChildren);
    // Only the flag changes between the two clones, while kind stays FaceSelectable. The name is
    // therefore kept because of pickChildren, not because of the kind alone.
    m->pickChildren = false;
    std::unique_ptr<Mesh> plain(m->clone());
    EXPECT_EQ(plain->name, "part_clone") << "only a face model root keeps its name";
    EXPECT_FALSE(plain->pickChildren);
}

TEST(MeshTransform, ApplyMatrixInParentOrLocalSpace)
{
    for (bool local : {false, true}) {
        std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
        // The false turns the cube about its own origin, which leaves the position at zero.
        // Turning about the centre (0.5, 0.5) would itself move the origin to (1, 0, 0) and spoil
        // the check below.
        m->rotate(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), false);
        // After the quarter turn the mesh's local x axis points along the parent's y. The same
        // step of (1,0,0) thus ends at (1,0,0) in parent space and at (0,1,0) in local space.
        m->applyMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)), false, local);
        const glm::vec3 p = m->getPosition();
        EXPECT_NEAR(p.x, local ? 0.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(p.y, local ? 1.0f : 0.0f, 1e-5f);
    }
}

// The cube is centred on (10,0,0), away from its origin, so a wrong pivot shows up at once:
// turning by 45 degrees about the origin would take the centre to about (7.07, 7.07, 0), and
// doubling about it would take the centre to (20,0,0).
TEST(MeshTransform, RotateAndScaleAboutTheCentreKeepTheCentre)
{
    std::unique_ptr<Mesh> m(transformCube({9, -1, -1}, {11, 1, 1}));
    m->rotate(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)), true);
    EXPECT_NEAR(glm::length(m->worldBoundingBox().center() - glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    std::unique_ptr<Mesh> s(transformCube({9, -1, -1}, {11, 1, 1}));
    s->setScale({2, 2, 2}, true);
    const Box3 box = s->worldBoundingBox();
    EXPECT_NEAR(glm::length(box.center() - glm::vec3(10, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(box.size().x, 4.0f, 1e-4f);
}

TEST(MeshBake, TranslationOnlyStaysInTheMatrix)
{
    std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
    m->setPosition({3, 0, 0});
    // The pointer itself is compared after the bake: a pure translation must not lead to a new
    // geometry object, and the offset stays readable through getPosition().
    Geometry *before = m->geometry;
    m->bakeTransform();
    EXPECT_EQ(m->geometry, before);
    EXPECT_EQ(m->getPosition(), glm::vec3(3, 0, 0));
}

TEST(MeshBake, ScaleMovesIntoThePositionsAndKeepsTheWorldBox)
{
    std::unique_ptr<Mesh> m(transformCube({0, 0, 0}, {1, 1, 1}));
    m->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), false);
    // Taken before the bake, as the factor 2 then moves from the matrix into the vertices. The
    // corner (1,1,1) ends up stored as (2,2,2) under an identity matrix, so the world box must not
    // change.
    const Box3 before = m->worldBoundingBox();
    m->bakeTransform();
    EXPECT_EQ(m->localMatrix, glm::mat4(1.0f));
    EXPECT_EQ(m->geometry->boundingBox.max, glm::vec3(2, 2, 2));
    EXPECT_EQ(m->worldBoundingBox().max, before.max);
}

// Baking used to leave normals as they were and keep the winding of a
// mirrored transform, so baked parts lit and culled inside out.
TEST(MeshBake, RotatesNormalsAndFlipsWindingOfMirrors)
{
    std::unique_ptr<Mesh> turned(triangle());
    // The right-hand factor acts first: scale, then turn. A quarter turn about x takes the normal
    // (0,0,1) to (0,-1,0), and the expected length of 1 shows that the factor 2 must not stretch
    // it.
    turned->setMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)),
                      false);
    turned->bakeTransform();
    const glm::vec3 n = turned->geometry->normal.values[0];
    EXPECT_NEAR(glm::length(n - glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(windingNormal(*turned->geometry) - n), 0.0f, 1e-5f);

    std::unique_ptr<Mesh> mirrored(triangle());
    // The triangle lies in z = 0, so this reflection leaves its positions where they are while its
    // normal becomes (0,0,-1). The winding can only agree with that normal if two corners of the
    // triangle are swapped.
    mirrored->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -2)), false);
    mirrored->bakeTransform();
    const glm::vec3 m = mirrored->geometry->normal.values[0];
    EXPECT_NEAR(glm::length(m - glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(windingNormal(*mirrored->geometry) - m), 0.0f, 1e-5f);
}

// A mirrored copy is baked: its picking triangles must move and turn with its positions, and
// keep their face ids; lines have no faces to turn.
TEST(MeshBake, FaceTrianglesFollowTheBakedPositionsAndLinesKeepTheirOrder)
{
    std::unique_ptr<Mesh> faces(triangle());
    faces->geometry->face_id.setData({3, 3, 3});
    faces->faceTriangles = {FaceTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3}};
    // Maps x to 20 - x, so the corner (1,0,0) lands on (19,0,0). The values are small whole
    // numbers, which is why the corners can be compared exactly below.
    const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), glm::vec3(20, 0, 0)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    faces->setMatrix(mirror, false);
    faces->bakeTransform();
    const auto &p = faces->geometry->position.values;
    const auto &i = faces->geometry->indices.values;
    ASSERT_EQ(faces->faceTriangles.size(), 1u);
    const FaceTriangle &t = faces->faceTriangles[0];
    EXPECT_EQ(t.faceId, 3);
    // The picking triangle must list its corners in the same order as the baked indices, not
    // merely contain the same points; otherwise its cross product would point against the vertex
    // normal.
    EXPECT_EQ(t.a, p[i[0]]);
    EXPECT_EQ(t.b, p[i[1]]);
    EXPECT_EQ(t.c, p[i[2]]);
    EXPECT_NEAR(glm::length(glm::normalize(glm::cross(t.b - t.a, t.c - t.a)) -
                            faces->geometry->normal.values[0]),
                0.0f, 1e-5f);
    EXPECT_EQ(faces->geometry->face_id.values, (std::vector<float>{3, 3, 3}));

    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    g->indices.setData({0, 1, 1, 2});
    // Makes the indices pairs, here the segments 0-1 and 1-2, instead of triangles. This geometry
    // has no normals either, so the bake also has to work with an empty normal array.
    g->drawMode = kDrawLines;
    Mesh lines(g, new MeshBasicMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    lines.setMatrix(mirror, false);
    lines.bakeTransform();
    EXPECT_EQ(lines.geometry->indices.values, (std::vector<std::uint32_t>{0, 1, 1, 2}));
    EXPECT_EQ(lines.geometry->position.values[1], glm::vec3(19, 0, 0));
}

// A triangle list without indices is its own corner list: a mirror must turn each three
// vertices round, with everything they carry, or the baked solid faces inward.
TEST(MeshBake, MirrorTurnsTheTrianglesOfAListWithoutIndicesRound)
{
    // A tetrahedron, each face a triangle of its own, wound outward, a face id and a uv each.
    const glm::vec3 c[4] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    // Corner numbers into c. The first face, 0-2-1, gives (0,4,0) x (4,0,0) = (0,0,-16), which
    // points down and out of the solid.
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<float> ids;
    for (int f = 0; f < 4; ++f) {
        const glm::vec3 &a = c[faces[f][0]], &b = c[faces[f][1]], &d = c[faces[f][2]];
        const glm::vec3 n = glm::normalize(glm::cross(b - a, d - a));
        for (int k = 0; k < 3; ++k) {
            positions.push_back(c[faces[f][k]]);
            normals.push_back(n);
            // The uv works as a label: x is the face and y the corner within it, so (2,1) is
            // corner 1 of face 2. After the bake it tells where each vertex came from.
            uvs.emplace_back(float(f), float(k));
            ids.push_back(float(f + 1));
        }
    }
    auto *g = new Geometry;
    g->position.setData(positions);
    g->normal.setData(normals);
    g->uv.setData(uvs);
    g->face_id.setData(ids);
    std::unique_ptr<Mesh> solid(new Mesh(g, new MeshPhongMaterial, MeshKind::FaceSelectable));
    const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), glm::vec3(30, 0, 0)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    solid->setMatrix(mirror, false);
    solid->bakeTransform();

    const Geometry &baked = *solid->geometry;
    // The list must stay without indices, so the turn has to be made by reordering the vertex
    // arrays themselves.
    ASSERT_TRUE(baked.indices.values.empty());
    ASSERT_EQ(baked.position.values.size(), 12u);
    // The point (1,1,1) is the mean of the four corners and so lies inside the solid; x to 30 - x
    // takes it to (29,1,1). A face is outward when its winding normal points away from this point.
    const glm::vec3 centre = glm::vec3(mirror * glm::vec4(1, 1, 1, 1));
    for (std::size_t t = 0; t < 4; ++t) {
        const glm::vec3 *p = &baked.position.values[3 * t];
        const glm::vec3 wound = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
        const glm::vec3 middle = (p[0] + p[1] + p[2]) / 3.0f;
        // Face 0 traced: its corners become (30,0,0), (26,0,0), (30,4,0) after the swap, which
        // gives the normal (0,0,-1). Its middle lies 1 below the centre, so the dot product is 1.
        EXPECT_GT(glm::dot(wound, middle - centre), 0.0f) << "triangle " << t << " faces inward";
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t v = 3 * t + k;
            EXPECT_NEAR(glm::length(baked.normal.values[v] - wound), 0.0f, 1e-5f) << v;
            EXPECT_EQ(baked.face_id.values[v], float(t + 1)) << v;
            EXPECT_EQ(baked.uv.values[v].x, float(t)) << v;
        }
        // The corners carry their own uvs along: the first stays, the other two trade places.
        EXPECT_EQ(baked.uv.values[3 * t].y, 0.0f);
        EXPECT_EQ(baked.uv.values[3 * t + 1].y, 2.0f);
        EXPECT_EQ(baked.uv.values[3 * t + 2].y, 1.0f);
        // The second baked vertex must be the image of the third source vertex, so position and uv
        // have moved together.
        EXPECT_EQ(baked.position.values[3 * t + 1],
                  glm::vec3(mirror * glm::vec4(positions[3 * t + 2], 1.0f)));
    }
}

namespace {

// A cylinder face (id 1) of radius 3 round (5, 2, z) from z 0 to 4, given as six of its
// points, and the plane face (id 2) at x 8 that faces +x; face 3 has no vertices.
Mesh *recordedFaces()
{
    auto *g = new Geometry;
    std::vector<glm::vec3> positions;
    std::vector<float> ids;
    // The cylinder's points come first and take up vertices 0 to 5; the box check in
    // FaceRecordsFollowTheBakedPositions relies on that order.
    for (float z : {0.0f, 4.0f})
        for (float a : {0.0f, 2.0f, 4.0f}) {
            positions.emplace_back(5.0f + 3.0f * std::cos(a), 2.0f + 3.0f * std::sin(a), z);
            ids.push_back(1.0f);
        }
    for (const glm::vec3 &p : {glm::vec3(8, 0, 0), glm::vec3(8, 6, 0), glm::vec3(8, 0, 4)}) {
        positions.push_back(p);
        ids.push_back(2.0f);
    }
    g->position.setData(positions);
    g->face_id.setData(ids);
    auto *mesh = new Mesh(g, new MeshPhongMaterial, MeshKind::FaceSelectable);
    FaceRecord wall;
    wall.faceId = 1;
    wall.surfaceKind = SurfaceKind::Cylinder;
    wall.axis = {0, 0, 2}; // not of unit length
    wall.axisPoint = {5, 2, 0};
    wall.centroid = {5, 2, 2};
    wall.radius = 3.0;
    wall.holeRadius = 3.0;
    wall.holeDepth = 4.0;
    // Lateral area 2 * pi * r * h with r = 3 and h = 4.
    wall.area = 24.0 * M_PI;
    wall.facesInward = true;
    wall.zMin = wall.axialMin = 0.0;
    wall.zMax = wall.axialMax = 4.0;
    wall.height = 4.0;
    FaceRecord side;
    side.faceId = 2;
    side.surfaceKind = SurfaceKind::Plane;
    side.axis = {1, 0, 0};
    side.axisPoint = {8, 0, 0};
    side.centroid = {8, 3, 2};
    side.zMax = 4.0;
    // No vertex carries id 3, so the bake can place this face only from what the record itself
    // says.
    FaceRecord bare;
    bare.faceId = 3;
    bare.surfaceKind = SurfaceKind::Plane;
    bare.axis = {0, 0, 1};
    bare.axisPoint = {0, 0, 1};
    bare.zMin = bare.zMax = 1.0;
    mesh->faceRecords = {wall, side, bare};
    mesh->ucsFaceRecords = mesh->faceRecords;
    return mesh;
}

// The w of 1 lets the translation act, so this is for points; directions go through the 3x3 part
// instead.
glm::vec3 movedPoint(const glm::mat4 &m, const glm::vec3 &p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

} // namespace

// A baked copy's face records must name the faces where its baked vertices are: what hole and
// wall recognition, the 3D drilling and the thread job read of it.
TEST(MeshBake, FaceRecordsFollowTheBakedPositions)
{
    const glm::mat4 mirrorX = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    const glm::mat4 up = glm::translate(glm::mat4(1.0f), glm::vec3(20, -3, 5));
    // Every case has a negative determinant. Doubling turns radius 3 and depth 4 into 6 and 8.
    // Stretching y by 2 makes the circle an ellipse with half-axes 3 and 6, of which the record
    // gives the 3. The quarter turn about x stands the flat face upright, so it no longer has one
    // single height to compare.
    const struct
    {
        const char *name;
        glm::mat4 m;
        double radius;  // of the cylinder afterwards
        double depth;   // its hole's depth along its axis
        bool bareMoves; // the height of the face without vertices moves with z
    } cases[] = {
        {"mirrored and moved", up * mirrorX, 3.0, 4.0, true},
        {"mirrored, turned about z",
         up * glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 0, 1)) * mirrorX, 3.0, 4.0, true},
        {"mirrored at twice the size", up * glm::scale(glm::mat4(1.0f), glm::vec3(-2, 2, 2)), 6.0,
         8.0, true},
        // The hole shows its smaller stretch, as the unbaked placement measures it.
        {"mirrored, stretched in y", glm::scale(glm::mat4(1.0f), glm::vec3(-1, 2, 1)), 3.0, 4.0,
         true},
        {"mirrored, tipped over",
         up * glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(1, 0, 0)) * mirrorX, 3.0, 4.0,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Mesh> mesh(recordedFaces());
        // A copy, not a reference, since the bake changes the positions and the expected box is
        // worked out from the old ones.
        const std::vector<glm::vec3> before = mesh->geometry->position.values;
        mesh->setMatrix(c.m, false);
        mesh->bakeTransform();
        ASSERT_EQ(mesh->faceRecords.size(), 3u);
        const glm::mat3 linear(c.m);
        const FaceRecord &wall = mesh->faceRecords[0];
        // The axis runs along the surface, so it moves like any direction, through the plain 3x3
        // part. The source axis has length 2 and the result must have length 1.
        EXPECT_NEAR(glm::length(wall.axis - glm::normalize(linear * glm::vec3(0, 0, 1))), 0.0f,
                    1e-5f);
        EXPECT_NEAR(glm::length(wall.axisPoint - movedPoint(c.m, {5, 2, 0})), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(wall.centroid - movedPoint(c.m, {5, 2, 2})), 0.0f, 1e-4f);
        EXPECT_NEAR(wall.radius, c.radius, 1e-4);
        EXPECT_NEAR(wall.holeRadius, c.radius, 1e-4);
        EXPECT_NEAR(wall.holeDepth, c.depth, 1e-4);
        // A hole stays a hole when mirrored, so the flag must not flip with the determinant.
        EXPECT_TRUE(wall.facesInward);
        // Boxes and heights from the baked vertices.
        glm::dvec3 low(1e9), high(-1e9);
        for (std::size_t k = 0; k < 6; ++k) {
            const glm::dvec3 p(movedPoint(c.m, before[k]));
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        ASSERT_TRUE(wall.boxValid);
        EXPECT_NEAR(glm::length(wall.boxMin - low), 0.0, 1e-4);
        EXPECT_NEAR(glm::length(wall.boxMax - high), 0.0, 1e-4);
        EXPECT_NEAR(wall.zMin, low.z, 1e-4);
        EXPECT_NEAR(wall.zMax, high.z, 1e-4);
        // A plane's normal stays normal to the plane, whatever the stretch.
        const FaceRecord &side = mesh->faceRecords[1];
        // The inverse transpose keeps a normal perpendicular to the moved surface even under
        // unequal scaling, where the plain matrix may tilt it.
        const glm::vec3 n =
            glm::normalize(glm::transpose(glm::inverse(linear)) * glm::vec3(1, 0, 0));
        EXPECT_NEAR(glm::length(side.axis - n), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(side.axisPoint - movedPoint(c.m, {8, 0, 0})), 0.0f, 1e-4f);
        const FaceRecord &bare = mesh->faceRecords[2];
        // The plane point (0,0,1) gives the new height: 1 + 5 = 6 when only mirrored and moved, 2
        // + 5 = 7 at twice the size.
        const float bareZ = movedPoint(c.m, {0, 0, 1}).z;
        if (c.bareMoves) {
            EXPECT_NEAR(bare.zMin, bareZ, 1e-4);
            EXPECT_NEAR(bare.zMax, bareZ, 1e-4);
        }
        EXPECT_FALSE(bare.boxValid);
        // The user copy is made again from these, for wherever the copy stands.
        EXPECT_FALSE(mesh->ucsFacesValid);
        // The user list already holds the baked model records, while the cleared flag says they
        // are not yet in user coordinates.
        ASSERT_EQ(mesh->ucsFaceRecords.size(), 3u);
        EXPECT_EQ(mesh->ucsFaceRecords[0].axisPoint, wall.axisPoint);
    }
}

// A copy that holds only its user-coordinate records has them taken back to model coordinates
// through the matrix they were made with before they are baked.
TEST(MeshBake, UserRecordsAloneAreBakedFromTheirModelCoordinates)
{
    std::unique_ptr<Mesh> mesh(recordedFaces());
    const glm::mat4 toUser = glm::translate(glm::mat4(1.0f), glm::vec3(-40, 7, -10));
    // Only the points are shifted. toUser is a pure translation, so axes are the same in both
    // systems.
    for (FaceRecord &r : mesh->ucsFaceRecords) {
        r.axisPoint = movedPoint(toUser, r.axisPoint);
        r.centroid = movedPoint(toUser, r.centroid);
    }
    // Leaves the user records as the only source; ucsMatrix and the valid flag tell the bake how
    // to undo their shift.
    mesh->faceRecords.clear();
    mesh->ucsMatrix = toUser;
    mesh->ucsFacesValid = true;
    const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), glm::vec3(30, 0, 0)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    mesh->setMatrix(mirror, false);
    mesh->bakeTransform();
    ASSERT_EQ(mesh->faceRecords.size(), 3u);
    // Traced: the axis point (5,2,0) is stored as (-35,9,-10), taken back to (5,2,0), then
    // mirrored to 30 - 5 = 25. Baking the user value directly would give x = 65.
    EXPECT_NEAR(glm::length(mesh->faceRecords[0].axisPoint - glm::vec3(25, 2, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(mesh->faceRecords[1].centroid - glm::vec3(22, 3, 2)), 0.0f, 1e-4f);
    EXPECT_FALSE(mesh->ucsFacesValid);
    EXPECT_EQ(mesh->ucsMatrix, glm::mat4(1.0f));
}

TEST(MeshTransform, ClosedPolylineToleratesAThousandth)
{
    auto *g = new Geometry;
    g->position.setData({{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0005f}});
    Mesh m(g, nullptr, MeshKind::Shape);
    EXPECT_TRUE(m.isClosedPolyline());
    // Edits the vertex in place, so the second call must measure the current positions. The gap
    // between first and last point is 0.0005 before, which counts as closed, and 0.002 now, which
    // does not.
    g->position.values.back() = {0, 0, 0.002f};
    EXPECT_FALSE(m.isClosedPolyline());
}

// A factor of -1 takes x from 1..2 to -1..-2. Unless the ends are put in order again, the box
// would have its minimum above its maximum, count as empty and have size -1.
TEST(MeshTransform, ScaledGeometryBoxUsesTheMatrixScale)
{
    std::unique_ptr<Mesh> m(transformCube({1, 0, 0}, {2, 1, 1}));
    m->setMatrix(glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)), false);
    const Box3 box = m->scaledGeometryBox();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.size().x, 1.0f, 1e-5f);
}
