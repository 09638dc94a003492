#include "GlFixture.h"
#include "StlFixture.h"

#include <render/core/Camera.h>
#include <render/primitives/internal/CubeFacingWireframeMaterial.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/MeshFactory.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/primitives/internal/MeshWireframeMaterial.h>
#include <render/primitives/PBRMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/primitives/StockClip.h>
#include <render/primitives/internal/SphereGeometry.h>

#include <support/TestData.h>

#include <QOpenGLExtraFunctions>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<Mesh> litStepBlock(Material *material)
{
    return std::make_unique<Mesh>(stepBlockGeometry(), material, MeshKind::Ordinary);
}

int surfaceBrightness(const QColor &c)
{
    return c.red() + c.green() + c.blue();
}

// A square of side 40 in the plane z = 0 whose geometry normal is n; its
// winding faces the same way.
Geometry *square(float side, const glm::vec3 &n)
{
    const float h = side / 2.0f;
    auto *g = new PlaneGeometry({-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0});
    g->normal.setData(std::vector<glm::vec3>(4, n));
    return g;
}

// Phong as it was first written: the normal matrix, the clip position and the point in the
// stock's frame worked out at every vertex. The reference picture for the material's program.
class PerVertexPhong : public Material
{
public:
    PerVertexPhong() { buildProgram(); }
    void buildProgram() override
    {
        createProgram(R"(
in vec3 position;
in vec3 normal;
uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 u_stock_world_to_local;
out vec3 fragPosition;
out vec3 fragNormal;
out vec3 stock_local_pos;
void main()
{
    vec4 world = model * vec4(position, 1.0);
    fragPosition = world.xyz;
    fragNormal = transpose(inverse(mat3(model))) * normal;
    stock_local_pos = (u_stock_world_to_local * world).xyz;
    gl_Position = projection * view * world;
}
)",
                      R"(
in vec3 fragPosition;
in vec3 fragNormal;
uniform vec3 view_pos;
uniform vec3 diffuse;
uniform vec3 light_pos = vec3(2000.0, 2000.0, 2000.0);
uniform vec3 light_color = vec3(1.0, 1.0, 1.0);
uniform vec3 object_color = vec3(1.0, 1.0, 1.0);
in vec3 stock_local_pos;
uniform int u_stock_clip_mode;
uniform int u_stock_shape;
uniform vec3 u_stock_half_size;
uniform float u_stock_radius;
uniform float u_stock_outside_opacity;
out vec4 color;
float stockOpacity()
{
    if (u_stock_clip_mode == 0)
        return 1.0;
    vec3 p = stock_local_pos;
    vec3 h = u_stock_half_size + vec3(0.0001);
    float r = u_stock_radius + 0.0001;
    bool inside = u_stock_shape == 0
        ? abs(p.x) <= h.x && abs(p.y) <= h.y && abs(p.z) <= h.z
        : abs(p.x) <= h.x && p.y * p.y + p.z * p.z <= r * r;
    if ((u_stock_clip_mode == 1 && !inside) || (u_stock_clip_mode == 2 && inside))
        discard;
    return u_stock_clip_mode == 2 ? u_stock_outside_opacity : 1.0;
}
void main()
{
    vec3 N = normalize(fragNormal);
    vec3 ambient = 0.1 * light_color;
    vec3 L = normalize(light_pos - fragPosition);
    vec3 diffuseTerm = max(dot(N, L), 0.0) * light_color * diffuse;
    vec3 V = normalize(view_pos - fragPosition);
    vec3 R = reflect(-L, N);
    vec3 specular = 0.5 * pow(max(dot(R, V), 0.0), 32.0) * light_color;
    vec3 result = (ambient + diffuseTerm + specular) * object_color;
    result += (dFdx(result) + dFdy(result)) * 0.5;
    result += abs(dFdx(result) + dFdy(result)) * 0.5;
    color = vec4(result, stockOpacity());
}
)");
    }
};

// Pixels whose channels differ by more than one step.
int differingPixels(const QImage &a, const QImage &b, int *worst)
{
    int wrong = 0;
    *worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            *worst = std::max(*worst, d);
            wrong += d > 1 ? 1 : 0;
        }
    }
    return wrong;
}

int pixelsOtherThan(const QImage &picture, const QColor &background)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += picture.pixelColor(x, y) != background ? 1 : 0;
    return n;
}

// A sphere turned and scaled differently along each axis, as the Phong tests draw it.
glm::mat4 unevenPlacement()
{
    return glm::translate(glm::mat4(1.0f), glm::vec3(10, -5, 0)) *
           glm::rotate(glm::mat4(1.0f), glm::radians(35.0f),
                       glm::normalize(glm::vec3(1, 1, 0.3f))) *
           glm::scale(glm::mat4(1.0f), glm::vec3(1.7f, 0.45f, 1.1f));
}

} // namespace

