/*
 * Draws Dear ImGui's finished draw data with OpenGL and then puts back the GL state it saved on
 * entry. The GL objects are made when newFrame finds no font texture name; render checks that they
 * still exist and hands the draw data to renderDrawList, which repairs the vertex layout, uploads
 * each command list and draws it. Drawing uses this renderer's own Dear ImGui context, made by
 * initialize, and GL names that belong to the GL context they were made in. That GL context must
 * be current for each GL step. Two flags keep the per-frame checks from logging the same trouble
 * again and again.
 */
#include "internal/ImGuiRenderer.h"

#include "internal/QWindowWrapper.h"
#include "QtImGui.h"
#include "internal/WindowWrapper.h"

#include <QDateTime>
#include <QOpenGLContext>

#include <imgui.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <utility>

namespace QtImGui {

namespace {

// Null until instance() is first called. A wrapper's destructor asks isInstance about it, so that
// the shared renderer is left alone and only a renderer of the wrapper's own is deleted.
ImGuiRenderer *g_instance = nullptr;

// createDeviceObjects looks these names up by exact spelling, so a renamed input or uniform must
// change in both places; otherwise its location is -1 and the attribute is skipped.
const char *const kVertexShader = "#version 330\n"
                                  "uniform mat4 ProjMtx;\n"
                                  "in vec2 Position;\n"
                                  "in vec2 UV;\n"
                                  "in vec4 Color;\n"
                                  "out vec2 Frag_UV;\n"
                                  "out vec4 Frag_Color;\n"
                                  "void main()\n"
                                  "{\n"
                                  "\tFrag_UV = UV;\n"
                                  "\tFrag_Color = Color;\n"
                                  "\tgl_Position = ProjMtx * vec4(Position.xy,0,1);\n"
                                  "}\n";

// The vertex colour tints the texture sample. Filled shapes take the same path as text, since Dear
// ImGui points their uv at a white pixel in the font atlas.
const char *const kFragmentShader = "#version 330\n"
                                    "precision mediump float;uniform sampler2D Texture;\n"
                                    "in vec2 Frag_UV;\n"
                                    "in vec4 Frag_Color;\n"
                                    "out vec4 Out_Color;\n"
                                    "void main()\n"
                                    "{\n"
                                    "\tOut_Color = Frag_Color * texture( Texture, Frag_UV.st);\n"
                                    "}\n";

// Dear ImGui's vertex: position and uv as floats, colour as 4 normalised bytes.
constexpr GLsizei kVertexStride = sizeof(ImDrawVert);
// Two floats of position, two of uv and four colour bytes make 8 + 8 + 4 = 20, hence the offsets
// 0, 8 and 16 below.
static_assert(sizeof(ImDrawVert) == 20, "the vertex layout below assumes 20-byte vertices");
// The draw call names GL_UNSIGNED_SHORT, so with 32-bit indices GL would read each one as two.
static_assert(sizeof(ImDrawIdx) == 2, "indices are drawn as unsigned 16-bit");

// One vertex input as the shader must receive it. The same values set up the vertex array, check
// it and repair it, so the three cannot drift apart.
struct ExpectedAttrib
{
    // Used in the log line only; the shader's inputs are looked up by their own spelling.
    const char *name;
    GLint size;
    GLenum type;
    GLboolean normalized;
    // In bytes from the start of a vertex.
    std::uintptr_t offset;
};

constexpr ExpectedAttrib kPosition{"position", 2, GL_FLOAT, GL_FALSE, 0};
constexpr ExpectedAttrib kUv{"uv", 2, GL_FLOAT, GL_FALSE, 8};
// Normalised, so a byte of 255 reaches the shader as 1.0 and one of 51 as 0.2.
constexpr ExpectedAttrib kColor{"color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 16};

const char *yesNo(bool value)
{
    return value ? "yes" : "no";
}

// Takes a whole line so that it goes out in one piece, and flushes so that it is not held back if
// the program dies soon after.
void writeLine(const std::ostringstream &line)
{
    std::ostream &out = diagnosticStream();
    out << line.str();
    out.flush();
}

} // namespace

// Wall-clock milliseconds; newFrame takes the difference between two readings as the frame step.
// Wall time can jump back, which newFrame meets by using 1/30 s for a step of zero or less.
ImGuiRenderer::ImGuiRenderer() : clockMs([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

// When the wrapper's destructor started this, it has already called releaseWindow, so window is
// empty and the wrapper is not deleted twice.
ImGuiRenderer::~ImGuiRenderer()
{
    if (context)
        ImGui::DestroyContext(context);
    // Moved to a local first, so the member is already null while the wrapper is destroyed.
    // Detaching keeps the wrapper from deleting this renderer in turn; a null wrapper fails the
    // cast and is skipped.
    std::unique_ptr<WindowWrapper> wrapper = std::move(window);
    if (auto *owned = dynamic_cast<QWindowWrapper *>(wrapper.get()))
        owned->detachRenderer();
}

// Creates the shared renderer on first use; use isInstance to compare without creating it.
ImGuiRenderer *ImGuiRenderer::instance()
{
    if (!g_instance)
        g_instance = new ImGuiRenderer();
    return g_instance;
}

// Without the null check, a null pointer would match before the shared renderer exists.
bool ImGuiRenderer::isInstance(const ImGuiRenderer *renderer)
{
    return renderer && renderer == g_instance;
}

// Gives up ownership without deleting, for a wrapper that is already being destroyed. A wrapper
// that is not the current one changes nothing.
void ImGuiRenderer::releaseWindow(WindowWrapper *wrapper)
{
    if (window.get() == wrapper)
        (void)window.release();
}

// Copies the names, not the objects: once new objects are made for another GL context, an earlier
// copy no longer describes them.
ImGuiRenderer::DeviceObjects ImGuiRenderer::deviceObjects() const
{
    return DeviceObjects{shader, vao, vbo, elements, fontTexture};
}

bool ImGuiRenderer::createDeviceObjects()
{
    ImGui::SetCurrentContext(context);
    // The element buffer is not saved here: its binding belongs to the vertex array, so binding
    // the host's vertex array again brings it back.
    GLint lastTexture = 0, lastArrayBuffer = 0, lastVertexArray = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &lastArrayBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &lastVertexArray);

    shader = glCreateProgram();
    vertexShader = glCreateShader(GL_VERTEX_SHADER);
    fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    // Qt's wrapper takes the source array as non-const.
    const char *vertexSource = kVertexShader;
    const char *fragmentSource = kFragmentShader;
    glShaderSource(vertexShader, 1, &vertexSource, nullptr);
    glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);
    glAttachShader(shader, vertexShader);
    glAttachShader(shader, fragmentShader);
    glLinkProgram(shader);

    // Locations are settled by linking, so they can be asked for only now.
    attribLocationTex = glGetUniformLocation(shader, "Texture");
    attribLocationProjMtx = glGetUniformLocation(shader, "ProjMtx");
    attribLocationPosition = glGetAttribLocation(shader, "Position");
    attribLocationUV = glGetAttribLocation(shader, "UV");
    attribLocationColor = glGetAttribLocation(shader, "Color");

    glGenBuffers(1, &vbo);
    glGenBuffers(1, &elements);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // Must come before the glVertexAttribPointer calls below, each of which records the buffer
    // bound here at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // A generated name becomes a buffer only when first bound; unbound, the
    // first frame's check would call it invalid. It is this vertex array's.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    const std::pair<GLint, const ExpectedAttrib *> attribs[] = {
        {attribLocationPosition, &kPosition},
        {attribLocationUV, &kUv},
        {attribLocationColor, &kColor}};
    for (const auto &[location, expected] : attribs) {
        // A program that failed to link has no locations; setting -1 is an error.
        if (location < 0)
            continue;
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), expected->size, expected->type,
                              expected->normalized, kVertexStride,
                              reinterpret_cast<const void *>(expected->offset));
    }

    createFontsTexture();
    // Lets initialize notice that another GL context is current and drop these names, which leads
    // newFrame back here.
    objectsContext = QOpenGLContext::currentContext();

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(lastArrayBuffer));
    glBindVertexArray(static_cast<GLuint>(lastVertexArray));
    return true;
}

