#include "SvgReader.h"

#include "internal/SvgText.h"

// The only file that includes SVG++: its templates are heavy to compile.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>

#include <boost/mpl/set.hpp>
#include <boost/spirit/include/qi.hpp>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

SvgReadError::SvgReadError(Kind kind, const std::string &message)
    : std::runtime_error(message), errorKind(kind)
{
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// Of the cubic pieces an arc is cut into: an eighth of a quarter turn.
constexpr double kArcPieceAngle = kPi / 16.0;

// x' = a x + c y + e, y' = b x + d y + f, as SVG writes matrices.
struct Affine
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Affine operator*(const Affine &m) const
    {
        return {a * m.a + c * m.b,     b * m.a + d * m.b,     a * m.c + c * m.d,
                b * m.c + d * m.d,     a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }
    void apply(double x, double y, double &ox, double &oy) const
    {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
};

// Lenient like the browsers: a bad attribute or an element of another kind
// is skipped, never the whole drawing.
template <class Context>
struct SvgLenientErrors : svgpp::policy::error::raise_exception<Context>
{
    template <class XMLElement, class ElementName>
    static bool unknown_element(const Context &, const XMLElement &, const ElementName &)
    {
        return true;
    }
    template <class XMLAttribute, class AttributeName, class Source>
    static bool unknown_attribute(const Context &, const XMLAttribute &, const AttributeName &,
                                  BOOST_SCOPED_ENUM(svgpp::detail::namespace_id), Source)
    {
        return true;
    }
    template <class XMLAttribute, class AttributeName>
    static bool unknown_attribute(const Context &, const XMLAttribute &, const AttributeName &,
                                  svgpp::tag::source::css)
    {
        return true;
    }
    static bool unexpected_attribute(const Context &, svgpp::detail::attribute_id,
                                     svgpp::tag::source::attribute)
    {
        return true;
    }
    template <class AttributeTag>
    static bool required_attribute_not_found(const Context &, AttributeTag)
    {
        return true;
    }
    template <class AttributeTag, class AttributeValue>
    static bool parse_failed(const Context &, AttributeTag, const AttributeValue &)
    {
        return true;
    }
    template <class XMLElement>
    static bool unexpected_element(const Context &, const XMLElement &)
    {
        return true;
    }
    template <class AttributeTag>
    static bool negative_value(const Context &, AttributeTag)
    {
        return true;
    }
};

class SvgBuildContext
{
public:
    using length_factory_type = svgpp::factory::length::unitless<>;

    SvgBuildContext(SvgImage &image, double viewportWidth, double viewportHeight,
                    std::size_t pointLimit, const std::vector<xmlNode *> &textElements)
        : out(image), maxPoints(pointLimit), texts(textElements)
    {
        lengths.set_absolute_units_coefficient(kSvgPixelsPerInch, svgpp::tag::length_units::in());
        lengths.set_viewport_size(viewportWidth, viewportHeight);
        states.push_back(State{});
    }

    const length_factory_type &length_factory() const { return lengths; }

    template <class ElementTag>
    void on_enter_element(ElementTag tag)
    {
        State next = states.back();
        ++next.depth;
        next.isText = isTextElement(tag);
        next.notDrawn = notDrawnName(tag);
        next.textIndex = -1;
        states.push_back(next);
        pending.clear();
        subpath.reset();
    }

    void on_exit_element()
    {
        const State &state = states.back();
        if (!state.hidden && state.notDrawn)
            ++out.omissions.elements[state.notDrawn];
        if (!state.hidden && state.isText && state.textIndex >= 0)
            outlineText(texts[static_cast<std::size_t>(state.textIndex)]);
        placePending();
        if (states.size() > 1)
            states.pop_back();
    }

    // Text elements carry their index into the text list as their id.
    template <class Range>
    void set(svgpp::tag::attribute::id, const Range &range)
    {
        const std::string id(boost::begin(range), boost::end(range));
        states.back().textIndex = svgTextIndexOf(id, texts.size());
    }
    // The placement of use, image and foreignObject, which are not drawn.
    template <class Tag, class... Values>
    void set(Tag, const Values &...)
    {
    }
    // Character data is read from the document when the text is outlined.
    template <class Range>
    void set_text(const Range &)
    {
    }

    void transform_matrix(const boost::array<double, 6> &m)
    {
        states.back().ctm = states.back().ctm * Affine{m[0], m[1], m[2], m[3], m[4], m[5]};
    }
    void transform_translate(double tx, double ty)
    {
        states.back().ctm = states.back().ctm * Affine{1, 0, 0, 1, tx, ty};
    }
    void transform_scale(double sx, double sy)
    {
        states.back().ctm = states.back().ctm * Affine{sx, 0, 0, sy, 0, 0};
    }

    void set_viewport(double, double, double width, double height)
    {
        // The root element is entered without an event: depth 0.
        if (states.back().depth == 0) {
            outerWidth = width;
            outerHeight = height;
        }
    }
    void set_viewbox_size(double, double) {}
    void get_reference_viewport_size(double &, double &) {}
    void disable_rendering() { states.back().hidden = true; }

    void path_move_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        endSubpath();
        startAt(x, y);
    }
    void path_line_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        // A straight cubic: it flattens to its end point alone.
        ensureStarted();
        path_cubic_bezier_to(cx + (x - cx) / 3.0, cy + (y - cy) / 3.0, cx + 2.0 * (x - cx) / 3.0,
                             cy + 2.0 * (y - cy) / 3.0, x, y, svgpp::tag::coordinate::absolute());
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              svgpp::tag::coordinate::absolute)
    {
        ensureStarted();
        addPoint(x1, y1);
        addPoint(x2, y2);
        addPoint(x, y);
        cx = x;
        cy = y;
    }
    // Arcs become cubic pieces of at most kArcPieceAngle. A cubic strays from a quarter
    // circle by about 2e-4 of its radius (0.08 mm on a 450 mm circle, into the part around a
    // round pocket); the error falls with the sixth power of the piece's angle, to 1e-9 of
    // the radius here, so the flattening tolerance alone decides how near the outline keeps
    // to the drawing.
    void path_elliptical_arc_to(double rx, double ry, double rotationDegrees, bool largeArc,
                                bool sweep, double x, double y, svgpp::tag::coordinate::absolute)
    {
        ensureStarted();
        // An arc to its own start draws nothing; one without radii is a straight line.
        if (x == cx && y == cy)
            return;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        if (!(rx > 0.0) || !(ry > 0.0) || !std::isfinite(rx) || !std::isfinite(ry)) {
            path_line_to(x, y, svgpp::tag::coordinate::absolute());
            return;
        }
        const double phi = rotationDegrees * kPi / 180.0;
        double centreX = 0.0, centreY = 0.0, theta1 = 0.0, theta2 = 0.0;
        svgpp::arc_endpoint_to_center(cx, cy, x, y, rx, ry, phi, largeArc, sweep, centreX,
                                      centreY, theta1, theta2);
        if (sweep && theta2 < theta1)
            theta2 += 2.0 * kPi;
        else if (!sweep && theta2 > theta1)
            theta2 -= 2.0 * kPi;
        using ArcPieces = svgpp::arc_to_bezier<double>;
        const ArcPieces pieces(centreX, centreY, rx, ry, phi, ArcPieces::circle_angle_tag(),
                               theta1, theta2, ArcPieces::max_angle_tag(), kArcPieceAngle);
        for (ArcPieces::iterator it(pieces); !it.eof(); it.advance())
            path_cubic_bezier_to(it.p1x(), it.p1y(), it.p2x(), it.p2y(), it.p3x(), it.p3y(),
                                 svgpp::tag::coordinate::absolute());
        // The arc ends where the drawing says, not where the pieces' rounding put it.
        if (!subpath->points.empty())
            subpath->points.back() = glm::dvec2(x, y);
        cx = x;
        cy = y;
    }
    void path_close_subpath()
    {
        if (subpath) {
            // The closing edge is a segment of its own, even when empty.
            path_line_to(startX, startY, svgpp::tag::coordinate::absolute());
            subpath->closed = true;
            endSubpath();
            // Drawing on after a close starts again from the closed start point.
            cx = startX;
            cy = startY;
            reopen = true;
        }
    }
    void path_exit()
    {
        endSubpath();
        reopen = false;
    }

    double outerWidth = 0.0;
    double outerHeight = 0.0;

private:
    struct State
    {
        Affine ctm;
        int depth = 0;
        bool hidden = false;
        bool isText = false;
        // The element's name when it is drawable but not read.
        const char *notDrawn = nullptr;
        long textIndex = -1;
    };

    static bool isTextElement(svgpp::tag::element::text) { return true; }
    template <class Tag>
    static bool isTextElement(Tag)
    {
        return false;
    }
    static const char *notDrawnName(svgpp::tag::element::use_) { return "use"; }
    static const char *notDrawnName(svgpp::tag::element::image) { return "image"; }
    static const char *notDrawnName(svgpp::tag::element::foreignObject)
    {
        return "foreignObject";
    }
    template <class Tag>
    static const char *notDrawnName(Tag)
    {
        return nullptr;
    }

    // The glyph outlines become the element's subpaths, placed by its
    // transform like those of a path.
    void outlineText(xmlNode *element)
    {
        for (SvgTextOutline &outline : outlineSvgText(element, textBudget, out.omissions)) {
            if (outline.points.size() < 4)
                continue;
            RawSubpath raw;
            raw.closed = outline.closed;
            raw.points.reserve(outline.points.size());
            for (const glm::dvec2 &p : outline.points) {
                if (++pointCount > maxPoints)
                    throw SvgReadError(SvgReadError::Kind::TooLarge, "drawing has too many points");
                raw.points.push_back(p);
            }
            pending.push_back(std::move(raw));
        }
    }

    // A subpath in the element's own user units, before its transform.
    struct RawSubpath
    {
        std::vector<glm::dvec2> points;
        bool closed = false;
    };

    // The path data of polygons, polylines and paths is read before the
    // element's transform: the element's subpaths are placed on its exit,
    // when every attribute has been seen.
    void placePending()
    {
        SvgShape shape;
        if (!states.back().hidden) {
            const Affine &ctm = states.back().ctm;
            for (const RawSubpath &raw : pending) {
                SvgPath placed;
                placed.closed = raw.closed;
                placed.points.reserve(raw.points.size());
                bool finite = true;
                for (const glm::dvec2 &p : raw.points) {
                    double ox = 0.0, oy = 0.0;
                    ctm.apply(p.x, p.y, ox, oy);
                    // Coordinates beyond float range cannot be drawn or machined.
                    constexpr double kLimit = std::numeric_limits<float>::max();
                    if (!(std::fabs(ox) < kLimit && std::fabs(oy) < kLimit)) {
                        finite = false;
                        break;
                    }
                    placed.points.emplace_back(static_cast<float>(ox), static_cast<float>(oy));
                }
                if (finite)
                    shape.paths.push_back(std::move(placed));
            }
        }
        if (!shape.paths.empty())
            out.shapes.push_back(std::move(shape));
        pending.clear();
    }

    void startAt(double x, double y)
    {
        subpath = std::make_unique<RawSubpath>();
        cx = startX = x;
        cy = startY = y;
        reopen = false;
        addPoint(x, y);
    }
    void ensureStarted()
    {
        if (!subpath)
            startAt(reopen ? startX : cx, reopen ? startY : cy);
    }
    void addPoint(double x, double y)
    {
        if (++pointCount > maxPoints)
            throw SvgReadError(SvgReadError::Kind::TooLarge, "drawing has too many points");
        subpath->points.emplace_back(x, y);
    }
    void endSubpath()
    {
        if (subpath && subpath->points.size() >= 4)
            pending.push_back(std::move(*subpath));
        subpath.reset();
    }

    SvgImage &out;
    length_factory_type lengths;
    std::vector<State> states;
    // The element's finished subpaths.
    std::vector<RawSubpath> pending;
    std::unique_ptr<RawSubpath> subpath;
    double cx = 0.0, cy = 0.0, startX = 0.0, startY = 0.0;
    bool reopen = false;
    std::size_t pointCount = 0;
    std::size_t maxPoints;
    const std::vector<xmlNode *> &texts;
    SvgTextBudget textBudget;
};