class SurfaceMaterialGl : public GlTest
{
protected:
    // The Phong material's picture of a sphere under the placement against the per-vertex
    // formula's: the same to the rounding, over a good part of the view.
    void expectPhongAsPerVertex(const glm::mat4 &placement, const char *file)
    {
        Camera camera(kWidth, kHeight, true, glm::vec3(40, 60, 220), glm::vec3(0),
                      glm::vec3(0, 1, 0));
        const QColor background(20, 20, 30);
        const auto draw = [&](Material *material) {
            material->setColor({0.8f, 0.5f, 0.2f});
            Mesh sphere(new SphereGeometry(55.0f), material, MeshKind::Ordinary);
            sphere.setMatrix(placement, false);
            clear(background);
            sphere.draw(&camera, false, 0);
            return image();
        };
        const QImage reference = draw(new PerVertexPhong);
        const QImage ours = draw(new MeshPhongMaterial);
        save(file);
        // The sphere fills a good part of the view, so the comparison covers many normals.
        EXPECT_GT(pixelsOtherThan(reference, background), kWidth * kHeight / 8);
        int worst = 0;
        EXPECT_EQ(differingPixels(ours, reference, &worst), 0)
            << "largest channel difference " << worst;
    }
};

TEST_F(SurfaceMaterialGl, PhongLitStlModel)
{
    std::unique_ptr<Mesh> model = litStepBlock(new MeshPhongMaterial);
    ASSERT_FALSE(model->geometry->position.values.empty()) << "fixture missing";
    model->material->setColor({0.8f, 0.5f, 0.2f});
    Camera camera(kWidth, kHeight, false, glm::vec3(60, -80, 70), glm::vec3(0, 0, 10),
                  glm::vec3(0, 0, 1));
    clear(QColor(30, 30, 40));
    model->draw(&camera, false, 0);
    save("phong_stl.png");
    // Faces turned differently to the light differ in brightness.
    const QImage picture = image();
    int lit = 0, distinct = 0;
    QColor first;
    for (int y = 0; y < kHeight; y += 4) {
        for (int x = 0; x < kWidth; x += 4) {
            const QColor c = picture.pixelColor(x, y);
            if (colorDistance(c, QColor(30, 30, 40)) < 10)
                continue;
            ++lit;
            if (!first.isValid())
                first = c;
            else if (colorDistance(c, first) > 40)
                ++distinct;
            EXPECT_GE(c.red(), c.blue()) << x << "," << y;
        }
    }
    EXPECT_GT(lit, 300);
    EXPECT_GT(distinct, 50);
}

// Phong used to light with the untransformed normals: a square turned
// around by the model matrix stayed dark although it faces the light.
TEST_F(SurfaceMaterialGl, RotatedModelIsLitByItsRotatedNormals)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 500), glm::vec3(0), glm::vec3(0, 1, 0));
    Mesh facing(square(40, {0, 0, 1}), new MeshPhongMaterial, MeshKind::Ordinary);
    facing.setPosition({-30, 0, 0});
    // Built facing away (-Z) and turned half way around Y: it faces +Z too.
    Mesh turned(square(40, {0, 0, -1}), new MeshPhongMaterial, MeshKind::Ordinary);
    turned.setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(30, 0, 0)) *
                         glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(0, 1, 0)),
                     false);
    facing.draw(&camera, false, 0);
    turned.draw(&camera, false, 0);
    save("phong_rotated_normals.png");
    const QColor a = pixel(kWidth / 2 - 60, kHeight / 2);
    const QColor b = pixel(kWidth / 2 + 60, kHeight / 2);
    EXPECT_GT(surfaceBrightness(a), 300);
    EXPECT_LT(std::abs(surfaceBrightness(a) - surfaceBrightness(b)), 30) << surfaceBrightness(a) << " " << surfaceBrightness(b);
}

// Under a scale that differs per axis the normals take the inverse transpose of the model
// matrix, not the matrix itself; the material works it out once per draw, and its picture is the
// per-vertex formula's to the rounding.
TEST_F(SurfaceMaterialGl, PhongUnderNonUniformScaleLooksAsThePerVertexNormalMatrix)
{
    expectPhongAsPerVertex(unevenPlacement(), "phong_non_uniform_scale.png");
}

