/*
 * Turns a STEP file into a tree of import nodes. readStepSolid has readStepFile fill two records,
 * faces and boundary lines, and hands them to stepSolidNode, which moves each into a child of one
 * Solid node. A failed read adds no node, just the text stepFailureText picks for the reason.
 */
#include "step/StepImport.h"

#include "ModelImport.h"
#include "internal/FileErrorText.h"
#include "step/internal/StepNesting.h"

#include <QCoreApplication>

#include <utility>

ImportResult readStepSolid(const std::wstring &path, JobContext &context, const ImportStages &)
{
    ImportResult result;
    const std::string utf8 = toUtf8Path(path);
    StepMeshData faces, edges;
    StepReadFailure why = StepReadFailure::None;
    // On failure why holds the reason, and the result goes back with an error and no node added.
    if (!readStepFile(utf8, faces, edges, &why, &context)) {
        result.error = stepFailureText(why);
        return result;
    }
    result.nodes.push_back(stepSolidNode(utf8, faces, edges));
    return result;
}

ImportedNode stepSolidNode(const std::string &name, StepMeshData &faces, StepMeshData &edges)
{
    ImportedNode solid;
    solid.kind = ImportedNode::Kind::Solid;
    solid.name = name;
    // A record without positions gets no child: a shape with lines but no triangles yields a Solid
    // with just "Edges".
    if (!faces.positions.empty()) {
        ImportedNode node;
        node.kind = ImportedNode::Kind::SolidFaces;
        node.name = "Faces";
        node.mesh = std::move(faces);
        solid.children.push_back(std::move(node));
    }
    if (!edges.positions.empty()) {
        ImportedNode node;
        node.kind = ImportedNode::Kind::SolidEdges;
        node.name = "Edges";
        node.mesh = std::move(edges);
        // Set after the move, because the move replaces the whole mesh, its primitive included.
        node.mesh.primitive = MeshPrimitive::Lines;
        solid.children.push_back(std::move(node));
    }
    // A moved-from vector has unspecified contents and a skipped record was never moved, so both
    // are replaced to leave them empty.
    faces = StepMeshData();
    edges = StepMeshData();
    return solid;
}

QString stepFailureText(StepReadFailure why)
{
    switch (why) {
    case StepReadFailure::TooLarge:
        return fileTooLargeText();
    case StepReadFailure::Empty:
        return QCoreApplication::translate("ModelLoader", "The STEP file is empty.");
    case StepReadFailure::Unreadable:
        return QCoreApplication::translate("ModelLoader", "The STEP file cannot be opened.");
    case StepReadFailure::NotStep:
        return QCoreApplication::translate("ModelLoader", "The file is not a readable STEP file.");
    // The number shown is the limit beyond which StepNestingScan refuses the text.
    case StepReadFailure::TooDeep:
        return QCoreApplication::translate("ModelLoader",
                                           "The STEP file nests its lists deeper than %1 levels "
                                           "and is not read.")
            .arg(kMaxStepNesting);
    case StepReadFailure::NoRoots:
        return QCoreApplication::translate("ModelLoader",
                                           "The STEP file holds no shapes to import.");
    case StepReadFailure::TransferFailed:
        return QCoreApplication::translate("ModelLoader",
                                           "The shapes of the STEP file cannot be converted.");
    case StepReadFailure::NoGeometry:
        return QCoreApplication::translate("ModelLoader", "The STEP file holds no geometry.");
    case StepReadFailure::None:
        break;
    }
    return QString();
}
