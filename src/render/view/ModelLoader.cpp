/*
 * Each load runs a reader of the import area on the calling thread with an inline job context,
 * then hands the result to meshesOf, which takes over the error and notes and builds the meshes.
 * Only build, and load through it, also appends to loadedMeshes. SVG drawings take another path:
 * SvgLoader makes the mesh tree itself and writes lastError directly.
 */
#include "ModelLoader.h"

#include "ImportedMeshes.h"
#include "internal/SvgLoader.h"

#include "../scene/ImageAttributes.h"

#include <import/dxf/DxfImport.h>
#include <import/mesh/MeshFile.h>
#include <import/picture/PictureImport.h>
#include <import/step/StepImport.h>
#include <platform/Job.h>

#include <utility>

// images may point at ownImages, so ownImages has to be initialised first; the order of the two
// declarations in the class ensures it.
ModelLoader::ModelLoader(ImageEditState *imageBuilder)
    : ownImages(imageBuilder ? nullptr : std::make_unique<ImageEditState>()),
      images(imageBuilder ? imageBuilder : ownImages.get())
{
}

ModelLoader::~ModelLoader() = default;

void ModelLoader::stage(int n) const
{
    if (progress)
        progress(n);
}

ImportStages ModelLoader::stages() const
{
    // The callback captures this, so it must not outlive the loader. progress is looked up at each
    // call and may be set or replaced between stages.
    return [this](int n) { stage(n); };
}

ImportResult ModelLoader::read(const std::wstring &path, int mode, bool centre,
                               JobContext &context, const ImportStages &stages)
{
    return readModelFile(path, mode, centre, context, stages);
}

std::vector<Mesh *> ModelLoader::meshesOf(ImportResult result)
{
    lastError = result.error;
    lastNotes = result.notes;
    return buildImportedMeshes(result, images);
}

std::vector<Mesh *> ModelLoader::build(ImportResult result)
{
    std::vector<Mesh *> meshes = meshesOf(std::move(result));
    loadedMeshes.insert(loadedMeshes.end(), meshes.begin(), meshes.end());
    return meshes;
}

std::vector<Mesh *> ModelLoader::load(const std::wstring &path, int mode, bool centre)
{
    InlineJobContext context;
    return build(read(path, mode, centre, context, stages()));
}

std::vector<Mesh *> ModelLoader::loadMergedModel(const std::wstring &path, bool centre)
{
    InlineJobContext context;
    return meshesOf(readMergedModel(path, centre, context, stages()));
}

std::vector<Mesh *> ModelLoader::loadModelTree(const std::wstring &path, bool centre)
{
    InlineJobContext context;
    return meshesOf(readModelTree(path, centre, context, stages()));
}

std::vector<Mesh *> ModelLoader::loadStep(const std::wstring &path)
{
    InlineJobContext context;
    return meshesOf(readStepSolid(path, context, stages()));
}

std::vector<Mesh *> ModelLoader::loadImagePlane(const std::wstring &path)
{
    InlineJobContext context;
    return meshesOf(readPicture(path, context, stages()));
}

std::vector<Mesh *> ModelLoader::loadSvg(const std::wstring &path)
{
    SvgLoader loader;
    // meshesOf is not run on this path, so the notes of the file read before are dropped here.
    lastNotes.clear();
    Mesh *root = loader.load(path, stages(), &lastError);
    if (!root)
        return {};
    return {root};
}

std::vector<Mesh *> ModelLoader::loadDxf(const std::wstring &path)
{
    InlineJobContext context;
    return meshesOf(readDxfDrawing(path, context, stages()));
}
