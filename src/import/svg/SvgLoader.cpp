/*
 * Builds a tree of line meshes from an SVG file or its bytes, one child per path that yields
 * segments. SvgLoader::load checks the size, reads the file and passes the bytes to loadData,
 * which parses, flattens, scales and builds the meshes. Both return null on failure and write the
 * reason through error if the caller gave one; progress may be empty too.
 */
#include "svg/SvgLoader.h"

#include "internal/Log.h"
#include "svg/SvgPolylines.h"
#include "svg/SvgReader.h"

#include <render/primitives/AxisGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshInstanceLineMaterial.h>

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A group of 2D entities: picking tests its children.
constexpr int kSvgGroupKind = 256;

// A new kind without a case of its own would end in the too-large text after the switch.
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

Mesh *SvgLoader::load(const std::wstring &path, const std::function<void(int)> &progress,
                      QString *error)
{
    const std::filesystem::path fsPath(path);
    const std::string name = fsPath.u8string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(fsPath, ec);
    // The test of ec comes first: after a failed file_size the size is its type's maximum, and the
    // failure has to reach the cannot-be-read branch instead.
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
    // Comparing lengths catches a file that was cut short or grew between the size query and the
    // read.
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
    // Clears a text left from an earlier call, so error is empty after a success.
    if (error)
        error->clear();
    std::vector<std::vector<glm::vec2>> polylines;
    float height = 0.0f;
    try {
        // The image is local to the try block, so it is already freed when stage 4 is reported;
        // polylines and height carry what the meshes need.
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
        // The root is made with the first path that has segments, so a null root after the loop
        // means there was nothing to draw. Until the release at the end the smart pointer frees it
        // if building a child throws.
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
    // Hands the root over to the caller; with no root this returns null, matching the error set
    // above.
    return root.release();
}