// A mirrored placement (negative determinant) turns the winding over but not the inverse
// transpose's meaning: the picture is still the per-vertex formula's to the rounding.
TEST_F(SurfaceMaterialGl, PhongUnderMirroredPlacementLooksAsThePerVertexNormalMatrix)
{
    const glm::mat4 mirrored = unevenPlacement() * glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    ASSERT_LT(glm::determinant(glm::mat3(mirrored)), 0.0f);
    expectPhongAsPerVertex(mirrored, "phong_mirrored.png");
}

// Stock clipping takes the fragment's world position into the stock's frame; the picture is the
// one of the point carried over from the vertices, for both shapes and both clipping modes.
struct StockClipCase
{
    const char *name;
    int shape;
    int pass; // 4 keeps what is inside, 5 what is outside (translucent)
};

class PhongStockClipGl : public GlTest, public ::testing::WithParamInterface<StockClipCase>
{
};

TEST_P(PhongStockClipGl, ClipsAsThePointCarriedFromTheVertices)
{
    const StockClipCase c = GetParam();
    StockClip clip;
    clip.enabled = true;
    clip.shape = c.shape;
    clip.worldToLocal = glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(15, 5, 10)) *
                                     glm::rotate(glm::mat4(1.0f), glm::radians(25.0f),
                                                 glm::normalize(glm::vec3(0.2f, 1, 0.4f))));
    clip.halfSize = glm::vec3(45, 20, 30);
    clip.radius = 22.0f;
    clip.outsideOpacity = 0.4f;
    Camera camera(kWidth, kHeight, true, glm::vec3(40, 60, 220), glm::vec3(0), glm::vec3(0, 1, 0));
    const QColor background(20, 20, 30);
    const auto draw = [&](Material *material, const StockClip &stock) {
        material->setColor({0.8f, 0.5f, 0.2f});
        Mesh sphere(new SphereGeometry(55.0f), material, MeshKind::Ordinary);
        sphere.isBody = true;
        sphere.setMatrix(unevenPlacement(), false);
        clear(background);
        setStockClip(&stock);
        sphere.draw(&camera, false, c.pass);
        setStockClip(nullptr);
        return image();
    };
    // A stock around all of the model: the same pass leaves nothing cut.
    StockClip around = clip;
    around.halfSize = glm::vec3(1.0e4f);
    around.radius = 1.0e4f;
    const QImage uncut = draw(new PerVertexPhong, around);
    const QImage reference = draw(new PerVertexPhong, clip);
    const QImage ours = draw(new MeshPhongMaterial, clip);
    save((std::string("phong_stock_clip_") + c.name + ".png").c_str());
    // The stock cuts through the model, so its edge runs across the picture.
    int worst = 0;
    EXPECT_GT(differingPixels(reference, uncut, &worst), kWidth * kHeight / 20);
    EXPECT_EQ(differingPixels(ours, reference, &worst), 0)
        << "largest channel difference " << worst;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhongStockClipGl,
                         ::testing::Values(StockClipCase{"box_inside", 0, 4},
                                           StockClipCase{"box_outside", 0, 5},
                                           StockClipCase{"cylinder_inside", 1, 4},
                                           StockClipCase{"cylinder_outside", 1, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SurfaceMaterialGl, PbrSphereIsShadedFromItsLights)
{
    auto *material = new PBRMaterial;
    material->setColor({0.9f, 0.2f, 0.2f});
    Mesh sphere(new SphereGeometry(50.0f), material, MeshKind::Ordinary);
    Camera camera(kWidth, kHeight, true, glm::vec3(0, 40, 250), glm::vec3(0), glm::vec3(0, 1, 0));
    clear(QColor(20, 20, 20));
    sphere.draw(&camera, false, 0);
    save("pbr_sphere.png");
    const QColor centre = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.red(), centre.green());
    EXPECT_GT(centre.red(), 60);
    EXPECT_EQ(pixel(2, 2), QColor(20, 20, 20));
}

// A translucent draw used to leave depth writes off, so a later opaque mesh
// wrote no depth and whatever came after it showed through.
TEST_F(SurfaceMaterialGl, TranslucentDrawDoesNotTurnOffDepthForLaterMeshes)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 500), glm::vec3(0), glm::vec3(0, 1, 0));
    auto *glass = new MeshBasicMaterial(glm::vec3(0, 0, 1));
    glass->alpha = 0.5f;
    Mesh translucent(square(20, {0, 0, 1}), glass, MeshKind::Ordinary);
    translucent.setPosition({50, 50, 0});
    Mesh nearMesh(square(40, {0, 0, 1}), new MeshBasicMaterial(glm::vec3(1, 0, 0)),
                  MeshKind::Ordinary);
    nearMesh.setPosition({0, 0, 10});
    Mesh farMesh(square(60, {0, 0, 1}), new MeshBasicMaterial(glm::vec3(0, 1, 0)),
                 MeshKind::Ordinary);
    farMesh.setPosition({0, 0, -10});
    translucent.draw(&camera, false, 0);
    nearMesh.draw(&camera, false, 0);
    farMesh.draw(&camera, false, 0);
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), QColor(255, 0, 0));
}

