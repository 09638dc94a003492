#pragma once

#include <memory>
#include <string>
#include <vector>

class DesignAreaController;
class ImageEditState;
class Mesh;
class ProjectManager;
class QColor;

// Pictures of the work area's scene traced into outlines, and 3D models outlined into a vector
// entry of the project's current design item. GUI thread.
class ImageTracing
{
public:
    // Both outlive the tracing; the controller's scene and view are read at each call.
    ImageTracing(ProjectManager &project, DesignAreaController &controller);

    // Each selected picture (kind 32) traced anew in selection order, its earlier trace meshes
    // and every earlier preview taken out first: as previews (listed in tracePreviewIds too),
    // or with applyTrace as final outlines, which the picture keeps as its trace meshes.
    void previewTrace(int cutOff, int threshold, const QColor &colour, bool flag, double smoothness,
                      double optimize);
    void applyTrace(int cutOff, int threshold, const QColor &colour, double smoothness,
                    double optimize);
    // The current design item's picture entries whose first mesh is selected are hidden with
    // their meshes, which leave the selection.
    void hideTracedImages();
    // The outline of the selected models, seen from above, into the design item's vector
    // entry named after the first model's file (made when missing): 0, or -1 when nothing is
    // selected, something selected is no model or there is no design item.
    int traceModelContour();
    // The picture state of the traces: the view's, else the controller's own.
    ImageEditState *traceState();
    // The trace meshes of the selected pictures and every trace preview leave the scene; the
    // selected pictures lose their outlines.
    void discardTracePreviews();
    // The image-trace previews' uuids.
    std::vector<std::string> tracePreviewIds;

private:
    void traceSelectedPictures(bool preview, int cutOff, int threshold, const QColor &colour,
                               bool flag, double smoothness, double optimize);
    void removeTraceMeshesOf(Mesh *picture);

    ProjectManager &m_project;
    DesignAreaController &m_controller;
    std::shared_ptr<ImageEditState> m_ownTraceState;
};
