// STEP: our whole route (read, transfer, mesh, face-numbered meshes and
// boundary lines) beside OpenCASCADE reading, transferring and meshing the
// same file with the same deflections; and our read to a shape alone (the
// size and nesting checks, read and transfer) beside OpenCASCADE's reader
// alone, which parts the reading from the meshing and the records.

#include "ImportBench.h"

#include <import/step/StepImport.h>
#include <import/step/StepReader.h>

#include <platform/Job.h>

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// Times routes from a STEP file to a shape or a mesh and registers them in two pairs per file,
// each setting an own route beside an OpenCASCADE one. Static initialisation hands addSuite a
// function for the built-in files and a callback for a single path. Both end in addStepPair, which
// binds the path to the four timing functions. The built-in files are a compound of primitives
// written at registration and those installed samples that exist. Each timing function starts
// again from the path in every iteration, and a refused file ends its run with an error instead of
// a time.
void stepThroughImport(benchmark::State &state, const std::string &path)
{
    InlineJobContext context;
    const std::wstring wide = std::filesystem::u8path(path).wstring();
    for (auto _ : state) {
        const ImportResult read = readStepSolid(wide, context);
        if (read.nodes.empty()) {
            state.SkipWithError("the importer refused the file");
            return;
        }
    }
}

void stepOcctAlone(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || reader.TransferRoots() <= 0) {
            state.SkipWithError("OpenCASCADE refused the file");
            return;
        }
        // The transferred roots come back as one shape, so a file with several roots is still
        // measured and meshed in a single pass.
        const TopoDS_Shape shape = reader.OneShape();
        Bnd_Box box;
        BRepBndLib::Add(shape, box, Standard_True);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        // The constructor itself does the meshing. Its linear deflection comes from the longest
        // side of the box, about 120 for the primitives, whose x runs from -60 to 60. The flags
        // make that deflection relative to edge size and let faces mesh in parallel; 0.1 is the
        // angular deflection in radians.
        BRepMesh_IncrementalMesh mesher(shape,
                                        stepLinearDeflection(std::max({x1 - x0, y1 - y0, z1 - z0})),
                                        Standard_True, 0.1, Standard_True);
        benchmark::DoNotOptimize(mesher.IsDone());
    }
}

void stepReadShape(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        TopoDS_Shape shape;
        if (!readStepShape(path, shape)) {
            state.SkipWithError("the reader refused the file");
            return;
        }
        // Using the result keeps the compiler from dropping the read as dead work.
        benchmark::DoNotOptimize(shape.IsNull());
    }
}

void stepOcctReadAlone(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || reader.TransferRoots() <= 0) {
            state.SkipWithError("OpenCASCADE refused the file");
            return;
        }
        const TopoDS_Shape shape = reader.OneShape();
        benchmark::DoNotOptimize(shape.IsNull());
    }
}

void addStepPair(const std::string &path, const std::string &label)
{
    // The callbacks capture the path by value, because they may run after this function has
    // returned and its reference parameter is gone.
    importbench::addPair(
        "step/" + label, [path](benchmark::State &s) { stepThroughImport(s, path); },
        [path](benchmark::State &s) { stepOcctAlone(s, path); }, 1.3);
    importbench::addPair(
        "step-read/" + label, [path](benchmark::State &s) { stepReadShape(s, path); },
        [path](benchmark::State &s) { stepOcctReadAlone(s, path); });
}

// Curved faces of every common kind, so no file has to be installed.
std::string writePrimitives()
{
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    builder.Add(all, BRepPrimAPI_MakeBox(gp_Pnt(-60, -40, 0), 120, 80, 10).Shape());
    builder.Add(all, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 10), gp::DZ()), 20, 40).Shape());
    builder.Add(all, BRepPrimAPI_MakeSphere(gp_Pnt(40, 0, 30), 15).Shape());
    builder.Add(all, BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(-40, 0, 20), gp::DZ()), 15, 4).Shape());
    const std::string path = importbench::workDir() + "/primitives.step";
    STEPControl_Writer writer;
    // Write runs only if the transfer succeeded. Either failure gives an empty path, which the
    // caller takes as "no file" and registers nothing.
    if (writer.Transfer(all, STEPControl_AsIs) != IFSelect_RetDone ||
        writer.Write(path.c_str()) != IFSelect_RetDone)
        return std::string();
    return path;
}

void registerStepBuiltIn()
{
    std::string primitives;
    {
        // The guard lives only in this block, so output is quiet while the file is written and
        // normal again before the pairs are registered.
        importbench::QuietStdout quiet;
        primitives = writePrimitives();
    }
    if (!primitives.empty())
        addStepPair(primitives, "primitives");
    // The sample parts of OpenCASCADE's own package and the largest of FreeCAD's
    // component library, when installed.
    for (const char *name : {"screw.step", "linkrods.step"}) {
        const std::string path = std::string("/usr/share/opencascade/data/step/") + name;
        if (std::filesystem::exists(path))
            addStepPair(path, name);
    }
    const std::string connector = "/usr/share/freecad/Mod/Idf/Idflibs/TSM_104_01_L_DV_A.stp";
    if (std::filesystem::exists(connector))
        addStepPair(connector, "TSM_104_01_L_DV_A.stp");
}

// Initialising this constant is what registers the suite; no other code here calls
// registerStepBuiltIn. A path given to the callback serves as its own label.
const bool stepRegistered = importbench::addSuite(
    {"step", {".step", ".stp"}, registerStepBuiltIn, [](const std::string &path) {
         addStepPair(path, path);
     }});

} // namespace
