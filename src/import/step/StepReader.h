#pragma once

#include <geometry/mesh/MeshData.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class JobContext;
class TopoDS_Shape;

// Why a STEP read gave nothing.
enum class StepReadFailure
{
    None,
    Unreadable,     // not a regular file, or it could not be opened or read
    Empty,          // nothing in it
    TooLarge,       // beyond kMaxStepFileBytes or kMaxStepVertices
    NotStep,        // the STEP reader refused the text, or failed on it
    TooDeep,        // lists nested beyond kMaxStepNesting
    NoRoots,        // nothing transferable in it
    TransferFailed, // no root could be turned into a shape
    NoGeometry,     // the shape is null or has no extent at all
};

// Largest STEP text read; OpenCASCADE holds many times the text's size while
// reading, so this stays well below the mesh-file bound.
constexpr long long kMaxStepFileBytes = 256LL * 1024 * 1024;
// Most face vertices of one STEP model.
constexpr long long kMaxStepVertices = 64LL * 1024 * 1024;

// Reads a STEP file, meshes its shape and fills the faces and edges records
// (replaced on success, left alone on failure). Messages go to stdout and
// stderr; why, when given, says what failed. Never throws for bad input.
// With a context, the transfer and the meshing report their progress to it
// and stop when it is cancelled, which ends the read with JobCancelled. Any
// thread. The text's nesting is measured before OpenCASCADE sees it; any
// failure of OpenCASCADE on a file refuses that file.
bool readStepFile(const std::string &utf8Path, StepMeshData &faces, StepMeshData &edges,
                  StepReadFailure *why = nullptr, JobContext *context = nullptr);

// The same from an open stream, for callers that open the file themselves
// (one the project holds, say) instead of handing over a path; name only
// labels messages. The stream's remaining size is bounded as for a file.
bool readStepStream(std::istream &in, const std::string &name, StepMeshData &faces,
                    StepMeshData &edges, StepReadFailure *why = nullptr,
                    JobContext *context = nullptr);

// The linear deflection (relative) the shape is meshed with, from the largest
// extent of its box: finer for small parts.
double stepLinearDeflection(double largestExtent);
// Pads a line index list with its last index to a multiple of three.
void padEdgeIndices(std::vector<std::uint32_t> &indices);

// The face records and neighbour lists of the STEP file's model, read again the way
// readStepFile reads it (the same bounds and checks), numbered as the read numbered its faces;
// numberedFaces gets the highest face id its triangles carry, as an import's faceCount.
// False, with all left alone, when the file cannot be read.
bool readStepFaceRecords(const std::string &utf8Path, std::vector<FaceRecord> &records,
                         std::vector<std::vector<std::int32_t>> &neighbours,
                         std::int32_t &numberedFaces, StepReadFailure *why = nullptr,
                         JobContext *context = nullptr);

// The shape of a STEP file, read with the bounds and checks of readStepFile but neither
// meshed nor converted. False, with shape left alone, when the file cannot be read.
bool readStepShape(const std::string &utf8Path, TopoDS_Shape &shape,
                   StepReadFailure *why = nullptr);
