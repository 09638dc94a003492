#include "GlFixture.h"

#include <render/core/Camera.h>
#include <render/core/ShaderProgram.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicLineMaterial.h>
#include <render/primitives/MeshBasicMaterial.h>

#include <QOffscreenSurface>
#include <QOpenGLExtraFunctions>

#include <memory>
#include <vector>

namespace {

const char *const kVertex = "#version 330\nin vec3 position;\n"
                            "void main() { gl_Position = vec4(position, 1.0); }\n";
const char *const kFragment = "#version 330\nout vec4 color;\n"
                              "void main() { color = vec4(1.0); }\n";

// A material whose program cannot compile.
class BrokenMaterial : public Material
{
public:
    BrokenMaterial() { buildProgram(); }
    void buildProgram() override { createProgram("in vec3 position; void main() {", "oops"); }
};

} // namespace

using ShaderProgramGl = GlTest;

// A program whose stage failed used to be linked and handed out anyway.
TEST_F(ShaderProgramGl, BrokenStagesGiveNoProgram)
{
    std::unique_ptr<ShaderProgram> good(ShaderProgram::create(kVertex, kFragment));
    EXPECT_TRUE(good->isValid());
    EXPECT_NE(good->program, 0u);
    std::unique_ptr<ShaderProgram> badFragment(
        ShaderProgram::create(kVertex, "#version 330\nout vec4 color; void main() { color = ; }"));
    EXPECT_FALSE(badFragment->isValid());
    EXPECT_EQ(badFragment->program, 0u);
    std::unique_ptr<ShaderProgram> vertexOnly(ShaderProgram::create(kVertex, ""));
    EXPECT_FALSE(vertexOnly->isValid());
    EXPECT_EQ(ShaderProgram::compile("", "", ""), 0u);
}

TEST_F(ShaderProgramGl, MissingShaderFileFailsTheLoad)
{
    ShaderProgram program;
    EXPECT_FALSE(program.loadFromFiles("/nonexistent/a.vs", "/nonexistent/a.fs"));
    EXPECT_EQ(program.program, 0u);
}

TEST_F(ShaderProgramGl, TexturesTakeUnitsInOrderAndUseRestarts)
{
    std::unique_ptr<ShaderProgram> program(ShaderProgram::create(kVertex, kFragment));
    program->use();
    program->setTexture("a", 0);
    program->setTexture("b", 0);
    program->setTexture("c", 0);
    EXPECT_EQ(program->nextTextureUnit, 3);
    GLint active = 0;
    gl().glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE2);
    program->use();
    EXPECT_EQ(program->nextTextureUnit, 0);
}

TEST_F(ShaderProgramGl, MeshWithABrokenProgramDrawsNothing)
{
    Camera camera(kWidth, kHeight, false, glm::vec3(0, 0, 100), glm::vec3(0), glm::vec3(0, 1, 0));
    Mesh mesh(new CubeGeometry({-20, -20, -20}, {20, 20, 20}), new BrokenMaterial,
              MeshKind::Ordinary);
    mesh.draw(&camera, false, 0);
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), QColor(0, 0, 0));
}

TEST_F(ShaderProgramGl, ProgramsBuiltWithoutAContextCompileAtFirstUse)
{
    context->doneCurrent();
    std::unique_ptr<ShaderProgram> program(ShaderProgram::create(kVertex, kFragment));
    EXPECT_EQ(program->program, 0u);
    ASSERT_TRUE(context->makeCurrent(surface.get()));
    program->use();
    EXPECT_TRUE(program->isValid());
}

// Records of the same sources share one GL program; it lives until the last of them goes.
TEST_F(ShaderProgramGl, SharedProgramIsBuiltOnceAndOutlivesAllButItsLastUser)
{
    const std::size_t before = ShaderProgram::compiledPrograms();
    std::unique_ptr<ShaderProgram> first(ShaderProgram::createShared(kVertex, kFragment));
    std::unique_ptr<ShaderProgram> second(ShaderProgram::createShared(kVertex, kFragment));
    std::unique_ptr<ShaderProgram> own(ShaderProgram::create(kVertex, kFragment));
    ASSERT_TRUE(first->isValid());
    ASSERT_TRUE(second->isValid());
    EXPECT_EQ(first->program, second->program);
    EXPECT_NE(own->program, first->program);
    EXPECT_EQ(ShaderProgram::compiledPrograms() - before, 2u);

    const unsigned int name = first->program;
    first.reset();
    EXPECT_TRUE(gl().glIsProgram(name));
    second->use();
    second.reset();
    gl().glUseProgram(0);
    EXPECT_FALSE(gl().glIsProgram(name));

    // A later record of the same sources builds it again.
    std::unique_ptr<ShaderProgram> again(ShaderProgram::createShared(kVertex, kFragment));
    EXPECT_TRUE(again->isValid());
    EXPECT_TRUE(gl().glIsProgram(again->program));
}

