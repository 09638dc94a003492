/*
 * Turns the text elements of a parsed SVG tree into cubic outlines of installed fonts.
 * stampSvgTextElements gives each text node an id that encodes its position in the returned list,
 * and svgTextIndexOf turns such an id back into that position. outlineSvgText does the drawing: it
 * resolves inherited style, flattens the tspan tree into characters, collapses blanks, assigns
 * positions, then lays the characters out as runs grouped into anchored chunks. The glyph budget
 * and the list of installed fonts live in the caller's SvgTextBudget and carry over from one text
 * to the next, while skipped or substituted content is recorded in SvgOmissions.
 */
#include "internal/SvgText.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Shared by stampSvgTextElements, which writes it, and svgTextIndexOf, which matches it; the
// number after it is an index into the stamped list.
constexpr const char *kTextIdPrefix = "fenrik-text-";
// Glyphs are outlined unhinted at this size and scaled: their shape does
// not depend on it.
constexpr int kOutlinePixels = 1000;
// Font sizes outside this range draw nothing sensible in a drawing.
constexpr double kMinFontSize = 1e-6;
constexpr double kMaxFontSize = 1e6;
// tspans nested deeper are not read.
constexpr int kMaxTextDepth = 32;
// Characters read from the document per text element before spaces are
// collapsed: bounds the memory a text of blanks can take.
constexpr std::size_t kMaxRawCharacters = 4 * kMaxSvgTextCharacters;
// Lengths of one positioning list that are read.
constexpr std::size_t kMaxListValues = kMaxSvgTextCharacters;

// Which point of a chunk sits at its start position: its left end, its centre or its right end.
enum class Anchor
{
    Start,
    Middle,
    End
};

// Style in force for one span. The defaults are what the outermost element starts from; a tspan
// starts from a copy of its parent's style, so a property that is not set is inherited.
struct TextStyle
{
    // The whole font-family value, possibly a comma-separated list with quotes; fontOf takes it
    // apart.
    std::string family = "sans-serif";
    // User units.
    double size = 16.0;
    bool bold = false;
    bool italic = false;
    Anchor anchor = Anchor::Start;
    // Set once from the text element, after its style is resolved; outlineSvgText applies it to
    // the whole text, tspans included.
    bool preserveSpaces = false;
};

// The positioning attributes of one element, one value per kept character. A list shorter than the
// text leaves the remaining characters unplaced.
struct PositionLists
{
    std::vector<double> x, y, dx, dy;
    bool any() const { return !x.empty() || !y.empty() || !dx.empty() || !dy.empty(); }
};

// One addressable character: a code point with its span's style.
struct TextChar
{
    QString text;
    // Index into TextCollector::spans.
    std::size_t span = 0;
    // Unset means the character follows the pen; a set value, even 0, starts a new chunk at that
    // character.
    std::optional<double> x, y;
    double dx = 0.0, dy = 0.0;
};

// An element of the text tree (the text itself or a tspan) and the raw
// characters it covers.
struct TextElement
{
    PositionLists lists;
    // Half-open range [first, end) into TextCollector::chars. It includes the characters of nested
    // tspans, so a parent's lists count across its children.
    std::size_t first = 0;
    std::size_t end = 0;
};

bool nameIs(const xmlNode *node, const char *name)
{
    // The type test must come first: libxml2 names its character data nodes "text" too, so a name
    // comparison alone would take them for text elements. Elements without a namespace are
    // accepted, for drawings that declare none.
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0 &&
           (!node->ns ||
            std::strcmp(reinterpret_cast<const char *>(node->ns->href), kSvgNamespace) == 0);
}