// Absolute moves, lines and cubics only, as the minimal policy gives them, but arcs handed to
// the build context, which cuts them finer than the quarter turns of the library.
struct SvgPathPolicy : svgpp::policy::path::minimal
{
    static const bool arc_as_cubic_bezier = false;
};

using SvgProcessedElements =
    boost::mpl::set<svgpp::tag::element::svg, svgpp::tag::element::g, svgpp::tag::element::a,
                    svgpp::tag::element::switch_, svgpp::tag::element::path,
                    svgpp::tag::element::rect, svgpp::tag::element::circle,
                    svgpp::tag::element::ellipse, svgpp::tag::element::line,
                    svgpp::tag::element::polyline, svgpp::tag::element::polygon,
                    svgpp::tag::element::text, svgpp::tag::element::use_,
                    svgpp::tag::element::image, svgpp::tag::element::foreignObject>::type;

using SvgProcessedAttributes = boost::mpl::fold<
    boost::mpl::protect<boost::mpl::joint_view<svgpp::traits::shapes_attributes_by_element,
                                               svgpp::traits::viewport_attributes>>,
    boost::mpl::set<svgpp::tag::attribute::transform, svgpp::tag::attribute::id,
                    boost::mpl::pair<svgpp::tag::element::path, svgpp::tag::attribute::d>>::type,
    boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type;

