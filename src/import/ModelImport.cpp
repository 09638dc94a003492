/*
 * Picks a reader for a file from its extension and turns failures into a result with an error
 * text. readModelFile() checks that the file exists, gets the extension from importExtension() and
 * hands over to readByExtension(), which tries the PCB extensions, then the route table, then the
 * general mesh reader. The same table feeds importFormats(), so the formats offered and the
 * formats routed stay in step.
 */
#include "ModelImport.h"

#include "dxf/DxfImport.h"
#include "internal/FileErrorText.h"
#include "internal/ReadProgress.h"
#include "mesh/MeshFile.h"
#include "board/internal/PcbPreview.h"
#include "picture/PictureImport.h"
#include "step/StepImport.h"
#include "svg/SvgImport.h"

#include <platform/Job.h>
#include <platform/Utf8.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

std::string toUtf8Path(const std::wstring &path)
{
    return wideToUtf8(path);
}

// The match is exact, so the extension must come with its dot and in lower case, as
// importExtension() returns it.
bool isPcbExtension(const std::string &extension)
{
    static const std::set<std::string> extensions{
        ".gbr", ".gdl", ".gtl", ".pho", ".gpt", ".gpb", ".gbl", ".gbp", ".grb", ".top",
        ".bot", ".gm1", ".gm2", ".gm3", ".gm4", ".gbo", ".gko", ".art", ".cmp", ".sol",
        ".gbs", ".gts", ".gto", ".gtp", ".xln", ".drl", ".pcb", ".wt5", ".txt", ".rou"};
    return extensions.count(extension) > 0;
}

std::string importExtension(const std::wstring &path, int mode)
{
    if (mode == 1)
        return ".gbr";
    // Cutting the folders off first keeps a dot in a folder name from counting: "/jobs.v2/part"
    // has no extension, while "/jobs/Part.v2.STL" gives ".stl".
    const std::size_t slash = path.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    // A name that merely starts with a dot does have an extension here: ".gbr" gives ".gbr".
    if (dot == std::wstring::npos || name == L"." || name == L"..")
        return std::string();
    std::string extension = toUtf8Path(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension;
}

namespace {

using RouteReader = ImportResult (*)(const std::wstring &path, bool centre, JobContext &context,
                                const ImportStages &stages);

// The route functions give readers with different parameters one signature for the table. Only
// this one passes centre on; the others ignore it.
ImportResult routeMesh(const std::wstring &path, bool centre, JobContext &context,
                      const ImportStages &stages)
{
    return readMergedModel(path, centre, context, stages);
}

ImportResult routeStep(const std::wstring &path, bool, JobContext &context,
                      const ImportStages &stages)
{
    return readStepSolid(path, context, stages);
}

ImportResult routeDxf(const std::wstring &path, bool, JobContext &context,
                     const ImportStages &stages)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (stages)
        stages(1);
    return readDxfDrawing(path, context, stages);
}

ImportResult routeSvg(const std::wstring &path, bool, JobContext &context,
                     const ImportStages &stages)
{
    ImportResult result = readSvgDrawing(path, context, stages);
    if (stages)
        stages(5);
    return result;
}

ImportResult routePicture(const std::wstring &path, bool, JobContext &context,
                       const ImportStages &stages)
{
    return readPicture(path, context, stages);
}

// Adding a row both offers the format in importFormats() and routes it. The extension must be
// lower case without a dot, or the comparison in readByExtension() never matches.
struct ImportRoute
{
    ImportFormat format;
    RouteReader read;
};

// The one list of what the import reads; file dialogs are made from it.
const ImportRoute kImportRoutes[] = {
    {{ImportFormatKind::Model, "stl"}, routeMesh},
    {{ImportFormatKind::Model, "obj"}, routeMesh},
    {{ImportFormatKind::Model, "step"}, routeStep},
    {{ImportFormatKind::Model, "stp"}, routeStep},
    {{ImportFormatKind::Drawing, "dxf"}, routeDxf},
    {{ImportFormatKind::Drawing, "svg"}, routeSvg},
    {{ImportFormatKind::Picture, "png"}, routePicture},
    {{ImportFormatKind::Picture, "jpg"}, routePicture},
    {{ImportFormatKind::Picture, "jpeg"}, routePicture},
    {{ImportFormatKind::Picture, "bmp"}, routePicture},
};

ImportResult readByExtension(const std::wstring &path, const std::string &extension, bool centre,
                             JobContext &context, const ImportStages &stages)
{
    // Mode 1 arrives here as ".gbr", which is how it takes the PCB route whatever the file is
    // called.
    if (isPcbExtension(extension))
        return readPcbPreview(path, context, stages);
    for (const ImportRoute &route : kImportRoutes) {
        // Skips the dot, so ".stl" matches "stl". The size test comes first because compare() from
        // position 1 throws std::out_of_range on an empty extension.
        if (extension.size() > 1 && extension.compare(1, std::string::npos,
                                                      route.format.extension) == 0)
            return route.read(path, centre, context, stages);
    }
    // Other mesh formats assimp may know.
    return readMergedModel(path, centre, context, stages);
}

} // namespace

const std::vector<ImportFormat> &importFormats()
{
    // Built once, on the first call; the returned reference stays valid while the program runs.
    static const std::vector<ImportFormat> formats = [] {
        std::vector<ImportFormat> list;
        for (const ImportRoute &route : kImportRoutes)
            list.push_back(route.format);
        return list;
    }();
    return formats;
}

ImportResult readModelFile(const std::wstring &path, int mode, bool centre, JobContext &context,
                           const ImportStages &stages)
{
    ImportResult result;
    // Nothing of a bad path or a failing file system reaches the caller:
    // the read just answers nothing, and says why.
    try {
        const std::string utf8 = toUtf8Path(path);
        std::error_code ec;
        // A file that is simply absent leaves ec clear and so gives no error text; a failed query,
        // such as a denied folder, sets it.
        if (!std::filesystem::exists(std::filesystem::u8path(utf8), ec)) {
            if (ec)
                result.error = fileErrorText(ec);
            return result;
        }
        const std::string extension = importExtension(path, mode);
        std::printf("extension is: %s \n", extension.c_str());
        result = readByExtension(path, extension, centre, context, stages);
        // Set after the read, because the assignment above replaces the whole result.
        result.path = utf8;
        return result;
    } catch (const JobCancelled &) {
        // Comes before the general handler so that a cancel reaches the caller and is not reported
        // as an unreadable file.
        throw;
    } catch (const std::exception &e) {
        // Keeps a result with this error free of nodes, wherever the exception came from.
        result.nodes.clear();
        result.error = QCoreApplication::translate("ModelLoader", "The file cannot be read: %1")
                           .arg(QString::fromUtf8(e.what()));
        std::printf("error loading file: %s\n", e.what());
        return result;
    }
}