std::string trim(const std::string &s)
{
    const std::size_t a = s.find_first_not_of(" \t\r\n\f");
    // Blank input gives an empty string; past this point a non-blank character exists, so the
    // search from the end finds one as well.
    if (a == std::string::npos)
        return {};
    const std::size_t b = s.find_last_not_of(" \t\r\n\f");
    return s.substr(a, b - a + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A length with an optional unit, in user units; em and % of fontSize.
std::optional<double> parseLength(const std::string &text, double fontSize)
{
    const std::string t = trim(text);
    if (t.empty())
        return std::nullopt;
    char *end = nullptr;
    // strtod stops where the number ends and the rest is the unit. "2em" yields 2 and "em",
    // because an e without digits after it is no exponent; with fontSize 16 the result is 32.
    const double v = std::strtod(t.c_str(), &end);
    // Refuses text without a leading number, and the "inf" and "nan" spellings that strtod
    // accepts.
    if (end == t.c_str() || !std::isfinite(v))
        return std::nullopt;
    const std::string unit = lower(trim(std::string(end)));
    double scale = 1.0;
    // At 72 pixels per inch a point and a pixel are the same length, so neither is scaled. The
    // physical units below follow from the same constant: 25.4mm gives 72.
    if (unit.empty() || unit == "px" || unit == "pt")
        scale = 1.0;
    else if (unit == "pc")
        scale = 12.0;
    else if (unit == "in")
        scale = kSvgPixelsPerInch;
    else if (unit == "mm")
        scale = kSvgPixelsPerInch / 25.4;
    else if (unit == "cm")
        scale = kSvgPixelsPerInch / 2.54;
    else if (unit == "em")
        scale = fontSize;
    else if (unit == "ex")
        scale = fontSize / 2.0;
    else if (unit == "%")
        scale = fontSize / 100.0;
    else
        return std::nullopt;
    const double length = v * scale;
    // Checked again because the unit factor can overflow a finite number, as with 1e308in.
    return std::isfinite(length) ? std::optional<double>(length) : std::nullopt;
}

std::vector<double> parseList(const std::string &text, double fontSize)
{
    std::vector<double> values;
    std::string token;
    // Ends the current token. Empty tokens are skipped, so the comma and the blank in "10, 20"
    // together separate two values without adding a third. Values past kMaxListValues are dropped.
    const auto flush = [&] {
        if (!token.empty() && values.size() < kMaxListValues) {
            if (const std::optional<double> v = parseLength(token, fontSize))
                values.push_back(*v);
        }
        token.clear();
    };
    for (const char c : text) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c)))
            flush();
        else
            token.push_back(c);
    }
    // The last value has no separator after it.
    flush();
    return values;
}

// Resolves a font-size against the parent's size. With a parent of 20, "larger" gives 24 and
// "150%" gives 30; an unreadable value gives nothing, and the caller then keeps the size it has.
std::optional<double> fontSizeOf(const std::string &value, double parent)
{
    static const std::map<std::string, double> kKeywords = {
        {"xx-small", 9.0}, {"x-small", 10.0}, {"small", 13.0},   {"medium", 16.0},
        {"large", 18.0},   {"x-large", 24.0}, {"xx-large", 32.0}};
    const std::string v = lower(trim(value));
    if (const auto it = kKeywords.find(v); it != kKeywords.end())
        return it->second;
    if (v == "larger")
        return parent * 1.2;
    if (v == "smaller")
        return parent / 1.2;
    return parseLength(v, parent);
}

void setProperty(TextStyle &style, const std::string &name, const std::string &rawValue)
{
    const std::string value = trim(rawValue);
    // Leaving the style untouched is what inherits: it already holds the value that came down from
    // the parent.
    if (value.empty() || value == "inherit")
        return;
    if (name == "font-family") {
        style.family = value;
    } else if (name == "font-size") {
        if (const std::optional<double> size = fontSizeOf(value, style.size))
            style.size = *size;
    } else if (name == "font-weight") {
        const std::string v = lower(value);
        if (v == "bold" || v == "bolder")
            style.bold = true;
        else if (v == "normal" || v == "lighter")
            style.bold = false;
        else if (const std::optional<double> w = parseLength(v, 0.0))
            style.bold = *w >= 600.0;
    } else if (name == "font-style") {
        const std::string v = lower(value);
        style.italic = v == "italic" || v == "oblique";
    } else if (name == "text-anchor") {
        const std::string v = lower(value);
        // Unknown values fall back to Start.
        style.anchor = v == "middle" ? Anchor::Middle : v == "end" ? Anchor::End : Anchor::Start;
    }
}

// Presentation attributes, then the style attribute's declarations, which
// win over them.
void applyStyle(const xmlNode *node, TextStyle &style)
{
    for (const char *name :
         {"font-family", "font-size", "font-weight", "font-style", "text-anchor"}) {
        if (const std::optional<std::string> value = svgAttribute(node, name))
            setProperty(style, name, *value);
    }
    if (const std::optional<std::string> css = svgAttribute(node, "style")) {
        std::size_t from = 0;
        while (from < css->size()) {
            std::size_t stop = css->find(';', from);
            if (stop == std::string::npos)
                stop = css->size();
            const std::string declaration = css->substr(from, stop - from);
            const std::size_t colon = declaration.find(':');
            // A declaration without a colon is skipped; the ones after it are still read.
            if (colon != std::string::npos)
                setProperty(style, lower(trim(declaration.substr(0, colon))),
                            declaration.substr(colon + 1));
            from = stop + 1;
        }
    }
}

