#pragma once

#include <geometry/Box3.h>
#include <import/ImportResult.h>
#include <import/ModelImport.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ImageEditState;
class JobContext;
class Mesh;

// Turns a file the user chose into meshes for the 3D view, by extension:
// mesh formats through assimp, STEP solids through OpenCASCADE, PNG, JPG and
// BMP pictures as a textured plane, SVG drawings as line meshes, DXF drawings
// as line meshes grouped by layer, board files as their layer previews (drill
// groups, or "basic" and "pad" outlines). The import area reads the file (readModelFile and
// its routes); the loader builds the meshes of what it read.
//
// Every answered mesh is new and belongs to the caller (who adds it to the
// scene); loadedMeshes only remembers them. Failures never throw: they give
// an empty list and a translated text in lastError. GUI thread; no GL context
// is needed (buffers and programs are made at the first draw).
//
// For reads that must not hold the GUI thread, load comes in two steps:
// read() on a worker (a Job), build() with its result on the GUI thread.
class ModelLoader
{
public:
    // Picture planes go through the application's image builder; without
    // one the loader uses a builder of its own.
    explicit ModelLoader(ImageEditState *imageBuilder = nullptr);
    ~ModelLoader();
    ModelLoader(const ModelLoader &) = delete;
    ModelLoader &operator=(const ModelLoader &) = delete;

    // mode 1 takes the PCB route whatever the extension. centre moves a
    // merged model's box centre to the origin. read() then build().
    std::vector<Mesh *> load(const std::wstring &path, int mode, bool centre);
    // All meshes of the file in one mesh, each placed by its node transforms.
    std::vector<Mesh *> loadMergedModel(const std::wstring &path, bool centre);
    // A parent named after the file with one child per mesh of the file.
    std::vector<Mesh *> loadModelTree(const std::wstring &path, bool centre);
    // A STEP solid as one model root with "Faces" and "Edges" children.
    std::vector<Mesh *> loadStep(const std::wstring &path);
    // A plane of 0.1 mm per pixel, centred on the origin in the XY plane.
    std::vector<Mesh *> loadImagePlane(const std::wstring &path);
    // A line-mesh tree of the drawing's paths in millimetres (SvgLoader).
    std::vector<Mesh *> loadSvg(const std::wstring &path);
    // One group mesh per DXF layer, in layer-name order, holding a line mesh
    // per polyline, circle and arc of the drawing in the XY plane.
    std::vector<Mesh *> loadDxf(const std::wstring &path);

    // The first step of load: reads the file into plain nodes. Any thread:
    // it touches no loader; stages get the stage numbers on that thread. A
    // cancel of the context ends it with JobCancelled.
    static ImportResult read(const std::wstring &path, int mode, bool centre,
                             JobContext &context, const ImportStages &stages = {});
    // The second step, on the GUI thread: the meshes of a read, which are
    // added to loadedMeshes; lastError takes the read's reason.
    std::vector<Mesh *> build(ImportResult result);

    std::vector<Mesh *> loadedMeshes;
    Box3 bounds;
    // Stages of a load: 1 before reading, 2 picture, 3 read, 4 and 5 around
    // building the meshes. Unset: not reported.
    std::function<void(int)> progress;
    // Why the last call answered nothing; empty after a success.
    QString lastError;
    // What the last file read held that was left out or drawn otherwise.
    QStringList lastNotes;

private:
    void stage(int n) const;
    ImportStages stages() const;
    std::vector<Mesh *> meshesOf(ImportResult result);

    std::unique_ptr<ImageEditState> ownImages;
    ImageEditState *images = nullptr;
};
