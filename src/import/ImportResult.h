#pragma once

#include <geometry/mesh/MeshData.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One part of what a file imported, as plain values: a named node of the
// file's tree that the view turns into a mesh. The kind says which fields
// carry it; the others stay empty. Lengths are millimetres, drawings lie in
// the XY plane. Any thread.
struct ImportedNode
{
    enum class Kind
    {
        // Children only: the parent of a model file's mesh tree.
        Group,
        // mesh: triangles of a model file; colour: its diffuse colour, unset
        // for the default white.
        Model,
        // A STEP solid, picked through its children: SolidFaces and
        // SolidEdges, each present when it has positions.
        Solid,
        // mesh: triangles numbered by B-rep face, with the face records.
        SolidFaces,
        // mesh: the boundary lines of the solid's edges.
        SolidEdges,
        // A layer of a DXF drawing: children Polyline and Circle.
        Layer,
        // polylines[0]: one drawn line; name is the prefix of its mesh's name.
        Polyline,
        // centre, radius and segments; name is the prefix of its mesh's name.
        Circle,
        // An SVG drawing: children Segments, in drawing order.
        Drawing,
        // polylines[0]: segment ends in pairs.
        Segments,
        // image: the picture, top row first; size: the plane it is shown on,
        // centred on the origin.
        Picture,
        // polylines: each outline and hole of a traced picture, closed
        // implicitly, in picture pixels (y down).
        Outlines,
    };

    Kind kind = Kind::Group;
    std::string name;
    MeshData mesh;
    std::vector<std::vector<glm::vec3>> polylines;
    glm::vec2 centre{0.0f};
    float radius = 0.0f;
    // The chords a Circle is drawn with.
    int segments = 0;
    QImage image;
    glm::vec2 size{0.0f};
    std::optional<glm::vec3> colour;
    std::vector<ImportedNode> children;
};

// What one file imported: its top-level nodes in order, or none and why.
struct ImportResult
{
    // The file read, in UTF-8; a picture's plane keeps it as its texture.
    std::string path;
    std::vector<ImportedNode> nodes;
    // The user's text of why nothing was imported; empty after a success and
    // for a file that does not exist.
    QString error;
    // What the file holds that was left out or drawn otherwise, one user's
    // text each; set after a success too.
    QStringList notes;

    bool isEmpty() const { return nodes.empty(); }
};

// Receives the stage numbers of a read as the view's progress reports them:
// 1 before reading, 2 after a picture or drawing was read, 3 after a model
// file was read, 4 and 5 around turning it into nodes. Called on the reading
// thread.
using ImportStages = std::function<void(int)>;
