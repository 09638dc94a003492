#pragma once

// One Gerber or Excellon file from disk or memory into a PcbFabricationFile.

#include "GerberParser.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

struct FabricationLayer;
struct PcbFabricationFile;

// Files above this size are refused before anything is read.
constexpr qint64 kMaxFabricationFileBytes = qint64(64) << 20;

// What the user is told about one read, in the user's language: why the file was not read
// (empty when it was) and what was read on an assumption.
struct PcbReadReport
{
    QString declined;
    QStringList notes;
};

// Reads the file at path. False for an empty or unreadable file, binary content, a drill
// report, a file that is neither Gerber nor Excellon (a ".txt" file is Excellon only by its
// content) and a plated-drill Gerber that fails validation; report->declined then says why.
// A file over kMaxFabricationFileBytes throws PcbReadError. Parse errors are stored as the
// layer's parserError and in report->declined, and rethrown (PcbReadError,
// std::invalid_argument, std::out_of_range). Progress gets 1 when reading starts, 4 per
// Gerber block and 5 when a Gerber file is done. The report may be null.
bool readPcbFabricationFile(PcbFabricationFile &file, const QString &path,
                            const PcbReadProgress &progress = PcbReadProgress(),
                            PcbReadReport *report = nullptr);

// The same on text already in memory; extension is the lower-cased suffix with its dot.
bool readPcbFabricationText(PcbFabricationFile &file, std::string_view text,
                            const std::string &extension,
                            const PcbReadProgress &progress = PcbReadProgress(),
                            PcbReadReport *report = nullptr);

// Why a read failed, for the user, from the exception it raised.
QString pcbReadErrorText(const std::exception &error);

// The fields of the first X2 file function ("%TF.FileFunction,..." or "G04 #@! TF...")
// within the first 64 KiB, trimmed and lower-cased; empty when there is none.
std::vector<std::string> gerberFileFunction(std::string_view text);

// Whether a plated-drill Gerber layer holds only dark flashes and draws of positive circle
// apertures (drawn ones are routed slots) and moves.
bool isValidPlatedDrillLayer(const FabricationLayer &layer);
