#pragma once

#include "DxfReader.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace dxfwrap {

// The FreeType face TEXT is outlined with, opened once per drawing.
struct DxfReader::TextFont
{
    TextFont() = default;
    TextFont(const TextFont &) = delete;
    TextFont &operator=(const TextFont &) = delete;
    ~TextFont()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string path;
    // The face is set to the outline size once.
    bool sized = false;
    bool bothWindings = false;
    bool windingsKnown = false;
};

} // namespace dxfwrap