PositionLists listsOf(const xmlNode *node, double fontSize)
{
    PositionLists lists;
    if (const auto v = svgAttribute(node, "x"))
        lists.x = parseList(*v, fontSize);
    if (const auto v = svgAttribute(node, "y"))
        lists.y = parseList(*v, fontSize);
    if (const auto v = svgAttribute(node, "dx"))
        lists.dx = parseList(*v, fontSize);
    if (const auto v = svgAttribute(node, "dy"))
        lists.dy = parseList(*v, fontSize);
    return lists;
}

// Reads a text element's tree into characters, spans and elements.
class TextCollector
{
public:
    explicit TextCollector(SvgOmissions &notes) : omissions(notes) {}

    // Walks the tree depth first, so characters land in reading order and an element is stored
    // before its descendants. outlineSvgText relies on that order when it lets deeper lists win.
    // Each call adds one span and one element.
    void collect(const xmlNode *element, const TextStyle &style, int depth)
    {
        const std::size_t index = elements.size();
        // The end is a placeholder until the children are read. The entry is reached by index
        // later, because nested calls grow the vector and may move its storage.
        elements.push_back(TextElement{listsOf(element, style.size), chars.size(), 0});
        if (svgAttribute(element, "rotate"))
            rotated = true;
        spans.push_back(style);
        // Kept in a local so that text following a nested tspan goes back to this element's style.
        const std::size_t span = spans.size() - 1;
        for (const xmlNode *child = element->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                addText(child->content, span);
            } else if (nameIs(child, "tspan") || nameIs(child, "a")) {
                // The text element is depth 0, so tspans down to depth 32 are read; this bounds
                // the recursion on deeply nested input.
                if (depth >= kMaxTextDepth)
                    continue;
                TextStyle inner = style;
                applyStyle(child, inner);
                collect(child, inner, depth + 1);
            } else if (nameIs(child, "textPath") || nameIs(child, "tref") ||
                       nameIs(child, "altGlyph")) {
                // Counted for the caller, but their content is not drawn.
                ++omissions.elements[reinterpret_cast<const char *>(child->name)];
            }
        }
        // Nested calls have appended their characters by now, so the range covers them.
        elements[index].end = chars.size();
    }

    std::vector<TextChar> chars;
    std::vector<TextStyle> spans;
    std::vector<TextElement> elements;
    // Raw characters dropped past kMaxRawCharacters, blanks included.
    std::size_t cut = 0;
    bool rotated = false;

private:
    void addText(const xmlChar *content, std::size_t span)
    {
        if (!content)
            return;
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
        for (int i = 0; i < text.size(); ++i) {
            // QString holds UTF-16, so a code point above U+FFFF takes two units. Both stay in one
            // TextChar: a split pair would take two list positions and could end up in different
            // runs. An unpaired surrogate counts as one character.
            const int units = text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                                      text.at(i + 1).isLowSurrogate()
                                  ? 2
                                  : 1;
            if (chars.size() >= kMaxRawCharacters)
                ++cut;
            else
                chars.push_back(TextChar{text.mid(i, units), span, {}, {}, 0.0, 0.0});
            i += units - 1;
        }
    }

    // Held by reference, so it must outlive the collector.
    SvgOmissions &omissions;
};

bool isSpace(const QString &c)
{
    return c.size() == 1 && (c.at(0) == QLatin1Char(' ') || c.at(0) == QLatin1Char('\t') ||
                             c.at(0) == QLatin1Char('\n') || c.at(0) == QLatin1Char('\r'));
}

// Spaces as browsers lay out text: blanks become spaces, runs of them one,
// none at either end; with xml:space="preserve" blanks only become spaces.
// keep[i] tells whether raw character i stays.
std::vector<bool> collapseSpaces(std::vector<TextChar> &chars, bool preserve)
{
    std::vector<bool> keep(chars.size(), true);
    // Starting as if a space came before drops the leading blanks.
    bool previousSpace = true;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (!isSpace(chars[i].text)) {
            previousSpace = false;
            continue;
        }
        chars[i].text = QStringLiteral(" ");
        if (preserve)
            continue;
        // Keeps the first blank of a run. For "  a \n b " the loop keeps "a", one space, "b" and
        // the final space, which the loop below then removes.
        keep[i] = !previousSpace;
        previousSpace = true;
    }
    if (!preserve) {
        // Walks back over blanks already dropped and clears the trailing space, up to the first
        // kept character that is not a space.
        for (std::size_t i = chars.size(); i-- > 0;) {
            if (!keep[i])
                continue;
            if (chars[i].text != QLatin1String(" "))
                break;
            keep[i] = false;
        }
    }
    return keep;
}

