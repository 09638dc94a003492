#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Camera;
class ShaderProgram;

// One world-space label. Alignments: horizontal 0 ends the text at the
// position, 1 centres it, anything else starts it there; vertical 0 puts the
// text below the position (along -up), 1 centres it, anything else puts its
// baseline there.
struct TextLabel
{
    glm::vec3 position{0.0f};
    std::string text;
    glm::vec3 color{1.0f};
    int horizontalAlign = 0;
    int verticalAlign = 0;
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 0.0f, 1.0f};
};

// One rasterised glyph: its texture (one 8-bit channel), bitmap size and
// bearing in pixels, and pen advance in 1/64 pixel.
struct Character
{
    unsigned int texture = 0;
    glm::ivec2 size{0};
    glm::ivec2 bearing{0};
    unsigned int advance = 0;
};

// The process-wide text of the 3D view: the world labels its users fill, and
// glyph textures of the installed font for window and world text. The label
// list needs no GL context; loadFont and the drawing do (GUI thread).
class TextRenderer
{
public:
    // Created on the first call and kept for the process.
    static TextRenderer &instance();
    ~TextRenderer();

    // Rasterises codes 0-127 of the font below the installation's data folder
    // ("predefines/fonts/DejaVuSans.ttf") at 48 pixels into textures of the
    // current context, and builds the programs. False, with a message, when
    // the font cannot be read; the drawing then does nothing.
    bool loadFont();
    bool fontLoaded() const;
    void setViewport(int width, int height);
    void renderText(const std::string &text, float x, float y, float scale,
                    const glm::vec3 &color);
    // Leaves position at the pen position after the last glyph.
    void renderText3D(Camera *camera, const std::string &text, glm::vec3 &position,
                      const glm::vec3 &right, const glm::vec3 &up, const glm::vec3 &color);

    std::map<char, Character> glyphs;
    glm::mat4 screenProjection{1.0f};
    std::unique_ptr<ShaderProgram> screenProgram;
    std::unique_ptr<ShaderProgram> worldProgram;
    unsigned int screenVertexArray = 0, screenVertexBuffer = 0;
    unsigned int worldVertexArray = 0, worldVertexBuffer = 0;
    std::vector<TextLabel> labels;

private:
    TextRenderer() = default;
    void drawWorld(const std::string &text, glm::vec3 &position, const glm::vec3 &right,
                   const glm::vec3 &up);

    std::uint64_t fontContext = 0;
};
