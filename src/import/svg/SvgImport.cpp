#include "svg/SvgImport.h"

#include "ModelImport.h"
#include "internal/Log.h"
#include "internal/ReadProgress.h"
#include "svg/SvgPolylines.h"
#include "svg/SvgReader.h"

#include <platform/Job.h>

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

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

ImportResult readSvgDrawing(const std::wstring &path, JobContext &context,
                            const ImportStages &stages)
{
    ImportResult result;
    const std::string name = toUtf8Path(path);
    const std::filesystem::path fsPath = std::filesystem::u8path(name);
    std::error_code ec;
    const auto size = std::filesystem::file_size(fsPath, ec);
    if (!ec && size > kMaxSvgFileBytes) {
        result.error =
            QCoreApplication::translate("SvgLoader", "The SVG drawing is too large to import.");
        qCWarning(lcImport) << "SVG file too large:" << name.c_str() << size << "bytes";
        return result;
    }
    std::ifstream in(fsPath, std::ios::binary);
    std::string data;
    if (!ec && in)
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (ec || !in || data.size() != size) {
        result.error = QCoreApplication::translate("SvgLoader", "The SVG file cannot be read.");
        qCWarning(lcImport) << "SVG file cannot be read:" << name.c_str();
        return result;
    }
    return readSvgText(data, name, context, stages);
}

ImportResult readSvgText(const std::string &data, const std::string &name, JobContext &context,
                         const ImportStages &stages)
{
    ImportResult result;
    ReadProgress progress(context, stages);
    progress.check();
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
        progress.check();
        progress.stage(2);
        height = image.height;
        polylines = svgPolylines(image);
    } catch (const SvgReadError &e) {
        result.error = svgErrorText(e);
        qCWarning(lcImport) << "SVG file" << name.c_str() << "not imported:" << e.what();
        return result;
    }
    progress.stage(4);

    ImportedNode root;
    root.kind = ImportedNode::Kind::Drawing;
    root.name = "svg file";
    for (const std::vector<glm::vec2> &polyline : polylines) {
        progress.check();
        std::vector<glm::vec3> segments = svgSegmentsMm(polyline, height);
        if (segments.empty())
            continue;
        ImportedNode child;
        child.kind = ImportedNode::Kind::Segments;
        child.name = "SvgShape";
        child.polylines.push_back(std::move(segments));
        root.children.push_back(std::move(child));
    }
    if (root.children.empty()) {
        result.error =
            QCoreApplication::translate("SvgLoader", "The SVG drawing has no paths to import.");
        return result;
    }
    result.nodes.push_back(std::move(root));
    return result;
}