using SvgTraversal = svgpp::document_traversal<
    svgpp::processed_elements<SvgProcessedElements>,
    svgpp::processed_attributes<SvgProcessedAttributes>,
    svgpp::viewport_policy<svgpp::policy::viewport::as_transform>,
    svgpp::path_policy<SvgPathPolicy>,
    svgpp::basic_shapes_policy<svgpp::policy::basic_shapes::all_to_path>,
    svgpp::length_policy<svgpp::policy::length::forward_to_method<SvgBuildContext>>,
    svgpp::error_policy<SvgLenientErrors<SvgBuildContext>>>;

struct XmlDocDeleter
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
// A length written with a physical unit (mm, cm, in, pt, pc).
bool hasPhysicalUnit(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text.size() < 2)
        return false;
    std::string unit = text.substr(text.size() - 2);
    std::transform(unit.begin(), unit.end(), unit.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return unit == "mm" || unit == "cm" || unit == "in" || unit == "pt" || unit == "pc";
}

bool isPercent(const std::string &text)
{
    return text.find('%') != std::string::npos;
}

// viewBox="x y w h" with spaces and/or commas; false when malformed or empty.
bool parseViewBox(const std::string &text, std::array<double, 4> &box)
{
    namespace qi = boost::spirit::qi;
    auto it = text.begin();
    const bool ok = qi::phrase_parse(it, text.end(),
                                     qi::double_ >> -qi::lit(',') >> qi::double_ >>
                                         -qi::lit(',') >> qi::double_ >> -qi::lit(',') >>
                                         qi::double_,
                                     qi::space, box[0], box[1], box[2], box[3]);
    return ok && it == text.end() && box[2] > 0.0 && box[3] > 0.0;
}

