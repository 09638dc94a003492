/*
 * Checks which colour a material shows after a sequence of state codes, first on the material
 * alone and then through a mesh that passes its state on. Base and current colour are set to the
 * same value beforehand, so a return to the base colour can be recognised.
 */
#include <render/primitives/MatcapMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/internal/AOEnhancedMatcapMaterial.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const glm::vec3 kBase(0.5f, 0.25f, 0.125f);
const glm::vec3 kDim(0.35f);
const glm::vec3 kHover(0.608f, 0.788f, 0.988f);
const glm::vec3 kActive(0.471f, 0.722f, 0.996f);

} // namespace

struct StateColourCase
{
    const char *label;
    std::vector<int> states;
    glm::vec3 shown;
};

class MatcapStateColour : public ::testing::TestWithParam<StateColourCase>
{
};

// The states are applied in order to one material, so each case also shows that earlier states
// leave no trace.
TEST_P(MatcapStateColour, ShowsTheColourOfTheLastState)
{
    MatcapMaterial material;
    material.color = material.baseColor = kBase;
    for (int state : GetParam().states)
        material.applyState(state);
    EXPECT_EQ(material.color, GetParam().shown);
}

// Codes 1 and 3 both give the hover colour and 2 the active one. A code without a colour of its
// own, such as 7, falls back to the base.
INSTANTIATE_TEST_SUITE_P(
    States, MatcapStateColour,
    ::testing::Values(StateColourCase{"dimmed", {-1}, kDim},
                      StateColourCase{"normal after dimmed", {-1, 0}, kBase},
                      StateColourCase{"hovered", {1}, kHover},
                      StateColourCase{"selected and hovered", {2, 3}, kHover},
                      StateColourCase{"selected", {1, 2}, kActive},
                      StateColourCase{"unknown state shows the base colour", {1, 7}, kBase}),
    [](const ::testing::TestParamInfo<StateColourCase> &param) {
        return fenrik::test::caseName(param.param.label);
    });

TEST(MatcapStateColour, HoverTwiceSavesTheBaseColourAgain)
{
    AOEnhancedMatcapMaterial material;
    material.color = material.baseColor = kBase;
    material.applyState(1);
    material.applyState(1);
    // The second hover must not save the hover colour as the one to return to.
    EXPECT_EQ(material.savedColor, kBase);
    EXPECT_EQ(material.color, kHover);
}

TEST(MatcapStateColour, SelectedModelTakesTheActiveColourAndFaceModelsKeepTheirs)
{
    Mesh model(std::string(), nullptr, MeshKind::Ordinary);
    model.material = new MatcapMaterial;
    model.material->color = model.material->baseColor = kBase;
    model.setState(1, true);
    model.setState(2, false);
    EXPECT_EQ(model.material->color, kActive);
    model.setState(0, true);
    EXPECT_EQ(model.material->color, kBase);
    // Faces of a face model are highlighted by the shader instead.
    Mesh faces(std::string(), nullptr, MeshKind::FaceSelectable);
    // State 2 would turn an ordinary mesh to the active colour, as above.
    faces.material = new MatcapMaterial;
    faces.material->color = faces.material->baseColor = kBase;
    faces.setState(2, true);
    EXPECT_EQ(faces.material->color, kBase);
}
