#pragma once

// Real solid parts from installed packages (OpenCASCADE's samples, FreeCAD's IDF library),
// read with OpenCASCADE alone, and their triangulation as a face-numbered mesh the way the
// STEP reader numbers faces. Parts that are not installed are left out.

#include <geometry/mesh/MeshData.h>

#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

struct SolidPart
{
    std::string path;
    TopoDS_Shape shape;
};

// The installed parts of the list the recognition tests check.
std::vector<SolidPart> installedSolidParts();

// installedSolidParts(), read once per test program.
std::vector<SolidPart> &sharedSolidParts();

// The shape read from a STEP or BRep file; null when it cannot be read.
TopoDS_Shape readSolidShape(const std::string &path);

// Meshes the shape as the STEP reader does and gives each face's nodes their face id (its
// index in the shape's face map), vertices per face.
MeshData triangulateByFace(const TopoDS_Shape &shape);