// Making the name is kept apart from filling it, because newFrame refills the same texture when a
// new binding brings a fresh Dear ImGui context.
bool ImGuiRenderer::createFontsTexture()
{
    ImGui::SetCurrentContext(context);
    glGenTextures(1, &fontTexture);
    uploadFontAtlas();
    return true;
}

// Needs this renderer's Dear ImGui context current and the texture name already generated.
void ImGuiRenderer::uploadFontAtlas()
{
    ImGuiIO &io = ImGui::GetIO();
    unsigned char *pixels = nullptr;
    int width = 0, height = 0;
    // Builds the atlas first if needed. The pixels stay the atlas's property, so they are not
    // freed here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    GLint lastTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps, so without this
    // line the texture would count as incomplete and text would not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Draw commands carry this id in TextureId, and renderDrawList casts it back to a GL name.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture)));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
}

void ImGuiRenderer::render()
{
    // Never bound: no context to draw from.
    if (!context)
        return;
    ImGui::SetCurrentContext(context);
    // Null until ImGui::Render has closed a frame, and again once the next frame starts; nothing
    // is drawn then.
    ImDrawData *drawData = ImGui::GetDrawData();
    // Runs on each call until a failure has been logged; initialize clears the flag for a new
    // binding.
    if (!resourceInvalidLogged) {
        const bool valid = glIsProgram(shader) && glIsVertexArray(vao) && glIsBuffer(vbo) &&
                           glIsBuffer(elements) && glIsTexture(fontTexture);
        if (!valid) {
            logBackendState("resource-invalid");
            resourceInvalidLogged = true;
        }
    }
    if (drawData)
        renderDrawList(drawData);
}

