#include "ModelImport.h"

#include "dxf/DxfImport.h"
#include "internal/FileErrorText.h"
#include "internal/ReadProgress.h"
#include "mesh/MeshFile.h"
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
    const std::size_t slash = path.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || name == L"." || name == L"..")
        return std::string();
    std::string extension = toUtf8Path(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension;
}

namespace {

ImportResult readByExtension(const std::wstring &path, const std::string &extension, bool centre,
                             JobContext &context, const ImportStages &stages)
{
    if (extension == ".step" || extension == ".stp")
        return readStepSolid(path, context, stages);
    if (extension == ".dxf") {
        if (stages)
            stages(1);
        return readDxfDrawing(path, context, stages);
    }
    if (isPcbExtension(extension)) {
        ImportResult result;
        result.error = QCoreApplication::translate("ModelLoader",
                                                   "Importing %1 files is not available yet.")
                           .arg(QString::fromStdString(extension.substr(1)).toUpper());
        std::printf("import of %s not available\n", extension.c_str());
        return result;
    }
    if (extension == ".svg") {
        ImportResult result = readSvgDrawing(path, context, stages);
        if (stages)
            stages(5);
        return result;
    }
    if (extension == ".png" || extension == ".jpg" || extension == ".bmp")
        return readPicture(path, context, stages);
    return readMergedModel(path, centre, context, stages);
}

} // namespace

ImportResult readModelFile(const std::wstring &path, int mode, bool centre, JobContext &context,
                           const ImportStages &stages)
{
    ImportResult result;
    // Nothing of a bad path or a failing file system reaches the caller:
    // the read just answers nothing, and says why.
    try {
        const std::string utf8 = toUtf8Path(path);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::u8path(utf8), ec)) {
            if (ec)
                result.error = fileErrorText(ec);
            return result;
        }
        const std::string extension = importExtension(path, mode);
        std::printf("extension is: %s \n", extension.c_str());
        result = readByExtension(path, extension, centre, context, stages);
        result.path = utf8;
        return result;
    } catch (const JobCancelled &) {
        throw;
    } catch (const std::exception &e) {
        result.nodes.clear();
        result.error = QCoreApplication::translate("ModelLoader", "The file cannot be read: %1")
                           .arg(QString::fromUtf8(e.what()));
        std::printf("error loading file: %s\n", e.what());
        return result;
    }
}
