#include "TextRenderer.h"

TextRenderer &TextRenderer::instance()
{
    static TextRenderer renderer;
    return renderer;
}