// A shared record that is then loaded from files leaves the shared program to its other user.
TEST_F(ShaderProgramGl, LoadingASharedRecordFromFilesKeepsTheOtherUsersProgram)
{
    std::unique_ptr<ShaderProgram> first(ShaderProgram::createShared(kVertex, kFragment));
    std::unique_ptr<ShaderProgram> second(ShaderProgram::createShared(kVertex, kFragment));
    ASSERT_TRUE(second->isValid());
    EXPECT_FALSE(first->loadFromFiles("/nonexistent/a.vs", "/nonexistent/a.fs"));
    EXPECT_TRUE(second->isValid());
    EXPECT_TRUE(gl().glIsProgram(second->program));
}

// A record built in one context and used in another (a material held in a static, drawn by a
// second main window) is built again there: the first context's program name means nothing, or
// another program, in the second.
TEST_F(ShaderProgramGl, AProgramUsedInAnotherContextIsBuiltThere)
{
    std::unique_ptr<ShaderProgram> program(ShaderProgram::create(kVertex, kFragment));
    std::unique_ptr<ShaderProgram> shared(ShaderProgram::createShared(kVertex, kFragment));
    ASSERT_TRUE(program->isValid());
    ASSERT_TRUE(shared->isValid());

    QOpenGLContext other;
    other.setFormat(context->format());
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(surface.get()));
    const std::size_t before = ShaderProgram::compiledPrograms();
    for (ShaderProgram *record : {program.get(), shared.get()}) {
        record->use();
        EXPECT_TRUE(record->isValid());
        GLint current = 0;
        other.extraFunctions()->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(GLuint(current), record->program);
        EXPECT_TRUE(other.extraFunctions()->glIsProgram(record->program));
        EXPECT_EQ(other.extraFunctions()->glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_EQ(ShaderProgram::compiledPrograms() - before, 2u);
    // Used again in the same context: nothing more to build.
    program->use();
    shared->use();
    EXPECT_EQ(ShaderProgram::compiledPrograms() - before, 2u);
    other.doneCurrent();
    ASSERT_TRUE(context->makeCurrent(surface.get()));
    program.reset();
    shared.reset();
}

// The materials a board's loops and toolpaths are drawn with: tens of thousands of meshes, and
// a software GL spends megabytes on each program it compiles. Every line, toolpath and basic material
// of the context uses one program of its kind, each still valid on its own.
TEST_F(ShaderProgramGl, LineToolpathAndBasicMaterialsShareOneProgramEach)
{
    const std::size_t before = ShaderProgram::compiledPrograms();
    std::vector<std::unique_ptr<Material>> materials;
    for (int i = 0; i < 50; ++i) {
        materials.push_back(std::make_unique<MeshBasicLineMaterial>(glm::vec3(0.02f * i, 0, 1)));
        materials.push_back(std::make_unique<GCodeMaterial>());
        materials.push_back(std::make_unique<MeshBasicMaterial>(glm::vec3(0, 0.02f * i, 1)));
    }
    materials.emplace_back(materials.front()->clone());
    for (const auto &m : materials)
        ASSERT_TRUE(m->shaderProgram && m->shaderProgram->isValid()) << m->name;
    EXPECT_EQ(ShaderProgram::compiledPrograms() - before, 3u);
    EXPECT_EQ(materials[0]->shaderProgram->program, materials[3]->shaderProgram->program);
    EXPECT_EQ(materials[1]->shaderProgram->program, materials[4]->shaderProgram->program);
    EXPECT_EQ(materials[2]->shaderProgram->program, materials[5]->shaderProgram->program);
    EXPECT_NE(materials[0]->shaderProgram->program, materials[1]->shaderProgram->program);
    // The program stays while any material uses it.
    const unsigned int line = materials[0]->shaderProgram->program;
    materials.erase(materials.begin(), materials.begin() + 10);
    EXPECT_TRUE(gl().glIsProgram(line));
}
