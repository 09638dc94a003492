#pragma once

// One Gerber or Excellon file from disk or memory into a PcbFabricationFile.

#include "GerberParser.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

struct FabricationLayer;
struct PcbFabricationFile;

// Files above this size are refused before anything is read.
constexpr qint64 kMaxFabricationFileBytes = qint64(64) << 20;

// Reads the file at path. False for an empty or unreadable file, a ".txt" file that is
// neither Excellon nor Gerber and a plated-drill Gerber that fails validation. A file over
// kMaxFabricationFileBytes throws PcbReadError. Parse errors are stored as the layer's
// parserError and rethrown (PcbReadError, std::invalid_argument, std::out_of_range).
// Progress gets 1 when reading starts, 4 per Gerber block and 5 when a Gerber file is done.
bool readPcbFabricationFile(PcbFabricationFile &file, const QString &path,
                            const PcbReadProgress &progress = PcbReadProgress());

// The same on text already in memory; extension is the lower-cased suffix with its dot.
bool readPcbFabricationText(PcbFabricationFile &file, std::string text,
                            const std::string &extension,
                            const PcbReadProgress &progress = PcbReadProgress());

// The fields of the first X2 file function ("%TF.FileFunction,..." or "G04 #@! TF...")
// within the first 64 KiB, trimmed and lower-cased; empty when there is none.
std::vector<std::string> gerberFileFunction(std::string_view text);

// Whether a plated-drill Gerber layer holds only dark flashes and draws of positive circle
// apertures (drawn ones are routed slots) and moves.
bool isValidPlatedDrillLayer(const FabricationLayer &layer);
