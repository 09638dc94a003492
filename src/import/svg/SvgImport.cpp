/*
 * Turns SVG bytes into a result tree: one root holding a node of line segments for each path that
 * yields some. readSvgDrawing loads the file and hands its bytes to readSvgText, which parses
 * them, flattens the curves and converts to millimetres. An SvgReadError is caught here and
 * becomes a translated text in result.error plus a log line, while other exceptions, such as a
 * cancel, pass through to the caller.
 */
#include "svg/SvgImport.h"

#include "ModelImport.h"
#include "internal/CountedNames.h"
#include "internal/Log.h"
#include "internal/ReadProgress.h"
#include "svg/SvgPolylines.h"
#include "svg/SvgReader.h"

#include <platform/Job.h>

#include <QCoreApplication>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

// Only the damaged-file text shows the parser's own message; for the other kinds it goes to the
// log alone. TooLarge leaves the switch for the last return, so the function ends in a text for
// any kind.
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

// What the drawing held that was not drawn as it is, for the user.
QStringList svgNotes(const SvgOmissions &omissions)
{
    QStringList notes;
    if (!omissions.elements.empty())
        notes << QCoreApplication::translate(
                     "SvgLoader", "Elements of these kinds are not imported: %1. Convert them "
                                  "to paths in the drawing program to import them.")
                     .arg(countedNames(omissions.elements, QStringLiteral("<%1>")));
    for (const auto &[asked, used] : omissions.fontSubstitutions)
        notes << QCoreApplication::translate("SvgLoader",
                                             "The font \"%1\" is not installed; its text was "
                                             "drawn with \"%2\" instead. Install the font or "
                                             "convert the text to paths to keep its shape.")
                     .arg(QString::fromStdString(asked), QString::fromStdString(used));
    if (omissions.rotatedTexts > 0)
        notes << QCoreApplication::translate(
                     "SvgLoader", "Texts whose letters are rotated one by one were drawn "
                                  "upright: %L1.")
                     .arg(omissions.rotatedTexts);
    if (omissions.charactersCut > 0)
        notes << QCoreApplication::translate(
                     "SvgLoader", "Characters beyond what the import draws were left out: %L1.")
                     .arg(static_cast<qulonglong>(omissions.charactersCut));
    if (omissions.textsWithoutFonts > 0)
        notes << QCoreApplication::translate(
                     "SvgLoader", "Texts were left out because no fonts are available: %L1.")
                     .arg(omissions.textsWithoutFonts);
    return notes;
}

} // namespace

ImportResult readSvgDrawing(const std::wstring &path, JobContext &context,
                            const ImportStages &stages)
{
    ImportResult result;
    const std::string name = toUtf8Path(path);
    const std::filesystem::path fsPath = std::filesystem::u8path(name);
    std::error_code ec;
    // On failure file_size sets ec and returns the largest value of its type, so ec has to be
    // tested before size; otherwise a missing file would be reported as too large.
    const auto size = std::filesystem::file_size(fsPath, ec);
    if (!ec && size > kMaxSvgFileBytes) {
        result.error =
            QCoreApplication::translate("SvgLoader", "The SVG drawing is too large to import.");
        qCWarning(lcImport) << "SVG file too large:" << name.c_str() << size << "bytes";
        return result;
    }
    // Binary mode keeps line ends as stored; a translated read could give fewer bytes than
    // file_size and fail the length test below.
    std::ifstream in(fsPath, std::ios::binary);
    std::string data;
    if (!ec && in)
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and leave its state flags alone, so !in
    // means the file did not open, and a read cut short shows only in the length. An empty file
    // passes and is left to the parser.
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
    // Declared outside the try block to outlive the image, which is freed at the block's end,
    // before stage 4 is reported and the nodes are built.
    std::vector<std::vector<glm::vec2>> polylines;
    float height = 0.0f;
    QStringList notes;
    try {
        SvgImage image = readSvgImage(data.data(), data.size());
        if (image.sizeInPixels)
            qCWarning(lcImport).noquote()
                << "SVG drawing" << name.c_str()
                << "gives its size in pixels or not at all: a pixel is taken as 1/72 inch, so it"
                   " comes out 4/3 the size shown by editors that use 1/96 inch";
        progress.check();
        progress.stage(2);
        height = image.height;
        notes = svgNotes(image.omissions);
        // Flattening stays inside the try block because it too throws SvgReadError, when the
        // points exceed its limit.
        polylines = svgPolylines(image);
    } catch (const SvgReadError &e) {
        result.error = svgErrorText(e);
        qCWarning(lcImport) << "SVG file" << name.c_str() << "not imported:" << e.what();
        return result;
    }
    progress.stage(4);

    // Set before the empty check, so a drawing made up only of skipped elements returns its notes
    // along with the error.
    result.notes = notes;
    ImportedNode root;
    root.kind = ImportedNode::Kind::Drawing;
    root.name = "svg file";
    for (const std::vector<glm::vec2> &polyline : polylines) {
        progress.check();
        std::vector<glm::vec3> segments = svgSegmentsMm(polyline, height);
        // A path of a single point gives no segments and gets no node, so a root without children
        // means there was nothing to draw.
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
