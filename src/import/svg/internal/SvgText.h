#pragma once

#include "../SvgReader.h"

#include <libxml/tree.h>

#include <QStringList>

#include <glm/vec2.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The namespace of SVG elements.
constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";

// Calls visit for root and every node below it, in document order; visit may
// change a node but not the tree's shape. Without recursion: a document may
// nest deeper than the stack goes.
template <class Visit> void forEachSvgNode(xmlNode *root, Visit visit)
{
    for (xmlNode *node = root; node;) {
        visit(node);
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && node != root && !node->next)
            node = node->parent;
        if (!node || node == root)
            break;
        node = node->next;
    }
}

// The value of an attribute without a namespace, or none.
std::optional<std::string> svgAttribute(const xmlNode *node, const char *name);

// One glyph contour in the text element's user units, y down: the start
// point, then three points per cubic segment, as SvgPath holds them.
struct SvgTextOutline
{
    std::vector<glm::dvec2> points;
    bool closed = true;
};

// The font families installed, read once per drawing.
struct SvgTextFonts
{
    QStringList installed;
    bool loaded = false;
};

// Glyphs a drawing may still outline, and its fonts; shared by its text
// elements.
struct SvgTextBudget
{
    std::size_t glyphsLeft = kMaxSvgTextGlyphs;
    SvgTextFonts fonts;
};

// Gives every text element under root an id naming its index in the list
// returned, in document order. The ids they had are not read elsewhere.
std::vector<xmlNode *> stampSvgTextElements(xmlNode *root);
// The index an id given by stampSvgTextElements names, or -1.
long svgTextIndexOf(const std::string &id, std::size_t count);

// The outlines of one text element's glyphs, its tspans included: fonts
// from font-family (the first installed family, else a stand-in that is
// named in omissions), font-size, font-weight, font-style and text-anchor,
// inherited from the element's ancestors; characters placed by x, y, dx and
// dy. What cannot be drawn (textPath, tref, rotate, characters past the
// caps) is counted in omissions. Needs a GUI application for its fonts:
// without one the text is counted and not drawn. Any thread.
std::vector<SvgTextOutline> outlineSvgText(xmlNode *text, SvgTextBudget &budget,
                                           SvgOmissions &omissions);
