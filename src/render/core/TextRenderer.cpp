/*
 * Draws strings as textured quads, one per character, either in window pixels or standing in world
 * space. Loading turns the font into one small texture per character code and notes the GL context
 * it ran in; both drawing calls compare that context with the current one and do nothing when they
 * differ. While drawing, the six vertices of a glyph overwrite a small buffer just before its draw
 * call, then the pen moves on by the glyph's advance. Window text also depends on the projection
 * last stored for the viewport size.
 */
#include "internal/TextRenderer.h"

#include "Camera.h"
#include "internal/DataPaths.h"
#include "ShaderProgram.h"

#include "internal/Gl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>

using fenrik::render::internal::currentGlContext;

namespace {

// Packs a whole corner in one attribute: xy is the window position, zw the texture coordinate,
// matching the four floats per vertex written by renderText.
const char *kScreenTextVertex = R"(#version 330 core
layout(location = 0) in vec4 vertex;
uniform mat4 projection;
out vec2 TexCoords;
void main()
{
    gl_Position = projection * vec4(vertex.xy, 0.0, 1.0);
    TexCoords = vertex.zw;
}
)";

const char *kWorldTextVertex = R"(#version 330 core
layout(location = 0) in vec3 vertex;
layout(location = 1) in vec2 uv;
uniform mat4 view;
uniform mat4 projection;
out vec2 TexCoords;
void main()
{
    gl_Position = projection * (view * vec4(vertex, 1.0));
    TexCoords = uv;
}
)";

// Shared by both programs. The glyph's single red channel is its coverage and becomes the alpha,
// so blending has to be on; without it the whole quad would show in textColor.
const char *kTextFragment = R"(#version 330 core
in vec2 TexCoords;
uniform sampler2D text;
uniform vec3 textColor;
out vec4 color;
void main()
{
    color = vec4(textColor, 1.0) * vec4(1.0, 1.0, 1.0, texture(text, TexCoords).r);
}
)";

// World units per font pixel, given unit-length right and up vectors: the 48-pixel font size spans
// 48 * 0.2 = 9.6 units.
constexpr float kWorldScale = 0.2f;

// Makes and binds a vertex array with a buffer for the six vertices of one
// glyph, floatsPerVertex each, rewritten per glyph; attribute 0 is enabled.
void bindGlyphQuadArray(GLuint &vertexArray, GLuint &buffer, int floatsPerVertex)
{
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Room for exactly one glyph: 6 * 4 * 4 = 96 bytes for window text and 6 * 5 * 4 = 120 for
    // world text, the sizes of the v arrays that overwrite it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(6 * floatsPerVertex * sizeof(float)),
                 nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
}

} // namespace

TextRenderer &TextRenderer::instance()
{
    static TextRenderer renderer;
    return renderer;
}

// Defined here because the header only forward-declares ShaderProgram, and the unique_ptr members
// need the complete type to delete it.
TextRenderer::~TextRenderer() = default;

bool TextRenderer::fontLoaded() const
{
    // A font loaded in another context counts as not loaded, since its texture and array names
    // mean nothing in this one; calling loadFont again then rebuilds everything.
    return screenProgram && fontContext != 0 && fontContext == currentGlContext();
}

bool TextRenderer::loadFont()
{
    if (!fenrik::render::internal::glReady())
        return false;
    if (fontLoaded())
        return true;
    // Textures of an earlier context went with it.
    glyphs.clear();
    screenProgram.reset();
    worldProgram.reset();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) {
        std::puts("ERROR::FREETYPE: Could not init FreeType Library");
        return false;
    }
    // The installation's font, never one relative to the working folder.
    const std::string path = predefinedDataPath("fonts/DejaVuSans.ttf");
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face)) {
        std::puts("ERROR::FREETYPE: Failed to load font");
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, 48);
    // A trial glyph: if even this one fails the whole load fails, while a failure in the loop
    // below only skips that code.
    if (FT_Load_Char(face, 'X', FT_LOAD_RENDER)) {
        std::puts("ERROR::FREETYTPE: Failed to load Glyph");
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }
    // Glyph rows are one byte per pixel and can have any width. With GL's default alignment of 4,
    // a row of 27 bytes would be read as 28 and the glyph would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int code = 0; code < 128; ++code) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER)) {
            std::puts("ERROR::FREETYTPE: Failed to load Glyph");
            continue;
        }
        // The face has one glyph slot that the next FT_Load_Char overwrites, so the bitmap and the
        // metrics must be taken within this pass.
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(bitmap.width),
                     static_cast<GLsizei>(bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE,
                     bitmap.buffer);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Glyphs without ink, such as the space, are stored too, because their advance still moves
        // the pen.
        glyphs.emplace(static_cast<char>(code),
                       Character{texture,
                                 glm::ivec2(static_cast<int>(bitmap.width),
                                            static_cast<int>(bitmap.rows)),
                                 glm::ivec2(face->glyph->bitmap_left, face->glyph->bitmap_top),
                                 static_cast<unsigned int>(face->glyph->advance.x)});
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Glyphs are copied out; nothing reads the face again.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    screenProgram.reset(ShaderProgram::create(kScreenTextVertex, kTextFragment));
    worldProgram.reset(ShaderProgram::create(kWorldTextVertex, kTextFragment));
    // The helper leaves its array and buffer bound, and glVertexAttribPointer records the bound
    // buffer in the bound array. The attribute calls must therefore follow their own helper call,
    // before the next one rebinds.
    bindGlyphQuadArray(screenVertexArray, screenVertexBuffer, 4);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    bindGlyphQuadArray(worldVertexArray, worldVertexBuffer, 5);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(1);
    // World vertices are five floats, 20 bytes: the position takes bytes 0 to 11, so the texture
    // coordinate starts at 12.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void *>(12));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    // Set last, so that fontLoaded turns true only once textures, programs and arrays exist.
    fontContext = currentGlContext();
    return true;
}

