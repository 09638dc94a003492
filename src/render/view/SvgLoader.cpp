/*
 * Reads a drawing from a path or from text in memory, runs the reader inline on a local job
 * context, and passes both results through one helper that picks the root mesh.
 */
#include "internal/SvgLoader.h"

#include "ImportedMeshes.h"

#include <import/svg/SvgImport.h>
#include <platform/Job.h>

#include <vector>

namespace {

Mesh *drawingRoot(ImportResult result, QString *error)
{
    // A caller's error string is overwritten on success too, so it never keeps an older message.
    if (error)
        *error = result.error;
    const std::vector<Mesh *> meshes = buildImportedMeshes(result, nullptr);
    return meshes.empty() ? nullptr : meshes.front();
}

} // namespace

Mesh *SvgLoader::load(const std::wstring &path, const std::function<void(int)> &progress,
                      QString *error)
{
    InlineJobContext context;
    return drawingRoot(readSvgDrawing(path, context, progress), error);
}

Mesh *SvgLoader::loadData(const std::string &data, const std::string &name,
                          const std::function<void(int)> &progress, QString *error)
{
    InlineJobContext context;
    return drawingRoot(readSvgText(data, name, context, progress), error);
}