// Matches the CSS generic names without regard to case; hint is written only when the result is
// true.
bool isGenericFamily(const QString &family, QFont::StyleHint &hint)
{
    static const std::array<std::pair<const char *, QFont::StyleHint>, 5> kGeneric = {{
        {"serif", QFont::Serif},
        {"sans-serif", QFont::SansSerif},
        {"monospace", QFont::Monospace},
        {"cursive", QFont::Cursive},
        {"fantasy", QFont::Fantasy},
    }};
    for (const auto &[name, h] : kGeneric) {
        if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            hint = h;
            return true;
        }
    }
    return false;
}

QString genericFamilyName(QFont::StyleHint hint)
{
    QFont probe;
    probe.setStyleHint(hint);
    return probe.defaultFamily();
}

// The font of a style, at the outline size: the first installed family of
// font-family, a generic family by its kind, else the first family named,
// which the font system stands in for (and which is noted).
QFont fontOf(const TextStyle &style, SvgTextFonts &fonts, SvgOmissions &omissions)
{
    const QString list = QString::fromStdString(style.family);
    QFont font;
    font.setPixelSize(kOutlinePixels);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferOutline));
    // The family list is queried once and kept in fonts for later texts. It needs a GUI
    // application, which outlineSvgText checks for before it asks for a font.
    if (!fonts.loaded) {
        fonts.installed = QFontDatabase().families();
        fonts.loaded = true;
    }
    QString firstNamed;
    for (QString family : list.split(QLatin1Char(','))) {
        family = family.trimmed();
        // Removes the quotes around a name such as 'Open Sans'; the length test keeps a lone quote
        // from giving a negative count.
        if (family.size() >= 2 &&
            (family.front() == QLatin1Char('"') || family.front() == QLatin1Char('\'')))
            family = family.mid(1, family.size() - 2).trimmed();
        if (family.isEmpty())
            continue;
        QFont::StyleHint hint = QFont::AnyStyle;
        // A generic name ends the search, so "Missing, serif" uses the serif family and notes no
        // substitution.
        if (isGenericFamily(family, hint)) {
            font.setStyleHint(hint);
            font.setFamily(genericFamilyName(hint));
            return font;
        }
        if (fonts.installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            return font;
        }
        if (firstNamed.isEmpty())
            firstNamed = family;
    }
    // The list held no usable name, for instance just commas or empty quotes.
    if (firstNamed.isEmpty()) {
        font.setStyleHint(QFont::SansSerif);
        font.setFamily(genericFamilyName(QFont::SansSerif));
        return font;
    }
    font.setFamily(firstNamed);
    // Keyed by the full list as written; QFontInfo reports the family that the font system really
    // picked.
    omissions.fontSubstitutions[list.trimmed().toStdString()] =
        QFontInfo(font).family().toStdString();
    return font;
}

