#pragma once

#include "DexelVoxelResult.h"

#include <functional>
#include <string>

namespace gcode {
struct CNC;
}

// Computes the final stock of a program in one blocking call and its closed surface mesh:
// a milling session runs the whole program at the fastest speed on its own thread while the
// caller waits (the options' watchers may stop the read, the moves and the surface), the
// finished volume is copied out and its surface extracted as merged axis-aligned quads. One
// thread at a time; each phase prints a timing line to standard output.
class DexelVoxelRebuilder
{
public:
    // The run on a program record, a file or a text. True and `out` filled on success; false
    // and `out` the empty result otherwise (the builder then back at its defaults). Never
    // throw. A file that cannot be opened fails; no other path is tried.
    bool runFinalResultFromProgram(const gcode::CNC &cnc, DexelVoxelResult &out,
                                   const FinalResultOptions &given);
    bool runFinalResultFromFile(const std::string &path, DexelVoxelResult &out,
                                const FinalResultOptions &given);
    bool runFinalResultFromText(const std::string &text, DexelVoxelResult &out,
                                const FinalResultOptions &given);
    // The run itself, keeping its result in the builder. Never throws.
    bool runFinalResult(const gcode::CNC &cnc, const FinalResultOptions &given);

    // Rebuilds the mesh from the volume. Throws std::length_error for a volume whose columns
    // do not fill its grid or a mesh past 32-bit indices.
    void BuildSurfaceMesh();
    bool hasMesh() const;
    void resetFinalResult();

    const FinalResultOptions &finalResultOptions() const { return options; }
    const stocksim::CompressVolume &finalVolume() const { return volume; }
    const SurfaceMesh &surfaceMesh() const { return mesh; }
    const VoxelGrid &finalVoxelGrid() const { return voxelGrid; }
    // Nothing fills the grid yet; whoever makes one sets it here for writeVoxelRaw.
    VoxelGrid &finalVoxelGrid() { return voxelGrid; }

    // The writers. Each writes nothing, and creates no file, while there is nothing to save:
    // writeObj and writeStl without a mesh, writeVoxelRaw without occupancy bytes. Files are
    // the user's alone and replace an older one only once written completely. Throw
    // std::runtime_error "failed to open <kind> file for writing: <path>" when the file cannot
    // be made and "failed to write <kind> file: <path>" when writing it fails (the older file
    // is then kept); std::length_error past the STL format's 32-bit triangle count.
    void writeObj(const std::string &path) const;
    void writeStl(const std::string &path) const;
    void writeVoxelRaw(const std::string &path) const;

private:
    // BuildSurfaceMesh with `watch` asked as FinalResultOptions::whileMeshing; a false answer
    // throws SurfaceStopped.
    void buildSurface(const std::function<bool(double)> &watch);

    FinalResultOptions options;
    stocksim::CompressVolume volume;
    VoxelGrid voxelGrid;
    SurfaceMesh mesh;
    bool hasResult = false;
};