// Elements without a namespace are SVG elements, as most viewers read them.
void adoptSvgNamespace(xmlNode *root)
{
    xmlNs *ns = nullptr;
    forEachSvgNode(root, [&](xmlNode *node) {
        if (node->type == XML_ELEMENT_NODE && !node->ns) {
            if (!ns)
                ns = xmlNewNs(root, reinterpret_cast<const xmlChar *>(kSvgNamespace), nullptr);
            xmlSetNs(node, ns);
        }
    });
}

// Every external DTD or entity a document names: nothing is read.
xmlParserInputPtr refuseExternalEntity(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

void shiftPoints(SvgImage &image, float dx, float dy)
{
    for (SvgShape &s : image.shapes)
        for (SvgPath &p : s.paths)
            for (glm::vec2 &q : p.points)
                q += glm::vec2(dx, dy);
}

} // namespace

SvgImage readSvgImage(const char *data, std::size_t size, std::size_t maxPoints)
{
    if (size > kMaxSvgFileBytes)
        throw SvgReadError(SvgReadError::Kind::TooLarge, "file is too large");
    static std::once_flag loaderOnce;
    std::call_once(loaderOnce, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
    // Internal entities are substituted (some editors write the namespace as
    // one) within libxml2's amplification bounds; external entities and DTDs
    // are never loaded, and never from the network.
    const int options =
        XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, XmlDocDeleter> doc(
        xmlReadMemory(data, static_cast<int>(size), nullptr, nullptr, options));
    if (!doc) {
        const xmlError *error = xmlGetLastError();
        std::string message = "not a well-formed XML document";
        if (error && error->message) {
            message += " (line " + std::to_string(error->line) + ": " + error->message;
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            message += ")";
        }
        xmlResetLastError();
        throw SvgReadError(SvgReadError::Kind::NotXml, message);
    }
    xmlNode *root = xmlDocGetRootElement(doc.get());
    if (!root || std::strcmp(reinterpret_cast<const char *>(root->name), "svg") != 0 ||
        (root->ns && std::strcmp(reinterpret_cast<const char *>(root->ns->href), kSvgNamespace)))
        throw SvgReadError(SvgReadError::Kind::NotSvg, "the document is not an SVG drawing");
    adoptSvgNamespace(root);
    // SVG++ does not say which element it is in: each text element's id
    // becomes its index in this list, for the outlines to find its content.
    const std::vector<xmlNode *> textElements = stampSvgTextElements(root);

    const std::string widthText = svgAttribute(root, "width").value_or(std::string());
    const std::string heightText = svgAttribute(root, "height").value_or(std::string());
    std::array<double, 4> viewBox{};
    const bool hasViewBox =
        parseViewBox(svgAttribute(root, "viewBox").value_or(std::string()), viewBox);
    const bool widthGiven = !widthText.empty() && !isPercent(widthText);
    const bool heightGiven = !heightText.empty() && !isPercent(heightText);

    SvgImage image;
    image.sizeInPixels = !(hasPhysicalUnit(widthText) && hasPhysicalUnit(heightText));
    // A missing or relative outer size is the view box's size.
    SvgBuildContext context(image, hasViewBox ? viewBox[2] : 1.0, hasViewBox ? viewBox[3] : 1.0,
                            maxPoints, textElements);
    try {
        SvgTraversal::load_document(root, context);
    } catch (const SvgReadError &) {
        throw;
    } catch (const std::exception &e) {
        throw SvgReadError(SvgReadError::Kind::NotSvg, e.what());
    }
    // The size places every point (y is measured from the bottom edge).
    constexpr double kSizeLimit = std::numeric_limits<float>::max();
    if (!(std::fabs(context.outerWidth) < kSizeLimit && std::fabs(context.outerHeight) < kSizeLimit))
        throw SvgReadError(SvgReadError::Kind::TooLarge, "drawing size out of range");
    image.width = static_cast<float>(context.outerWidth);
    image.height = static_cast<float>(context.outerHeight);

    // Without a view box, a missing size is the drawing's extent, moved to
    // start at zero.
    if (!hasViewBox && (!widthGiven || !heightGiven)) {
        float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (const SvgShape &s : image.shapes)
            for (const SvgPath &p : s.paths)
                for (const glm::vec2 &q : p.points) {
                    lo[0] = std::min(lo[0], q.x), lo[1] = std::min(lo[1], q.y);
                    hi[0] = std::max(hi[0], q.x), hi[1] = std::max(hi[1], q.y);
                }
        if (lo[0] <= hi[0]) {
            shiftPoints(image, widthGiven ? 0.0f : -lo[0], heightGiven ? 0.0f : -lo[1]);
            if (!widthGiven)
                image.width = hi[0] - lo[0];
            if (!heightGiven)
                image.height = hi[1] - lo[1];
        } else {
            if (!widthGiven)
                image.width = 0.0f;
            if (!heightGiven)
                image.height = 0.0f;
        }
    }
    return image;
}
