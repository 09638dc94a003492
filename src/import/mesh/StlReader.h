#pragma once

#include <geometry/mesh/MeshData.h>

#include <cstddef>
#include <cstdio>
#include <functional>

// Why an STL read gave nothing.
enum class StlReadFailure
{
    None,
    Unreadable, // the file could not be read to its end
    NotStl,     // neither a binary STL nor a text one
    TooLarge,   // more triangles than a model may have
    NotFinite,  // a vertex coordinate is not a finite number
};

// Reads an STL solid, binary or text, into one triangle list: three corners
// of its own per facet with the facet's normal scaled to unit length, no
// texture coordinates (STL has none). A file without normals (all zero) gets its equal
// corners joined within each solid instead, with zero normals for the caller
// to smooth. Several text solids follow one another without sharing corners.
// Binary files are told by their size (84 bytes and 50 per facet), text
// files by "solid".
//
// The file is read in pieces, so memory goes to the mesh alone. progress,
// when set, is called with the share of the bytes read (0..1) between
// pieces; it may throw to stop the read (the exception passes through).
// Any thread.
StlReadFailure readStl(std::FILE *file, long long size, MeshData &mesh,
                       const std::function<void(double)> &progress = {});

// The same from bytes in memory.
StlReadFailure readStl(const char *data, std::size_t size, MeshData &mesh);