// Maps one unit to one pixel with the origin at the bottom left and y upwards. Needed before the
// first renderText and after each size change; until then the projection is the identity.
void TextRenderer::setViewport(int width, int height)
{
    screenProjection = glm::ortho(0.0f, static_cast<float>(width), 0.0f,
                                  static_cast<float>(height), -1.0f, 1.0f);
}

void TextRenderer::renderText(const std::string &text, float x, float y, float scale,
                              const glm::vec3 &color)
{
    if (!fontLoaded())
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    screenProgram->use();
    screenProgram->setVec3("textColor", color);
    screenProgram->setMat4("projection", screenProjection);
    // The sampler is not set here and so keeps GLSL's initial value 0, which is why the glyph
    // textures must go on unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(screenVertexArray);
    for (char c : text) {
        // A character with no stored glyph gets an empty entry from operator[]: zero size and zero
        // advance, so it shows nothing and leaves the pen where it is.
        const Character &g = glyphs[c];
        const float x0 = x + static_cast<float>(g.bearing.x) * scale;
        // y is the baseline, and the part of the bitmap below it hangs under. With a height of 45,
        // a top bearing of 35 and scale 1, y = 100 gives a bottom edge of 90 and a top edge of
        // 135.
        const float y0 = y - static_cast<float>(g.size.y - g.bearing.y) * scale;
        const float w = static_cast<float>(g.size.x) * scale;
        const float h = static_cast<float>(g.size.y) * scale;
        // FreeType's top row was uploaded first, so texture coordinate 0 is the top of the glyph
        // and goes with the upper corners.
        const float v[6][4] = {{x0, y0 + h, 0, 0},     {x0, y0, 0, 1},     {x0 + w, y0, 1, 1},
                               {x0, y0 + h, 0, 0},     {x0 + w, y0, 1, 1}, {x0 + w, y0 + h, 1, 0}};
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glBindBuffer(GL_ARRAY_BUFFER, screenVertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // The advance is in 1/64 pixel; the shift drops the fraction, so 1000 moves the pen 15
        // pixels before scaling.
        x += static_cast<float>(g.advance >> 6) * scale;
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

// Expects renderText3D to have set the program, texture unit and vertex array. The layout is that
// of renderText, but steps run along right and up instead of x and y, and the caller's position
// itself serves as the pen.
void TextRenderer::drawWorld(const std::string &text, glm::vec3 &position,
                             const glm::vec3 &right, const glm::vec3 &up)
{
    for (char c : text) {
        const Character &g = glyphs[c];
        const float s = kWorldScale;
        const glm::vec3 bl = position + right * (static_cast<float>(g.bearing.x) * s) -
                             up * (static_cast<float>(g.size.y - g.bearing.y) * s);
        const glm::vec3 tl = bl + up * (static_cast<float>(g.size.y) * s);
        const glm::vec3 tr = tl + right * (static_cast<float>(g.size.x) * s);
        const glm::vec3 br = bl + right * (static_cast<float>(g.size.x) * s);
        const float v[6][5] = {{bl.x, bl.y, bl.z, 0, 1}, {tl.x, tl.y, tl.z, 0, 0},
                               {tr.x, tr.y, tr.z, 1, 0}, {bl.x, bl.y, bl.z, 0, 1},
                               {tr.x, tr.y, tr.z, 1, 0}, {br.x, br.y, br.z, 1, 1}};
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glBindBuffer(GL_ARRAY_BUFFER, worldVertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        position += right * (static_cast<float>(g.advance >> 6) * s);
    }
}

void TextRenderer::renderText3D(Camera *camera, const std::string &text, glm::vec3 &position,
                                const glm::vec3 &right, const glm::vec3 &up,
                                const glm::vec3 &color)
{
    // On this early return position stays unchanged.
    if (!fontLoaded() || !camera)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    worldProgram->use();
    worldProgram->setVec3("textColor", color);
    worldProgram->setMat4("view", glm::lookAtRH(camera->eye, camera->target, camera->up));
    worldProgram->setMat4("projection", camera->projectionMatrix());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(worldVertexArray);
    drawWorld(text, position, right, up);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}