// Converts a glyph path to the layout of SvgPath points: a start point, then three points per
// cubic. Path coordinates are scaled about the baseline origin first and then moved to origin.
void appendOutlines(const QPainterPath &path, const glm::dvec2 &origin, double scale,
                    std::vector<SvgTextOutline> &out)
{
    SvgTextOutline current;
    glm::dvec2 last(0.0);
    const auto place = [&](const QPainterPath::Element &e) {
        return origin + glm::dvec2(e.x, e.y) * scale;
    };
    const auto finish = [&] {
        // A start point and one cubic make four points; less than that is a move with nothing
        // drawn after it.
        if (current.points.size() >= 4)
            out.push_back(std::move(current));
        current = SvgTextOutline();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            finish();
            last = place(e);
            current.points.push_back(last);
            break;
        case QPainterPath::LineToElement: {
            if (current.points.empty())
                current.points.push_back(last);
            // A straight cubic flattens to its end point alone.
            const glm::dvec2 to = place(e);
            // Control points at one and two thirds keep the cubic on the line: from 0 to 9 they
            // are 3 and 6.
            current.points.push_back(last + (to - last) / 3.0);
            current.points.push_back(last + 2.0 * (to - last) / 3.0);
            current.points.push_back(to);
            last = to;
            break;
        }
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as this element, the first control point, followed by two data
            // elements with the second control point and the end. All three are consumed here,
            // hence the i += 2.
            if (i + 2 < path.elementCount()) {
                if (current.points.empty())
                    current.points.push_back(last);
                current.points.push_back(place(e));
                current.points.push_back(place(path.elementAt(i + 1)));
                last = place(path.elementAt(i + 2));
                current.points.push_back(last);
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    finish();
}

// One run of characters drawn with one font from one pen position.
struct TextRun
{
    QString text;
    std::size_t span = 0;
    // Pen position at the start of the run, before the anchor shift.
    glm::dvec2 at{0.0};
};

} // namespace

// Overwrites the id of every text element visited, so an id it had before is lost. The pointers
// returned belong to the tree and are valid only as long as it is.
std::vector<xmlNode *> stampSvgTextElements(xmlNode *root)
{
    std::vector<xmlNode *> texts;
    forEachSvgNode(root, [&texts](xmlNode *node) {
        if (!nameIs(node, "text"))
            return;
        const std::string id = kTextIdPrefix + std::to_string(texts.size());
        xmlSetProp(node, reinterpret_cast<const xmlChar *>("id"),
                   reinterpret_cast<const xmlChar *>(id.c_str()));
        texts.push_back(node);
    });
    return texts;
}

std::optional<std::string> svgAttribute(const xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char *>(value));
    // libxml2 returns a copy that the caller must free. An attribute present but empty gives an
    // empty string, not nullopt.
    xmlFree(value);
    return text;
}

long svgTextIndexOf(const std::string &id, std::size_t count)
{
    const std::size_t prefix = std::strlen(kTextIdPrefix);
    // Something must follow the prefix, since strtol would read an empty rest as index 0. The
    // upper bound turns away overlong ids.
    if (id.size() <= prefix || id.size() > prefix + 12 || id.compare(0, prefix, kTextIdPrefix) != 0)
        return -1;
    char *end = nullptr;
    const long index = std::strtol(id.c_str() + prefix, &end, 10);
    // The whole rest must be a number below count: with a count of 3, index 2 is accepted and 3
    // gives -1.
    if (*end != '\0' || index < 0 || static_cast<std::size_t>(index) >= count)
        return -1;
    return index;
}

