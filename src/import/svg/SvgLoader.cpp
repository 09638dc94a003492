#include "svg/SvgLoader.h"

#include "internal/Log.h"
#include "svg/SvgReader.h"

#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshInstanceLineMaterial.h>

#include <QCoreApplication>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A group of 2D entities: picking tests its children.
constexpr int kSvgGroupKind = 256;
constexpr float kSvgFlattenTolerance = 0.01f;

QString svgErrorText(const SvgReadError &e)
{
    switch (e.kind()) {
    case SvgReadError::Kind::NotXml:
        return QCoreApplication::translate("SvgLoader", "The SVG file is damaged: %1")
            .arg(QString::fromUtf8(e.what()));
    case SvgReadError::Kind::NotSvg:
        return QCoreApplication::translate("SvgLoader", "The file is not an SVG drawing.");
    case SvgReadError::Kind::TooLarge:
        break;
    }
    return QCoreApplication::translate("SvgLoader", "The SVG drawing is too large to import.");
}

} // namespace

void flattenCubicBezier(std::vector<glm::vec2> &out, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                        glm::vec2 p3, float tolerance, int depth)
{
    // Left halves recurse, right halves loop: the depth bound keeps both short.
    for (;;) {
        if (depth > 12)
            return;
        const glm::vec2 p01 = (p0 + p1) * 0.5f;
        const glm::vec2 p12 = (p1 + p2) * 0.5f;
        const glm::vec2 p23 = (p2 + p3) * 0.5f;
        const glm::vec2 p012 = (p01 + p12) * 0.5f;
        const glm::vec2 p123 = (p12 + p23) * 0.5f;
        const glm::vec2 m = (p012 + p123) * 0.5f;
        const glm::vec2 chord = p3 - p0;
        const float length2 = glm::dot(chord, chord);
        float s = 0.0f;
        if (length2 > 0.0f)
            s = glm::dot(m - p0, chord) / length2;
        s = std::clamp(s, 0.0f, 1.0f);
        const glm::vec2 off = m - (p0 + s * chord);
        if (glm::dot(off, off) <= tolerance * tolerance) {
            out.push_back(p3);
            return;
        }
        flattenCubicBezier(out, p0, p01, p012, m, tolerance, depth + 1);
        p0 = m;
        p1 = p123;
        p2 = p23;
        ++depth;
    }
}

std::vector<std::vector<glm::vec2>> svgPolylines(const SvgImage &image)
{
    std::vector<std::vector<glm::vec2>> polylines;
    std::size_t total = 0;
    for (const SvgShape &shape : image.shapes) {
        for (const SvgPath &path : shape.paths) {
            const std::vector<glm::vec2> &p = path.points;
            if (p.empty())
                continue;
            std::vector<glm::vec2> line{p[0]};
            for (std::size_t k = 0; 3 * k + 3 < p.size(); ++k) {
                flattenCubicBezier(line, p[3 * k], p[3 * k + 1], p[3 * k + 2], p[3 * k + 3],
                                   kSvgFlattenTolerance, 0);
                if (total + line.size() > kMaxSvgPoints)
                    throw SvgReadError(SvgReadError::Kind::TooLarge,
                                       "drawing flattens to too many points");
            }
            if (path.closed)
                line.push_back(p[0]);
            total += line.size();
            polylines.push_back(std::move(line));
        }
    }
    return polylines;
}

std::vector<glm::vec3> svgSegmentsMm(const std::vector<glm::vec2> &polyline, float height)
{
    // Single precision, each product formed before the division, as stored
    // drawings were converted.
    const auto mm = [height](const glm::vec2 &p) {
        return glm::vec3(p.x * 25.4f / 72.0f, height * 25.4f / 72.0f - p.y * 25.4f / 72.0f, 0.0f);
    };
    std::vector<glm::vec3> segments;
    if (polyline.size() < 2)
        return segments;
    segments.reserve(2 * (polyline.size() - 1));
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        segments.push_back(mm(polyline[i - 1]));
        segments.push_back(mm(polyline[i]));
    }
    return segments;
}

Mesh *SvgLoader::load(const std::wstring &path, const std::function<void(int)> &progress,
                      QString *error)
{
    const std::filesystem::path fsPath(path);
    const std::string name = fsPath.u8string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(fsPath, ec);
    if (!ec && size > kMaxSvgFileBytes) {
        if (error)
            *error = QCoreApplication::translate("SvgLoader",
                                                 "The SVG drawing is too large to import.");
        qCWarning(lcImport) << "SVG file too large:" << name.c_str() << size << "bytes";
        return nullptr;
    }
    std::ifstream in(fsPath, std::ios::binary);
    std::string data;
    if (!ec && in)
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (ec || !in || data.size() != size) {
        if (error)
            *error = QCoreApplication::translate("SvgLoader", "The SVG file cannot be read.");
        qCWarning(lcImport) << "SVG file cannot be read:" << name.c_str();
        return nullptr;
    }
    return loadData(data, name, progress, error);
}

Mesh *SvgLoader::loadData(const std::string &data, const std::string &name,
                          const std::function<void(int)> &progress, QString *error)
{
    if (error)
        error->clear();
    std::vector<std::vector<glm::vec2>> polylines;
    float height = 0.0f;
    try {
        SvgImage image = readSvgImage(data.data(), data.size());
        std::printf("size: %f x %f\n", static_cast<double>(image.width),
                    static_cast<double>(image.height));
        if (image.sizeInPixels)
            qCWarning(lcImport).noquote()
                << "SVG drawing" << name.c_str()
                << "gives its size in pixels or not at all: a pixel is taken as 1/72 inch, so it"
                   " comes out 4/3 the size shown by editors that use 1/96 inch";
        if (progress)
            progress(2);
        height = image.height;
        polylines = svgPolylines(image);
    } catch (const SvgReadError &e) {
        if (error)
            *error = svgErrorText(e);
        qCWarning(lcImport) << "SVG file" << name.c_str() << "not imported:" << e.what();
        return nullptr;
    }
    if (progress)
        progress(4);

    std::unique_ptr<Mesh> root;
    for (const std::vector<glm::vec2> &polyline : polylines) {
        const std::vector<glm::vec3> segments = svgSegmentsMm(polyline, height);
        if (segments.empty())
            continue;
        if (!root) {
            root = std::make_unique<Mesh>(std::string());
            root->kind = kSvgGroupKind;
            root->pickChildren = true;
            root->name = "svg file";
        }
        auto *child = new Mesh(new AxisGeometry(segments, glm::vec3(1.0f, 0.0f, 0.0f)),
                               new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Ordinary);
        child->kind = MeshKind::Shape;
        child->name = "SvgShape";
        root->add(child);
    }
    if (!root && error)
        *error = QCoreApplication::translate("SvgLoader", "The SVG drawing has no paths to import.");
    return root.release();
}
