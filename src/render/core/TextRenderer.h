#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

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

// The process-wide home of the world labels of the 3D view. Its users clear
// the list and append to it; the font and the drawing of the labels are not
// built yet, so nothing here needs a GL context. GUI thread.
class TextRenderer
{
public:
    // Created on the first call and kept for the process.
    static TextRenderer &instance();

    std::vector<TextLabel> labels;

private:
    TextRenderer() = default;
};
