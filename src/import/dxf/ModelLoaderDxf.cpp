// The DXF route of the model loader: one line mesh per converted object,
// grouped under one mesh per layer.

#include "ArcGeometry.h"
#include "LineGeometry.h"
#include "ModelLoader.h"
#include "dxf/Arc.h"
#include "dxf/Circle.h"
#include "dxf/DxfReader.h"
#include "dxf/LineList.h"

#include <render/primitives/CircleGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshInstanceLineMaterial.h>

#include <QCoreApplication>

#include <map>
#include <memory>

namespace {

// Kind of the mesh that groups the line meshes of one layer.
constexpr int kDxfLayerGroupKind = 256;

// Picks the geometry by g.type, which must agree with the object's real class because the casts
// are unchecked. Arcs and polylines are both drawn from their stored points; a circle is built
// from its centre and radius. Other types give null, which the caller has to skip.
std::unique_ptr<Mesh> dxfEntityMesh(const dxfwrap::Geometry2D &g)
{
    Geometry *geometry = nullptr;
    const char *prefix = "";
    switch (g.type) {
    case dxfwrap::Geometry2D::TypeLineList: {
        auto *line = new LineGeometry;
        line->setPolyline(static_cast<const dxfwrap::LineList &>(g).points, 0.0f);
        geometry = line;
        prefix = "spline_";
        break;
    }
    case dxfwrap::Geometry2D::TypeCircle: {
        const auto &c = static_cast<const dxfwrap::Circle &>(g);
        auto *circle = new CircleGeometry(c.radius);
        circle->setCircle(c.center, c.radius, 0.0f);
        geometry = circle;
        prefix = "circle_";
        break;
    }
    case dxfwrap::Geometry2D::TypeArc: {
        auto *line = new LineGeometry;
        line->setPolyline(static_cast<const dxfwrap::Arc &>(g).points, 0.0f);
        geometry = line;
        prefix = "arc_";
        break;
    }
    default:
        return nullptr;
    }
    auto mesh = std::make_unique<Mesh>(geometry, new MeshInstanceLineMaterial(glm::vec3(1.0f)),
                                       MeshKind::Shape);
    mesh->name = prefix + mesh->name;
    return mesh;
}

} // namespace

// Reads the drawing, turns each remaining object into a mesh and gathers the meshes by layer. The
// groups come back as raw pointers that no smart pointer here owns any more, and an empty result
// comes with lastError set.
std::vector<Mesh *> ModelLoader::loadDxf(const std::wstring &path)
{
    std::vector<std::unique_ptr<dxfwrap::Geometry2D>> geometries;
    dxfwrap::DxfReadReport report;
    {
        // The reader lives only in this block, so the block definitions it still holds are freed
        // before the meshes are built. The geometry is moved out and the report copied while it
        // exists.
        dxfwrap::DxfReader reader(path);
        geometries = std::move(reader.geometries);
        report = reader.report;
    }
    stage(2);
    // The map returns the layers sorted by name; inside a layer the conversion order is kept.
    std::map<std::string, std::vector<std::unique_ptr<Mesh>>> layers;
    for (std::unique_ptr<dxfwrap::Geometry2D> &g : geometries) {
        // Its points already live on in the piece that took it, so a mesh of its own would draw
        // them twice.
        if (g->type == dxfwrap::Geometry2D::TypeJoined)
            continue;
        auto &list = layers[g->layer];
        std::unique_ptr<Mesh> mesh = dxfEntityMesh(*g);
        // The converted object is not needed once its mesh exists.
        g.reset();
        stage(4);
        if (mesh) {
            mesh->updateBoundingBox();
            list.push_back(std::move(mesh));
        }
    }
    std::vector<Mesh *> result;
    for (auto &[layer, meshes] : layers) {
        auto group = std::make_unique<Mesh>(layer, nullptr, MeshKind::Ordinary);
        group->kind = kDxfLayerGroupKind;
        for (std::unique_ptr<Mesh> &m : meshes)
            group->add(m.release());
        group->name = layer;
        result.push_back(group.release());
    }
    stage(5);
    // Only a load without a single group sets an error text; a drawing that lost some of its
    // entities returns its groups without one.
    if (result.empty()) {
        if (report.tooLarge)
            lastError =
                QCoreApplication::translate("ModelLoader", "The file is too large to import.");
        else if (!report.read)
            lastError =
                QCoreApplication::translate("ModelLoader", "The DXF drawing cannot be read.");
        else
            lastError = QCoreApplication::translate(
                "ModelLoader", "The DXF drawing holds nothing that can be imported.");
    }
    return result;
}
