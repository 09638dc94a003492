#include "internal/DxfReader.h"

#include "internal/LineList.h"
#include "internal/DxfLog.h"
#include "internal/DxfTextFont.h"

#include <dime/entities/Text.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dxfwrap {

namespace {

// FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_PEDANTIC: the outline as
// drawn, at the size asked for.
constexpr FT_Int32 kTextLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_PEDANTIC;
// Heights beyond this lose the outlines' precision in single-precision points.
constexpr double kMaxTextHeight = 1.0e6;
// FreeType rounds a size to whole pixels per em, and to at least one: text
// under a drawing unit high would be drawn a unit high, and every size a
// little off. Outlines are taken at this many pixels per em and scaled.
constexpr FT_UInt kOutlinePixelsPerEm = 1024;

// True when the font's 'O' has contours of both windings: its outlines then
// come closed as drawn, inner and outer alike.
bool fontHasBothWindings(FT_Library library, const std::string &path, FT_UInt pixelsPerEm)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return false;
    bool negative = false;
    bool nonNegative = false;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelsPerEm) * 64, 96, 96) == 0 &&
        FT_Load_Char(face, 'O', FT_LOAD_DEFAULT) == 0) {
        const FT_Outline &outline = face->glyph->outline;
        if (outline.n_contours > 1) {
            int first = 0;
            for (int c = 0; c < outline.n_contours; ++c) {
                const int last = outline.contours[c];
                double sum = 0.0;
                for (int j = first; j <= last; ++j) {
                    const FT_Vector &a = outline.points[j];
                    const FT_Vector &b = outline.points[j == last ? first : j + 1];
                    sum += static_cast<double>(a.x) * static_cast<double>(b.y) -
                           static_cast<double>(b.x) * static_cast<double>(a.y);
                }
                if (sum < 0.0)
                    negative = true;
                else
                    nonNegative = true;
                first = last + 1;
            }
        }
    }
    FT_Done_Face(face);
    return negative && nonNegative;
}

} // namespace

std::string dxfTextFontPath()
{
    static const char *const kNames[] = {"arial.ttf", "Arial.ttf", "DejaVuSans.ttf"};
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonts");
    folders << QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << QStringLiteral("C:/Windows/Fonts")
            << QStringLiteral("/usr/share/fonts/truetype/msttcorefonts")
            << QStringLiteral("/usr/share/fonts/truetype/dejavu")
            << QStringLiteral("/usr/share/fonts/TTF") << QStringLiteral("/usr/share/fonts/dejavu");
    for (const char *name : kNames) {
        for (const QString &folder : folders) {
            const QFileInfo info(folder + QLatin1Char('/') + QLatin1String(name));
            // Only absolute paths: never a font of the working folder.
            if (info.isAbsolute() && info.isFile())
                return QFile::encodeName(info.absoluteFilePath()).toStdString();
        }
    }
    return {};
}

