#pragma once

#include "ExportSnapshot.h"

#include <toolpath/fitting/PathGenParams.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class JobContext;

namespace gcode {

// The writer the export calls for one preview mesh.
enum class ExportWriter
{
    None, // nothing is written for the mesh
    LaserRaster,
    MillingPath,
    FullPathArcs,
    FullPath,
    ModalPath,
    IndexedRotaryPath,
    RotaryPath,
    TangentialKnifePath,
};

// The writer for a preview mesh of an operation of this type (PathType), by the type, the
// project's arc-fitting switch and what the mesh holds: a plane for laser images, a toolpath for
// every other type, and a toolpath polyline mesh for the types without a writer of their own.
ExportWriter chooseWriter(std::int32_t type, bool arcFitting, const ExportToolpath &mesh);

// Default request fields with those of the tool filled: type, radius (half the diameter), angle,
// half angle, tip radius (half the tip diameter), corner radius, number, spindle speed, feeds,
// step-down, step-over, coolant and name; the tool id stays empty. The job builders and the
// export's milling parameters both start from it. Pure; any thread.
toolpath::PathGenParams makeToolParams(const ExportTool &tool);

// The writer parameters of the meshes an operation made with its tool at toolIndex: the laser
// image, laser vector or milling parameters. mode is 1 for the work area's preview, 0 for a file
// or sending. Throws GcodeError when a milling operation has no tool at toolIndex.
toolpath::PathGenParams exportParams(const ExportOperation &operation, std::int32_t toolIndex,
                                     int mode);

// A height of an operation at which its rapids would run at or below the stock's top.
struct RapidHeightProblem
{
    enum class Height
    {
        Clearance, // safeZ: after a tool change and at the end
        Retract,   // startZ: between the cuts
    };
    std::size_t operation = 0; // index into the operations
    Height height = Height::Clearance;
    double value = 0.0; // mm
};

// The clearance and retract heights of the milling operations that are not above the project's
// stock top, in operation order, the clearance height first; none when the stock top is not
// known. The laser and rotary operations measure their heights otherwise and are left out.
// Pure; any thread.
std::vector<RapidHeightProblem> rapidHeightProblems(const ExportProject &project,
                                                    const std::vector<ExportOperation> &operations);

struct ExportOptions
{
    int mode = 0; // 1 for the work area's preview, 0 for a file or sending
    // A program for a machine (mode 0) refuses the heights rapidHeightProblems finds; one only
    // simulated (the sources of a rest machining) need not.
    bool forMachine = true;
    // The thumbnail picture as PNG bytes; empty for a program without a thumbnail block.
    QByteArray thumbnailPng;
    // The job the export runs in, or null: its cancel is looked at before every operation, mesh
    // and block of a long toolpath and stops the export, and its progress gets the share of the
    // operations written. Called on the export's thread only.
    JobContext *job = nullptr;
    // Threads the meshes are written on, in blocks of about blockPoints toolpath points: 0 as
    // many as the shared workers, 1 the calling thread alone (a large toolpath's arc fitting and
    // walk too); 0 points the export's own size.
    // The program is the same for any of them.
    unsigned threads = 0;
    std::size_t blockPoints = 0;
};

enum class ExportStatus
{
    Done,
    // A four-axis job among other operations, or one without a program for its current tools:
    // it is exported alone and complete, or not at all.
    FourAxisNotAlone,
    Cancelled,
};

struct ExportResult
{
    ExportStatus status = ExportStatus::Done;
    std::string text; // the program; empty unless Done
    // The blocks written ahead on helpers whose text was taken, and those of a run on helpers
    // written in their turn: their guessed start was not the writer's state, or they follow a
    // mesh written alone and were not written ahead.
    std::size_t blocksTaken = 0;
    std::size_t blocksRewritten = 0;
};

// The program of these operations, in order: the header, an empty line, "G90 G21", for each
// operation its ";@FNK|TOOLPATH_START|toolpath_number=" line and the texts the chosen writers
// give for its meshes (tool index by tool index, all through one writer state), the end block
// ("M05", "M322" after a laser operation, then "M05", "G28", "M02") and the thumbnail block. A
// four-axis job alone gives the header, an empty line and its own program. Throws what the
// writers throw (std::out_of_range for a toolpath list shorter than its points, GcodeError for
// toolpaths the arc writer cannot fit) and GcodeError for an operation without the tool of its
// meshes, two different tools of one number or, for a machine (mode 0, forMachine), a height
// from rapidHeightProblems. Any thread but the shared workers', whose tasks it waits for.
ExportResult exportProgram(const ExportProject &project,
                           const std::vector<ExportOperation> &operations,
                           const ExportOptions &options = {});

// The thumbnail block: ";(thumbnail_image_begin)", the Base64 text of the PNG bytes in lines of
// ";" and at most 100 characters, ";(thumbnail_image_end)". Empty for no bytes.
std::string thumbnailBlock(const QByteArray &png);

} // namespace gcode
