// Drawing, GL state restore and the diagnostic lines of the ImGui renderer.
#include "OverlayGlFixture.h"

#include <diagnostics/internal/ImGuiRenderer.h>
#include <diagnostics/QtImGui.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>

#include <imgui.h>

#include <array>
#include <cstdint>
#include <sstream>

namespace {

using QtImGui::ImGuiRenderer;

// The GL state a frame of the overlay may touch.
struct GlState
{
    // Two texture units are watched: 0, and 3, which setForeignState leaves active. A binding
    // restored on the wrong unit shows up in one of them.
    GLint program = 0, activeTexture = 0, texture0 = 0, texture3 = 0;
    GLint arrayBuffer = 0, elementBuffer = 0, vertexArray = 0, framebuffer = 0;
    GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    GLint blendEquationRgb = 0, blendEquationAlpha = 0;
    std::array<GLint, 4> viewport{}, scissorBox{};
    GLboolean blend = 0, cullFace = 0, depthTest = 0, scissorTest = 0;
    // Attribute 0 of the bound vertex array.
    GLint attribEnabled = 0, attribBuffer = 0, attribDivisor = 0;

    // Each field is compared by hand. A new one has to be added here, in PrintTo and in state(),
    // or a difference in it goes unnoticed or cannot be read from the failure message.
    bool operator==(const GlState &o) const
    {
        return program == o.program && activeTexture == o.activeTexture && texture0 == o.texture0 &&
               texture3 == o.texture3 && arrayBuffer == o.arrayBuffer &&
               elementBuffer == o.elementBuffer && vertexArray == o.vertexArray &&
               framebuffer == o.framebuffer && blendSrcRgb == o.blendSrcRgb &&
               blendDstRgb == o.blendDstRgb && blendSrcAlpha == o.blendSrcAlpha &&
               blendDstAlpha == o.blendDstAlpha && blendEquationRgb == o.blendEquationRgb &&
               blendEquationAlpha == o.blendEquationAlpha && viewport == o.viewport &&
               scissorBox == o.scissorBox && blend == o.blend && cullFace == o.cullFace &&
               depthTest == o.depthTest && scissorTest == o.scissorTest &&
               attribEnabled == o.attribEnabled && attribBuffer == o.attribBuffer &&
               attribDivisor == o.attribDivisor;
    }
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GlState. The enables are cast to int because GLboolean is a character type and would print as
// an unreadable character.
void PrintTo(const GlState &s, std::ostream *out)
{
    *out << "program=" << s.program << " active=" << s.activeTexture << " tex0=" << s.texture0
         << " tex3=" << s.texture3 << " array=" << s.arrayBuffer << " element=" << s.elementBuffer
         << " vao=" << s.vertexArray << " fbo=" << s.framebuffer << " blendFunc=" << s.blendSrcRgb
         << "," << s.blendDstRgb << "," << s.blendSrcAlpha << "," << s.blendDstAlpha
         << " equation=" << s.blendEquationRgb << "," << s.blendEquationAlpha
         << " viewport=" << s.viewport[0] << "," << s.viewport[1] << "," << s.viewport[2] << ","
         << s.viewport[3] << " scissor=" << s.scissorBox[0] << "," << s.scissorBox[1] << ","
         << s.scissorBox[2] << "," << s.scissorBox[3] << " enables=" << int(s.blend)
         << int(s.cullFace) << int(s.depthTest) << int(s.scissorTest)
         << " attrib0=" << s.attribEnabled << "," << s.attribBuffer << "," << s.attribDivisor;
}

// The state tests run one frame first, call setForeignState(), take a state(), run the frame under
// test, compare with a second state() and end with resetState(). Other tests build on the same
// fixture but compare pixels of the target or lines of the log.
class ImGuiRendererTest : public OverlayGlTest
{
protected:
    GlState state()
    {
        auto &f = gl();
        GlState s;
        f.glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        // Read before the units are switched below, since the switch itself changes this value.
        f.glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        f.glActiveTexture(GL_TEXTURE0);
        f.glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
        f.glActiveTexture(GL_TEXTURE3);
        f.glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture3);
        // Puts the active unit back, so that taking a snapshot does not alter the state it
        // records.
        f.glActiveTexture(static_cast<GLenum>(s.activeTexture));
        f.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        // This binding is part of the bound vertex array, not of the context, so its value has to
        // be read together with that array's name.
        f.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
        f.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
        f.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.framebuffer);
        f.glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
        f.glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
        f.glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
        f.glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
        f.glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquationRgb);
        f.glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquationAlpha);
        f.glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        f.glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
        s.blend = f.glIsEnabled(GL_BLEND);
        s.cullFace = f.glIsEnabled(GL_CULL_FACE);
        s.depthTest = f.glIsEnabled(GL_DEPTH_TEST);
        s.scissorTest = f.glIsEnabled(GL_SCISSOR_TEST);
        // In a core profile there is no vertex array 0 to ask; the query would raise a GL error
        // that the later glGetError checks would find. The three fields stay 0 then.
        if (s.vertexArray != 0) {
            f.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attribEnabled);
            f.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &s.attribBuffer);
            f.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &s.attribDivisor);
        }
        return s;
    }

    // A state unlike the one the overlay sets, with objects of our own bound.
    void setForeignState()
    {
        auto &f = gl();
        program = std::make_unique<QOpenGLShaderProgram>();
        program->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                         "#version 330\nin vec2 p;\nvoid main() { gl_Position = "
                                         "vec4(p, 0, 1); }\n");
        program->addShaderFromSourceCode(
            QOpenGLShader::Fragment, "#version 330\nout vec4 c;\nvoid main() { c = vec4(1); }\n");
        // ASSERT needs a function returning void and leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(program->link());
        f.glGenVertexArrays(1, &foreignVao);
        f.glGenBuffers(2, foreignBuffers);
        f.glGenTextures(2, foreignTextures);
        f.glUseProgram(program->programId());
        // Has to come before the attribute and element buffer calls, which are recorded in the
        // bound vertex array.
        f.glBindVertexArray(foreignVao);
        f.glBindBuffer(GL_ARRAY_BUFFER, foreignBuffers[0]);
        f.glEnableVertexAttribArray(0);
        // The attribute takes over the buffer bound to GL_ARRAY_BUFFER at this moment, which is
        // what state() later reads as attribBuffer.
        f.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        // A divisor other than the default 0 shows whether the overlay wrote to attribute 0 while
        // this array was still bound.
        f.glVertexAttribDivisor(0, 3);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, foreignBuffers[1]);
        f.glActiveTexture(GL_TEXTURE0);
        f.glBindTexture(GL_TEXTURE_2D, foreignTextures[0]);
        // Unit 3 is left active, so the overlay has to bring back the active unit as well as the
        // binding it replaced.
        f.glActiveTexture(GL_TEXTURE3);
        f.glBindTexture(GL_TEXTURE_2D, foreignTextures[1]);
        // Four different factors, and two different equations below, reveal a restore that mixes
        // up colour and alpha or source and destination.
        f.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_DST_COLOR, GL_SRC_COLOR);
        f.glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_MAX);
        f.glDisable(GL_BLEND);
        f.glEnable(GL_CULL_FACE);
        f.glEnable(GL_DEPTH_TEST);
        f.glDisable(GL_SCISSOR_TEST);
        // Within each rectangle the four numbers differ, so a swapped component cannot pass
        // unnoticed.
        f.glViewport(1, 2, 100, 50);
        f.glScissor(3, 4, 20, 30);
    }

    // Back to what the drawing tests expect.
    void resetState()
    {
        auto &f = gl();
        f.glUseProgram(0);
        f.glBindVertexArray(0);
        f.glActiveTexture(GL_TEXTURE0);
        f.glDisable(GL_CULL_FACE);
        f.glDisable(GL_DEPTH_TEST);
        f.glViewport(0, 0, kSize, kSize);
    }

    // Looked up by name, since the linker may choose the number. The result is -1 if the attribute
    // is not active, so callers check it before casting to GLuint.
    GLint positionLocation()
    {
        return gl().glGetAttribLocation(renderer->deviceObjects().shader, "Position");
    }

    void drainGlErrors()
    {
        // One call returns a single recorded error, and several may be waiting, hence the loop.
        while (gl().glGetError() != GL_NO_ERROR) {
        }
    }

    std::unique_ptr<QOpenGLShaderProgram> program;
    GLuint foreignVao = 0;
    GLuint foreignBuffers[2] = {0, 0};
    GLuint foreignTextures[2] = {0, 0};
};