// Reads from whichever vertex array is bound, so setupRenderState must have bound ours first. A
// location of -1 returns the state as constructed, since GL would reject that index.
VertexAttribState ImGuiRenderer::queryAttrib(GLint location)
{
    VertexAttribState state;
    if (location < 0)
        return state;
    const auto index = static_cast<GLuint>(location);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &state.enabled);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &state.buffer);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &state.size);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &state.type);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &state.normalized);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &state.stride);
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &state.divisor);
    return state;
}

// Sets what the commands have in common, at the start of a draw and again at a reset marker.
// Texture and scissor rectangle are set per command instead.
void ImGuiRenderer::setupRenderState(int framebufferWidth, int framebufferHeight,
                                     float displayWidth, float displayHeight)
{
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    // The viewport is in framebuffer pixels but the projection takes display units: at scale 2, an
    // 800 x 600 window has a 1600 x 1200 viewport while its vertices still run to 800 and 600.
    glViewport(0, 0, framebufferWidth, framebufferHeight);

    // Each row here is a column to GL. The display maps to clip space with y turned over: for 800
    // x 600, x = 0 gives -1 and 800 gives 1, while y = 0 gives 1 and 600 gives -1.
    const float projection[4][4] = {
        {2.0f / displayWidth, 0.0f, 0.0f, 0.0f},
        {0.0f, 2.0f / -displayHeight, 0.0f, 0.0f},
        {0.0f, 0.0f, -1.0f, 0.0f},
        {-1.0f, 1.0f, 0.0f, 1.0f},
    };
    glUseProgram(shader);
    // Unit 0 is the one renderDrawList makes active. Uniforms go to the program in use, so
    // glUseProgram has to come first.
    glUniform1i(attribLocationTex, 0);
    glUniformMatrix4fv(attribLocationProjMtx, 1, GL_FALSE, &projection[0][0]);
    glBindVertexArray(vao);
}