TEST_F(SurfaceMaterialGl, WireframeMaterialsLeaveOutQuadDiagonals)
{
    // 2 pixels per unit; both cubes face the camera squarely.
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 500), glm::vec3(0), glm::vec3(0, 1, 0));
    Mesh lines(new CubeGeometry({-20, -20, -20}, {20, 20, 20}),
               new CubeFacingWireframeMaterial(glm::vec3(0.529f), 2.0f), MeshKind::Ordinary);
    lines.setPosition({-30, 0, 0});
    lines.draw(&camera, false, 0);
    auto *filled = new MeshWireframeMaterial(glm::vec3(1.0f), 2.0f);
    Mesh edges(new CubeGeometry({-20, -20, -20}, {20, 20, 20}), filled, MeshKind::Ordinary);
    edges.setPosition({30, 0, 0});
    gl().glEnable(GL_BLEND);
    gl().glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    edges.draw(&camera, false, 0);
    gl().glDisable(GL_BLEND);
    const QImage front = image();
    // The grey cube spans pixels 28..108: its outline is drawn, the diagonal
    // through the face centre is not.
    const int cy = kHeight / 2;
    EXPECT_EQ(front.pixelColor(68, cy), QColor(0, 0, 0));
    EXPECT_EQ(front.pixelColor(58, cy - 10), QColor(0, 0, 0));
    bool outline = false;
    for (int x = 26; x <= 30; ++x)
        outline = outline || colorDistance(front.pixelColor(x, cy), QColor(135, 135, 135)) < 30;
    EXPECT_TRUE(outline);
    // The white-edged cube (pixels 148..228): dark inside the face, bright at
    // its border.
    EXPECT_LT(surfaceBrightness(front.pixelColor(178, cy - 10)), 120);
    int border = 0;
    for (int x = 146; x <= 151; ++x)
        border = std::max(border, surfaceBrightness(front.pixelColor(x, cy)));
    EXPECT_GT(border, 400);

    // The same two cubes at an angle, for the reviewer.
    clear();
    Camera angled(kWidth, kHeight, false, glm::vec3(300, 250, 400), glm::vec3(0),
                  glm::vec3(0, 1, 0));
    lines.draw(&angled, false, 0);
    gl().glEnable(GL_BLEND);
    edges.draw(&angled, false, 0);
    gl().glDisable(GL_BLEND);
    save("wireframe.png");
}

TEST_F(SurfaceMaterialGl, MatcapTextureShadesTheModel)
{
    std::unique_ptr<Mesh> model = litStepBlock(new MatcapMaterial);
    Camera camera(kWidth, kHeight, false, glm::vec3(60, -80, 70), glm::vec3(0, 0, 10),
                  glm::vec3(0, 0, 1));
    model->draw(&camera, false, 0);
    auto *matcap = dynamic_cast<MatcapMaterial *>(model->material);
    ASSERT_NE(matcap->texture, nullptr) << "data/predefines/RI_Raz.uvo beside the program";
    save("matcap_stl.png");
    EXPECT_GT(surfaceBrightness(pixel(kWidth / 2, kHeight / 2)), 60);
}

TEST_F(SurfaceMaterialGl, TransparentMatcapWritesNoDepth)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 500), glm::vec3(0), glm::vec3(0, 1, 0));
    auto *glass = new MatcapMaterial;
    glass->textureDisabled = true;
    glass->color = glm::vec3(0, 0, 1);
    glass->setOpacity(0.5f);
    Mesh front(square(40, {0, 0, 1}), glass, MeshKind::Ordinary);
    front.setPosition({0, 0, 10});
    Mesh behind(square(40, {0, 0, 1}), new MeshBasicMaterial(glm::vec3(1, 0, 0)),
                MeshKind::Ordinary);
    behind.setPosition({0, 0, -10});
    front.draw(&camera, false, 0);
    behind.draw(&camera, false, 0);
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), QColor(255, 0, 0)) << "the glass hid what is behind";
    // An opaque one does hide it.
    glass->setOpacity(1.0f);
    clear();
    front.draw(&camera, false, 0);
    behind.draw(&camera, false, 0);
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), QColor(0, 0, 255));
}