TEST_F(ImGuiRendererTest, FirstFramesWithValidObjectsWriteNoLine)
{
    frame();
    frame([] { drawPlainWindow("probe", 10, 10, 50, 50, Qt::red); });
    // The log is for trouble and explicit requests only, so two ordinary frames have to leave it
    // empty.
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(gl().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImGuiRendererTest, WindowIsDrawnInItsColourOverTheTarget)
{
    clear(Qt::blue);
    frame([] { drawPlainWindow("probe", 40, 30, 100, 60, Qt::red); });
    const QImage picture = image();
    // The window covers x 40 to 140 and y 30 to 90, so (90, 60) is its centre. The distance of 2
    // leaves room for rounding in blending.
    EXPECT_LE(colorDistance(picture.pixelColor(90, 60), Qt::red), 2);
    EXPECT_LE(colorDistance(picture.pixelColor(200, 200), Qt::blue), 2);
    // Clipped to the window: nothing left of it or above it.
    EXPECT_LE(colorDistance(picture.pixelColor(38, 60), Qt::blue), 2);
    // Two pixels above the top edge at 30, as 38 was two pixels left of the edge at 40.
    EXPECT_LE(colorDistance(picture.pixelColor(90, 28), Qt::blue), 2);
}

TEST_F(ImGuiRendererTest, FrameLeavesTheGlStateAsItFoundIt)
{
    // Runs before the foreign state is set, so that the comparison covers a frame whose GL objects
    // are already in place.
    frame();
    setForeignState();
    const GlState before = state();
    // Two windows give two draw lists, and the second one also draws glyphs, so the restore is
    // tested after more than a single fill.
    frame([] {
        drawPlainWindow("probe", 10, 10, 80, 40, Qt::green);
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::Begin("text");
        ImGui::TextUnformatted("state");
        ImGui::End();
    });
    EXPECT_EQ(state(), before);
    EXPECT_EQ(gl().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    resetState();
}

TEST_F(ImGuiRendererTest, ZeroWideDisplayDrawsNothingAndKeepsTheState)
{
    frame();
    clear(Qt::blue);
    setForeignState();
    // Set after the warm-up frame, so the GL objects exist and only the drawing has a reason to be
    // left out.
    window->logicalSize = QSize(0, 600);
    const GlState before = state();
    // Drawn normally, this window would cover (50, 50) in red; the blue found there below shows
    // that nothing was drawn.
    frame([] { drawPlainWindow("probe", 0, 0, 200, 200, Qt::red); });
    EXPECT_EQ(state(), before);
    resetState();
    const QImage picture = image();
    EXPECT_LE(colorDistance(picture.pixelColor(50, 50), Qt::blue), 2);
    EXPECT_EQ(log.str(), "");
}

TEST_F(ImGuiRendererTest, DeletedVertexArrayIsReportedOnce)
{
    frame();
    // The names are copied before the deletion, to compare them with the log line and with the
    // renderer's names at the end.
    const ImGuiRenderer::DeviceObjects objects = renderer->deviceObjects();
    gl().glDeleteVertexArrays(1, &objects.vao);
    // The first of these frames writes the report; the second one finds the same array gone and
    // has to stay silent.
    frame();
    frame();
    // Binding a deleted vertex array raises GL errors. They are expected here and are cleared
    // away.
    drainGlErrors();
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(countLines("stage=resource-invalid"), 1);
    std::string line;
    for (const std::string &l : lines)
        if (l.find("stage=resource-invalid") != std::string::npos)
            line = l;
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(line.rfind("[ImGuiDiagnostic][backend-state] stage=resource-invalid context=", 0),
              0u);
    std::ostringstream vao;
    // The spaces at both ends keep the match to whole fields. The other objects have to read as
    // valid, since only the vertex array was deleted.
    vao << " vao=" << objects.vao << " vaoValid=no ";
    EXPECT_NE(line.find(vao.str()), std::string::npos) << line;
    EXPECT_NE(line.find(" shaderValid=yes "), std::string::npos) << line;
    EXPECT_NE(line.find(" fontTextureValid=yes "), std::string::npos) << line;
    // Nothing is made anew.
    EXPECT_EQ(renderer->deviceObjects().vao, objects.vao);
}

TEST_F(ImGuiRendererTest, ForeignDivisorIsRepairedAndReportedOnce)
{
    frame();
    const GLint position = positionLocation();
    ASSERT_GE(position, 0);
    auto &f = gl();
    // The divisor belongs to the vertex array, so the renderer's own one has to be bound for the
    // change to hit it.
    f.glBindVertexArray(renderer->deviceObjects().vao);
    // With a divisor of 1 the position advances once per instance and not once per vertex. In an
    // ordinary draw all corners would get the same point and the window would vanish.
    f.glVertexAttribDivisor(static_cast<GLuint>(position), 1);
    f.glBindVertexArray(0);
    frame([] { drawPlainWindow("probe", 10, 10, 50, 50, Qt::red); });
    ASSERT_EQ(countLines("[ImGuiDiagnostic][vao-layout-repaired]"), 1);
    const std::string line = logLines().front();
    std::ostringstream head;
    // The line gives the layout as it was found, hence divisor=1 although it is repaired by then.
    // The stride of 20 bytes is one ImDrawVert: 8 for the position, 8 for the uv and 4 for the
    // colour.
    head << "[ImGuiDiagnostic][vao-layout-repaired] vao=" << renderer->deviceObjects().vao
         << " position={attribute=" << position << ",buffer=" << renderer->deviceObjects().vbo
         << ",enabled=1,size=2,type=5126,normalized=0,stride=20,divisor=1} uv={";
    EXPECT_EQ(line.rfind(head.str(), 0), 0u) << line;
    // The attribute with four components is the colour, whose bytes are normalized to the range 0
    // to 1. Its divisor was not touched and reads 0.
    EXPECT_NE(line.find(",size=4,type=5121,normalized=1,stride=20,divisor=0}"), std::string::npos)
        << line;

    f.glBindVertexArray(renderer->deviceObjects().vao);
    // Starts at a value the test does not expect, so the 0 checked below must have come from the
    // query.
    GLint divisor = -1;
    f.glGetVertexAttribiv(static_cast<GLuint>(position), GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
    f.glBindVertexArray(0);
    EXPECT_EQ(divisor, 0);
    // Red at this point shows that the repair came before the draw of the same frame and not just
    // in time for the next one.
    EXPECT_LE(colorDistance(image().pixelColor(30, 30), Qt::red), 2);

    // The layout is in order now, so another frame adds no second line.
    frame();
    EXPECT_EQ(countLines("[ImGuiDiagnostic][vao-layout-repaired]"), 1);
}

TEST_F(ImGuiRendererTest, BackendStateLineNamesTheObjectsAndTheTarget)
{
    frame();
    renderer->logBackendState("after-render");
    const ImGuiRenderer::DeviceObjects o = renderer->deviceObjects();
    const ImGuiIO &io = ImGui::GetIO();
    std::ostringstream expected;
    // The whole line is compared, so field names, order and spacing are all fixed by this test.
    // Addresses go through the same stream operator as a void pointer, which spells them alike on
    // both sides.
    expected << "[ImGuiDiagnostic][backend-state] stage=after-render context="
             << static_cast<const void *>(context.get()) << " shader=" << o.shader
             << " shaderValid=yes vao=" << o.vao << " vaoValid=yes vbo=" << o.vbo
             << " vboValid=yes elements=" << o.elements
             << " elementsValid=yes fontTexture=" << o.fontTexture
             << " fontTextureValid=yes fontStorage=" << io.Fonts->TexWidth << "x"
             << io.Fonts->TexHeight << " fontInternalFormat=" << GL_RGBA
             << " drawFramebuffer=" << target->handle() << " viewport=[0,0,256,256]\n";
    EXPECT_EQ(log.str(), expected.str());
}

TEST_F(ImGuiRendererTest, BackendStateLineWithoutStageOrContext)
{
    frame();
    renderer->logBackendState(nullptr);
    // A null stage name is written as unknown instead of being streamed, which would be undefined
    // for a null char pointer.
    EXPECT_EQ(countLines("[ImGuiDiagnostic][backend-state] stage=unknown context="), 1);

    log.str("");
    // Without a current context no GL object can be queried, so the line stops after the two
    // context fields and reports context=0.
    context->doneCurrent();
    // The free function with a null binding has to write a line as well. Only the count of 2
    // covers it; the text is compared for the renderer's own call.
    QtImGui::logBackendState("no-gl", nullptr);
    renderer->logBackendState("no-gl");
    // Done before the checks, because a failing ASSERT leaves the test at once and would leave no
    // context current.
    context->makeCurrent(surface.get());
    std::ostringstream expected;
    expected << "[ImGuiDiagnostic][backend-state] stage=no-gl skipped=yes context=0 imguiContext="
             << static_cast<const void *>(renderer->imguiContext()) << "\n";
    ASSERT_EQ(logLines().size(), 2u);
    // logLines() yields the lines without their line break, which is added again for the
    // comparison.
    EXPECT_EQ(logLines()[1] + "\n", expected.str());

    // A renderer never bound has no ImGui context to report on.
    log.str("");
    // A GL context is current this time, and its address is in the line; the report is skipped
    // only because imguiContext is 0.
    ImGuiRenderer unbound;
    unbound.logBackendState("x");
    std::ostringstream skipped;
    skipped << "[ImGuiDiagnostic][backend-state] stage=x skipped=yes context="
            << static_cast<const void *>(context.get()) << " imguiContext=0\n";
    EXPECT_EQ(log.str(), skipped.str());
}

// Four quads of one colour each; the commands come from the test.
struct HandBuiltList
{
    explicit HandBuiltList(ImDrawListSharedData *shared) : list(shared) {}

    void addQuad(float x, float y, ImU32 color, ImVec2 uv)
    {
        // Taken before the corners are added, so it is the index of the quad's first vertex. The
        // second quad starts at 4 and gets the indices 4, 5, 6, 4, 6, 7.
        const auto base = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
        const ImVec2 corners[4] = {{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}};
        // All four corners share one uv, so the whole quad samples a single texel. With the font's
        // white pixel the result is the plain vertex colour.
        for (const ImVec2 &p : corners)
            list.VtxBuffer.push_back(ImDrawVert{p, uv, color});
        // Two triangles that share the diagonal from the top left to the bottom right corner.
        for (int i : {0, 1, 2, 0, 2, 3})
            list.IdxBuffer.push_back(static_cast<ImDrawIdx>(base + i));
    }
    // `elements` counts indices, so 6 is one quad. Nothing here says where a command's indices
    // start; that follows from the counts of the commands before it.
    void addCommand(unsigned int elements, ImDrawCallback callback, ImTextureID texture)
    {
        ImDrawCmd cmd;
        // The clip covers the full 256 x 256 display, so it cuts nothing off the quads.
        cmd.ClipRect = ImVec4(0, 0, kSide, kSide);
        cmd.TextureId = texture;
        cmd.ElemCount = elements;
        cmd.UserCallback = callback;
        list.CmdBuffer.push_back(cmd);
    }
    // Call this after the last addQuad, since the totals are copied. The lists are only pointed
    // to: this object has to stay alive and in place while the returned data is in use.
    ImDrawData data()
    {
        // CmdLists wants the address of an array of list pointers. A member serves as that array
        // of one, because a local variable would be gone on return.
        pointer = &list;
        ImDrawData d;
        d.Valid = true;
        d.CmdLists = &pointer;
        d.CmdListsCount = 1;
        d.TotalVtxCount = list.VtxBuffer.Size;
        d.TotalIdxCount = list.IdxBuffer.Size;
        d.DisplayPos = ImVec2(0, 0);
        d.DisplaySize = ImVec2(kSide, kSide);
        d.FramebufferScale = ImVec2(1, 1);
        return d;
    }

    static constexpr float kSide = 256.0f;
    ImDrawList list;
    ImDrawList *pointer = nullptr;
};

// A global, because ImDrawCallback is a plain function pointer and a lambda with captures cannot
// be converted to one.
int g_callbackCalls = 0;

TEST_F(ImGuiRendererTest, CallbackCommandsDrawNothingButAdvanceTheIndexOffset)
{
    // Builds the atlas and its texture, so that the white pixel and the texture id read below are
    // usable.
    frame();
    const ImGuiIO &io = ImGui::GetIO();
    const ImVec2 white = io.Fonts->TexUvWhitePixel;
    const ImTextureID font = io.Fonts->TexID;
    HandBuiltList built(ImGui::GetDrawListSharedData());
    built.addQuad(10, 10, IM_COL32(255, 0, 0, 255), white);
    built.addQuad(80, 10, IM_COL32(0, 255, 0, 255), white);
    built.addQuad(150, 10, IM_COL32(0, 0, 255, 255), white);
    // Cleared at the start, so that repeating the test in one process counts afresh.
    g_callbackCalls = 0;
    // The red quad's six indices belong to the callback, which draws nothing.
    built.addCommand(
        6, [](const ImDrawList *, const ImDrawCmd *) { ++g_callbackCalls; }, font);
    built.addCommand(6, nullptr, font);
    // The reset marker is no function; the state is set up again instead.
    built.addCommand(0, ImDrawCallback_ResetRenderState, font);
    // The callback stands for indices 0 to 5, the green quad has 6 to 11, the reset marker counts
    // 0, and this command gets 12 to 17, the blue quad.
    built.addCommand(6, nullptr, font);
    ImDrawData data = built.data();
    // Called directly with the hand-made data, outside a Dear ImGui frame, so the commands arrive
    // exactly in the order given above.
    renderer->renderDrawList(&data);
    const QImage picture = image();
    EXPECT_EQ(g_callbackCalls, 1);
    // If the callback's six indices were not skipped, the next command would draw the red quad
    // here and the following one green, leaving no blue at (170, 30).
    EXPECT_LE(colorDistance(picture.pixelColor(30, 30), Qt::black), 2);
    EXPECT_LE(colorDistance(picture.pixelColor(100, 30), Qt::green), 2);
    EXPECT_LE(colorDistance(picture.pixelColor(170, 30), Qt::blue), 2);
    EXPECT_EQ(gl().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImGuiRendererTest, LaterBindingBuildsItsFreshAtlasIntoTheSameTexture)
{
    frame([] { drawPlainWindow("probe", 10, 10, 50, 50, Qt::red); });
    // Kept from before the new binding, to show below that the GL objects are reused and not
    // created a second time.
    const ImGuiRenderer::DeviceObjects objects = renderer->deviceObjects();
    bindNewWindow();
    clear(Qt::black);
    frame([] {
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(100, 40));
        ImGui::Begin("text", nullptr, ImGuiWindowFlags_NoTitleBar);
        ImGui::TextUnformatted("WWWWWWWW");
        ImGui::End();
    });
    // Asked for only after the new binding, so the atlas checked is the one in use now.
    const ImGuiIO &io = ImGui::GetIO();
    EXPECT_TRUE(io.Fonts->IsBuilt());
    // TexID is an opaque pointer that carries the texture's number, so it is converted to an
    // integer before the comparison.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(io.Fonts->TexID), objects.fontTexture);
    const ImGuiRenderer::DeviceObjects after = renderer->deviceObjects();
    EXPECT_EQ(after.vao, objects.vao);
    EXPECT_EQ(after.fontTexture, objects.fontTexture);
    EXPECT_EQ(log.str(), "");
    // The glyphs come out of the texture: light pixels on the dark window.
    const QImage picture = image();
    int light = 0;
    // The loops cover exactly the window placed at (20, 20) with a size of 100 x 40, which is 4000
    // pixels.
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 120; ++x)
            light += picture.pixelColor(x, y).lightness() > 180 ? 1 : 0;
    // A loose lower limit: glyph shapes and smoothing may vary, but text that samples no glyphs
    // would give hardly any light pixels.
    EXPECT_GT(light, 20);
}

TEST_F(ImGuiRendererTest, BindingInAnotherGlContextMakesTheObjectsThere)
{
    frame();
    // The target belongs to the first context, so it is released while that one is still current.
    target->release();
    QOpenGLContext second;
    // Only the format is copied. No sharing is set up, so names made in the first context mean
    // nothing in this one.
    second.setFormat(context->format());
    ASSERT_TRUE(second.create());
    ASSERT_TRUE(second.makeCurrent(surface.get()));
    {
        // Lives in its own block so that it is destroyed while its context is still current,
        // before the doneCurrent() below.
        QOpenGLFramebufferObject secondTarget(kSize, kSize);
        secondTarget.bind();
        // The functions are taken from the second context itself, because they have to be called
        // for the context that is current.
        auto *f = second.extraFunctions();
        f->glViewport(0, 0, kSize, kSize);
        f->glClearColor(0, 0, 0, 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
        // The binding happens with the second context current, which is what makes the renderer
        // create its objects there.
        bindNewWindow();
        frame([] { drawPlainWindow("probe", 10, 10, 50, 50, Qt::red); });
        EXPECT_EQ(log.str(), "");
        // Asks the current context, so a name left over from the first one would not count unless
        // it had been made here too.
        EXPECT_TRUE(f->glIsVertexArray(renderer->deviceObjects().vao));
        EXPECT_LE(colorDistance(secondTarget.toImage().pixelColor(30, 30), Qt::red), 2);
        EXPECT_EQ(f->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    second.doneCurrent();
    // The first context has to be current again before its target is bound, and both are in place
    // when the test ends.
    ASSERT_TRUE(context->makeCurrent(surface.get()));
    target->bind();
}

} // namespace