void ImGuiRenderer::renderDrawList(ImDrawData *drawData)
{
    ImGui::SetCurrentContext(context);
    const int fbWidth = static_cast<int>(drawData->DisplaySize.x * drawData->FramebufferScale.x);
    const int fbHeight = static_cast<int>(drawData->DisplaySize.y * drawData->FramebufferScale.y);
    // A window without area has nothing to show, and its size would be a divisor in the
    // projection.
    if (fbWidth == 0 || fbHeight == 0)
        return;
    // Turns the clip rectangles, in place, from display units into the framebuffer pixels
    // glScissor takes: at scale 2, (10, 20, 110, 70) becomes (20, 40, 220, 140).
    drawData->ScaleClipRects(drawData->FramebufferScale);

    GLint lastActiveTexture = 0;
    // Texture bindings are kept per unit, so the host's active unit is noted before the switch and
    // unit 0's binding after it.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &lastActiveTexture);
    glActiveTexture(GL_TEXTURE0);
    GLint lastProgram = 0, lastTexture = 0, lastArrayBuffer = 0, lastElementArrayBuffer = 0,
          lastVertexArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &lastProgram);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &lastArrayBuffer);
    // Read while the host's vertex array is still bound, because this binding is part of it.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &lastElementArrayBuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &lastVertexArray);
    GLint lastBlendSrcRgb = 0, lastBlendDstRgb = 0, lastBlendSrcAlpha = 0, lastBlendDstAlpha = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &lastBlendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &lastBlendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &lastBlendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &lastBlendDstAlpha);
    GLint lastBlendEquationRgb = 0, lastBlendEquationAlpha = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &lastBlendEquationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &lastBlendEquationAlpha);
    GLint lastViewport[4] = {0, 0, 0, 0};
    GLint lastScissorBox[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, lastViewport);
    glGetIntegerv(GL_SCISSOR_BOX, lastScissorBox);
    const GLboolean lastBlend = glIsEnabled(GL_BLEND);
    const GLboolean lastCullFace = glIsEnabled(GL_CULL_FACE);
    const GLboolean lastDepthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean lastScissorTest = glIsEnabled(GL_SCISSOR_TEST);

    const float displayWidth = drawData->DisplaySize.x;
    const float displayHeight = drawData->DisplaySize.y;
    setupRenderState(fbWidth, fbHeight, displayWidth, displayHeight);

    const GLint locations[3] = {attribLocationPosition, attribLocationUV, attribLocationColor};
    const ExpectedAttrib *expected[3] = {&kPosition, &kUv, &kColor};
    VertexAttribState states[3];
    bool layoutCorrect = true;
    // Looks at the layout before the repair further down, so that the log shows what was found
    // rather than what was set.
    for (int i = 0; i < 3; ++i) {
        states[i] = queryAttrib(locations[i]);
        const VertexAttribState &s = states[i];
        layoutCorrect = layoutCorrect && locations[i] >= 0 && s.enabled == 1 &&
                        s.buffer == static_cast<GLint>(vbo) && s.size == expected[i]->size &&
                        s.type == static_cast<GLint>(expected[i]->type) &&
                        s.normalized == expected[i]->normalized && s.stride == kVertexStride &&
                        s.divisor == 0;
    }
    if (!layoutCorrect && !layoutRepairLogged) {
        std::ostringstream line;
        line << "[ImGuiDiagnostic][vao-layout-repaired] vao=" << vao;
        for (int i = 0; i < 3; ++i) {
            const VertexAttribState &s = states[i];
            line << ' ' << expected[i]->name << "={attribute=" << locations[i]
                 << ",buffer=" << s.buffer << ",enabled=" << s.enabled << ",size=" << s.size
                 << ",type=" << s.type << ",normalized=" << s.normalized << ",stride=" << s.stride
                 << ",divisor=" << s.divisor << '}';
        }
        line << '\n';
        writeLine(line);
        layoutRepairLogged = true;
    }
    // Other code may have changed our vertex array; set it back every frame.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    for (int i = 0; i < 3; ++i) {
        if (locations[i] < 0)
            continue;
        const auto index = static_cast<GLuint>(locations[i]);
        glEnableVertexAttribArray(index);
        // With any other divisor the attribute would advance per instance instead of per vertex.
        glVertexAttribDivisor(index, 0);
        glVertexAttribPointer(index, expected[i]->size, expected[i]->type, expected[i]->normalized,
                              kVertexStride, reinterpret_cast<const void *>(expected[i]->offset));
    }

    // Each list brings its own vertices and indices, so both buffers are refilled and the index
    // offset starts again at 0.
    for (int n = 0; n < drawData->CmdListsCount; ++n) {
        const ImDrawList *list = drawData->CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * kVertexStride,
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        // Counted in bytes: after commands of 6 and 12 indices it stands at 12 and then 36.
        std::uintptr_t offset = 0;
        for (const ImDrawCmd &cmd : list->CmdBuffer) {
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                // A marker, not a function: calling it would jump to address -1.
                setupRenderState(fbWidth, fbHeight, displayWidth, displayHeight);
            } else if (cmd.UserCallback) {
                // A callback may bind other GL objects, which is why a drawing command binds the
                // vertex array and both buffers again.
                cmd.UserCallback(list, &cmd);
            } else {
                glBindTexture(GL_TEXTURE_2D,
                              static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
                const ImVec4 &clip = cmd.ClipRect;
                // Dear ImGui measures y from the top, GL from the bottom. With a height of 1200,
                // the rectangle (20, 40, 220, 140) becomes x 20, y 1200 - 140 = 1060, width 200
                // and height 100.
                glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(fbHeight - clip.w),
                          static_cast<GLsizei>(clip.z - clip.x),
                          static_cast<GLsizei>(clip.w - clip.y));
                glBindVertexArray(vao);
                glBindBuffer(GL_ARRAY_BUFFER, vbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void *>(offset));
            }
            offset += cmd.ElemCount * sizeof(ImDrawIdx);
        }
    }

    glUseProgram(static_cast<GLuint>(lastProgram));
    // Goes back while unit 0 is still active, as it was when the binding was read; only then is
    // the host's unit selected.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
    glActiveTexture(static_cast<GLenum>(lastActiveTexture));
    glBindVertexArray(static_cast<GLuint>(lastVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(lastArrayBuffer));
    // Has to follow the vertex array above; bound earlier, it would be written into ours instead
    // of the host's.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(lastElementArrayBuffer));
    glBlendEquationSeparate(static_cast<GLenum>(lastBlendEquationRgb),
                            static_cast<GLenum>(lastBlendEquationAlpha));
    glBlendFuncSeparate(static_cast<GLenum>(lastBlendSrcRgb), static_cast<GLenum>(lastBlendDstRgb),
                        static_cast<GLenum>(lastBlendSrcAlpha),
                        static_cast<GLenum>(lastBlendDstAlpha));
    const auto restore = [this](GLenum capability, GLboolean enabled) {
        if (enabled)
            glEnable(capability);
        else
            glDisable(capability);
    };
    restore(GL_BLEND, lastBlend);
    restore(GL_CULL_FACE, lastCullFace);
    restore(GL_DEPTH_TEST, lastDepthTest);
    restore(GL_SCISSOR_TEST, lastScissorTest);
    glViewport(lastViewport[0], lastViewport[1], lastViewport[2], lastViewport[3]);
    glScissor(lastScissorBox[0], lastScissorBox[1], lastScissorBox[2], lastScissorBox[3]);
}