void DxfReader::readText(const dimeText *e)
{
    const char *text = e->getTextString();
    if (!text || !*text)
        return;
    dimeVec3f origin;
    e->getOrigin(origin);
    glm::dvec3 anchor(origin.x, origin.y, origin.z);
    // dime keeps the 16-bit justification codes in 32-bit fields it never
    // clears: only the low half is the code.
    const int hJust = static_cast<std::int16_t>(e->getHJust());
    const int vJust = static_cast<std::int16_t>(e->getVJust());
    dimeVec3f second;
    if ((hJust != 0 || vJust != 0) && e->getSecond(second))
        anchor = glm::dvec3(second.x, second.y, second.z);
    const double h = e->getHeight();
    const double rotation = e->getRotation();
    const dimeVec3f &ex = e->getExtrusionDir();
    const glm::dvec3 extrusion(ex.x, ex.y, ex.z);
    if (!std::isfinite(h) || !(h > 0.0) || h > kMaxTextHeight || !std::isfinite(rotation) ||
        !std::isfinite(anchor.x) || !std::isfinite(anchor.y) || !std::isfinite(anchor.z) ||
        !std::isfinite(extrusion.x) || !std::isfinite(extrusion.y) || !std::isfinite(extrusion.z)) {
        refuse();
        return;
    }
    // One font for the whole drawing: the outlines depend on nothing else.
    if (!font) {
        font = std::make_unique<TextFont>();
        font->path = dxfTextFontPath();
        if (font->path.empty() || FT_Init_FreeType(&font->library) != 0 ||
            FT_New_Face(font->library, font->path.c_str(), 0, &font->face) != 0) {
            if (font->library && !font->face) {
                FT_Done_FreeType(font->library);
                font->library = nullptr;
            }
        }
    }
    FT_Face face = font->face;
    if (!face) {
        ++report.textsWithoutFont;
        return;
    }
    if (!font->sized) {
        if (FT_Set_Pixel_Sizes(face, 0, kOutlinePixelsPerEm) != 0) {
            refuse();
            return;
        }
        font->sized = true;
    }
    // h points at 96 dots per inch: the em measures h * 96 / 72 drawing units.
    // Font values below are 26.6 fixed point at kOutlinePixelsPerEm.
    const double unit = h * 96.0 / 72.0 / kOutlinePixelsPerEm / 64.0;
    if (!font->windingsKnown) {
        font->bothWindings =
            fontHasBothWindings(font->library, font->path, face->size->metrics.y_ppem);
        font->windingsKnown = true;
    }
    const std::size_t length = std::strlen(text);
    double dx = 0.0;
    double dy = 0.0;
    if (hJust != 0 || vJust != 0) {
        double width = 0.0;
        for (std::size_t i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (FT_Load_Char(face, c, kTextLoadFlags) == 0)
                width += static_cast<double>(face->glyph->advance.x) * unit;
            else
                width += h * 0.5;
        }
        if (hJust == 1 || hJust == 4)
            dx = -width / 2.0;
        else if (hJust == 2)
            dx = -width;
        const auto ascender = static_cast<double>(face->size->metrics.ascender);
        const auto descender = static_cast<double>(face->size->metrics.descender);
        if (vJust == 1)
            dy = -descender * unit;
        else if (vJust == 2)
            dy = -(ascender + descender) * unit / 2.0;
        else if (vJust == 3)
            dy = -ascender * unit;
    }
    const bool rotate = rotation != 0.0;
    const double angle = rotation * 3.141592653589793 / 180.0;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    const bool map = !isDefaultExtrusion(extrusion);
    const OcsAxes axes = ocsAxes(extrusion);
    const char *layerName = e->getLayerName();
    const std::string layer = layerName ? layerName : "";
    double pen = 0.0;
    for (std::size_t i = 0; i < length && !report.limitReached; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (FT_Load_Char(face, c, kTextLoadFlags) != 0) {
            pen += h * 0.5;
            continue;
        }
        const FT_Outline &outline = face->glyph->outline;
        int first = 0;
        for (int k = 0; k < outline.n_contours; ++k) {
            const int last = outline.contours[k];
            if (last < first || last >= outline.n_points)
                break;
            std::vector<glm::dvec2> contour;
            contour.reserve(static_cast<std::size_t>(last - first) + 2);
            for (int j = first; j <= last; ++j) {
                contour.emplace_back(anchor.x + pen + static_cast<double>(outline.points[j].x) * unit,
                                     anchor.y + static_cast<double>(outline.points[j].y) * unit);
            }
            first = last + 1;
            if (contour.size() >= 3) {
                glm::dvec2 lo = contour.front();
                glm::dvec2 hi = contour.front();
                for (const glm::dvec2 &p : contour) {
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                const double tolerance = 0.05 * std::max(hi.x - lo.x, hi.y - lo.y);
                const glm::dvec2 gap = contour.back() - contour.front();
                if (font->bothWindings || std::hypot(gap.x, gap.y) < tolerance ||
                    std::fabs(gap.x) < tolerance || std::fabs(gap.y) < tolerance)
                    contour.push_back(contour.front());
            }
            std::vector<glm::vec2> points;
            points.reserve(contour.size());
            for (glm::dvec2 p : contour) {
                p += glm::dvec2(dx, dy);
                if (rotate) {
                    const glm::dvec2 r = p - glm::dvec2(anchor);
                    p = glm::dvec2(anchor) +
                        glm::dvec2(r.x * cosA - r.y * sinA, r.x * sinA + r.y * cosA);
                }
                if (map) {
                    const glm::dvec3 q = axes.map(glm::dvec3(p.x, p.y, anchor.z));
                    p = glm::dvec2(q.x, q.y);
                }
                points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
            }
            if (points.size() >= 2)
                output(std::make_unique<LineList>(points, layer), false);
        }
        pen += static_cast<double>(face->glyph->advance.x) * unit;
    }
}

} // namespace dxfwrap
