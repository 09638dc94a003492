#pragma once

#include "ImportResult.h"

#include <string>
#include <vector>

class JobContext;

// What a file the import reads holds, for grouping formats in file dialogs.
enum class ImportFormatKind { Model, Drawing, Picture };

struct ImportFormat
{
    ImportFormatKind kind;
    // Lower case, without the dot.
    const char *extension;
};

// Every extension readModelFile has a reader for, grouped by kind in the order dialogs list
// them. PCB files are not among them: a board project takes them through its own pages.
const std::vector<ImportFormat> &importFormats();

// Reading a model, drawing or picture file into plain nodes, by extension:
// ".step" and ".stp" a STEP solid, ".dxf" a drawing's layers, ".svg" a
// drawing, ".png", ".jpg", ".jpeg" and ".bmp" a picture, the PCB extensions a board
// layer's preview (readPcbPreview), anything else a mesh file through assimp as one
// merged model. mode 1 takes the PCB route whatever the extension; centre
// moves a merged model's box centre to the origin.
//
// Any thread. Reads stop at the context's cancel with JobCancelled; every
// other failure gives an empty result with the reason (none for a file that
// does not exist), never an exception.
ImportResult readModelFile(const std::wstring &path, int mode, bool centre, JobContext &context,
                           const ImportStages &stages = {});

// The route readModelFile takes for a file name: its extension from the last
// dot, lower-cased in ASCII (".gbr" in mode 1), empty without a dot.
std::string importExtension(const std::wstring &path, int mode);
// True for the extensions of PCB fabrication files.
bool isPcbExtension(const std::string &extension);

// The path as UTF-8; throws std::range_error ("bad conversion") on a unit
// that is no Unicode scalar value.
std::string toUtf8Path(const std::wstring &path);