// Writes one line whatever the state. The texture binding and active unit it changes on the way
// are put back.
void ImGuiRenderer::logBackendState(const char *stage)
{
    const char *name = stage ? stage : "unknown";
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    std::ostringstream line;
    line << "[ImGuiDiagnostic][backend-state] stage=" << name;
    // Without a usable GL context the queries below have nothing to ask, so the line only records
    // which pointer was missing.
    if (!gl || !gl->isValid() || !context) {
        line << " skipped=yes context=" << static_cast<const void *>(gl)
             << " imguiContext=" << static_cast<const void *>(context) << '\n';
        writeLine(line);
        return;
    }
    GLint drawFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint lastActiveTexture = 0, lastTexture = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &lastActiveTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    const bool fontValid = glIsTexture(fontTexture);
    GLint fontWidth = 0, fontHeight = 0, fontFormat = 0;
    // Binding a name that is no longer a texture could raise an error or create one; the size and
    // format then stay 0 in the line.
    if (fontValid) {
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &fontWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &fontHeight);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &fontFormat);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
    glActiveTexture(static_cast<GLenum>(lastActiveTexture));

    line << " context=" << static_cast<const void *>(gl) << " shader=" << shader
         << " shaderValid=" << yesNo(glIsProgram(shader)) << " vao=" << vao
         << " vaoValid=" << yesNo(glIsVertexArray(vao)) << " vbo=" << vbo
         << " vboValid=" << yesNo(glIsBuffer(vbo)) << " elements=" << elements
         << " elementsValid=" << yesNo(glIsBuffer(elements)) << " fontTexture=" << fontTexture
         << " fontTextureValid=" << yesNo(fontValid) << " fontStorage=" << fontWidth << 'x'
         << fontHeight << " fontInternalFormat=" << fontFormat
         << " drawFramebuffer=" << drawFramebuffer << " viewport=[" << viewport[0] << ','
         << viewport[1] << ',' << viewport[2] << ',' << viewport[3] << "]\n";
    writeLine(line);
}

} // namespace QtImGui