std::vector<SvgTextOutline> outlineSvgText(xmlNode *text, SvgTextBudget &budget,
                                           SvgOmissions &omissions)
{
    // The style as inherited down to the text element.
    std::vector<const xmlNode *> lineage;
    for (const xmlNode *n = text; n && n->type == XML_ELEMENT_NODE; n = n->parent)
        lineage.push_back(n);
    TextStyle style;
    // Outermost first, so that relative sizes such as em or "larger" build on the size of the
    // enclosing element.
    for (auto it = lineage.rbegin(); it != lineage.rend(); ++it)
        applyStyle(*it, style);
    style.preserveSpaces = xmlNodeGetSpacePreserve(text) == 1;

    TextCollector collector(omissions);
    collector.collect(text, style, 0);
    if (collector.rotated)
        ++omissions.rotatedTexts;
    std::vector<TextChar> &raw = collector.chars;
    const std::vector<bool> keep = collapseSpaces(raw, style.preserveSpaces);

    // Positions from the lists: deeper elements first, as theirs win.
    for (std::size_t e = collector.elements.size(); e-- > 0;) {
        const TextElement &element = collector.elements[e];
        if (!element.lists.any())
            continue;
        std::size_t k = 0;
        for (std::size_t i = element.first; i < element.end; ++i) {
            // Collapsed blanks use up no list value, so k counts kept characters only.
            if (!keep[i])
                continue;
            TextChar &c = raw[i];
            if (k < element.lists.x.size() && !c.x)
                c.x = element.lists.x[k];
            if (k < element.lists.y.size() && !c.y)
                c.y = element.lists.y[k];
            if (k < element.lists.dx.size() && c.dx == 0.0)
                c.dx = element.lists.dx[k];
            if (k < element.lists.dy.size() && c.dy == 0.0)
                c.dy = element.lists.dy[k];
            ++k;
        }
    }
    std::vector<TextChar> chars;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (keep[i])
            chars.push_back(std::move(raw[i]));
    }
    std::size_t cut = collector.cut;
    // Also keeps the subtraction from glyphsLeft below from wrapping around.
    const std::size_t allowed = std::min(kMaxSvgTextCharacters, budget.glyphsLeft);
    if (chars.size() > allowed) {
        cut += chars.size() - allowed;
        chars.resize(allowed);
    }
    omissions.charactersCut += cut;
    if (chars.empty())
        return {};
    // Qt can't load fonts without a GUI application. Returning before the budget is charged leaves
    // it whole for a text that draws nothing.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        ++omissions.textsWithoutFonts;
        return {};
    }
    budget.glyphsLeft -= chars.size();

    std::map<std::size_t, QFont> fontBySpan;
    // Resolves a span's font on first use. The returned reference stays valid because std::map
    // does not move its entries.
    const auto fontFor = [&](std::size_t span) -> const QFont & {
        auto it = fontBySpan.find(span);
        if (it == fontBySpan.end())
            it = fontBySpan.emplace(span, fontOf(collector.spans[span], budget.fonts, omissions))
                     .first;
        return it->second;
    };
    const auto scaleOf = [&](std::size_t span) {
        return collector.spans[span].size / kOutlinePixels;
    };

    // Runs in chunks: a chunk starts wherever a character is placed
    // absolutely, and is anchored as a whole.
    std::vector<SvgTextOutline> out;
    glm::dvec2 pen(0.0);
    std::vector<TextRun> chunk;
    double chunkStart = 0.0;
    Anchor chunkAnchor = style.anchor;
    // Draws the pending runs, shifted by the anchor. A middle-anchored chunk that starts at 100
    // and ends with the pen at 140 shifts by -20 and covers 80 to 120. The pen must still be at
    // the chunk's end, so this has to run before a new position is applied.
    const auto flushChunk = [&] {
        double shift = 0.0;
        if (chunkAnchor == Anchor::Middle)
            shift = -(pen.x - chunkStart) / 2.0;
        else if (chunkAnchor == Anchor::End)
            shift = -(pen.x - chunkStart);
        for (const TextRun &run : chunk) {
            const TextStyle &s = collector.spans[run.span];
            // Sizes out of range, zero and negative ones among them, draw nothing; closeRun uses
            // the same test, so they do not move the pen either.
            if (!(s.size >= kMinFontSize && s.size <= kMaxFontSize))
                continue;
            QPainterPath path;
            path.addText(QPointF(0.0, 0.0), fontFor(run.span), run.text);
            appendOutlines(path, run.at + glm::dvec2(shift, 0.0), scaleOf(run.span), out);
        }
        chunk.clear();
    };
    // A run's advance, kerning included, is measured once it is complete.
    bool runOpen = false;
    // Sets the pen to the run's start plus its scaled advance. Measuring the whole string, not
    // single characters, is what brings in kerning.
    const auto closeRun = [&] {
        if (!runOpen)
            return;
        runOpen = false;
        const TextRun &run = chunk.back();
        const TextStyle &s = collector.spans[run.span];
        if (s.size >= kMinFontSize && s.size <= kMaxFontSize)
            pen.x = run.at.x + QFontMetricsF(fontFor(run.span)).horizontalAdvance(run.text) *
                                   scaleOf(run.span);
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const TextChar &c = chars[i];
        // Either coordinate alone starts a new chunk; the missing one is taken from the pen.
        const bool absolute = c.x || c.y;
        // The span comparison comes last because chunk.back() needs an open run, which implies
        // that the chunk is not empty.
        const bool startsRun =
            !runOpen || absolute || c.dx != 0.0 || c.dy != 0.0 || chunk.back().span != c.span;
        // Comes before flushChunk, which needs the final pen position and empties the chunk that
        // closeRun reads.
        if (startsRun)
            closeRun();
        if (absolute && i > 0)
            flushChunk();
        if (absolute || i == 0) {
            pen.x = c.x.value_or(pen.x);
            pen.y = c.y.value_or(pen.y);
            // Includes dx, as the first run starts there too; otherwise the offset would count as
            // part of the chunk's width.
            chunkStart = pen.x + c.dx;
            chunkAnchor = collector.spans[c.span].anchor;
        }
        pen += glm::dvec2(c.dx, c.dy);
        if (startsRun) {
            chunk.push_back(TextRun{c.text, c.span, pen});
            runOpen = true;
        } else {
            // Adjoining characters of one span share a run, so they are measured and drawn as one
            // string.
            chunk.back().text += c.text;
        }
    }
    // The last run and chunk have no following character to end them; the order is the same as in
    // the loop.
    closeRun();
    flushChunk();
    return out;
}
