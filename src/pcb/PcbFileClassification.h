#pragma once

// Board side and layer type of a fabrication file from its suffix, the first bytes of its
// content and the words of its name, and the identity of imported files. Pure functions.

#include <project/PcbProjectState.h>

#include <QString>
#include <QStringList>

struct PcbFileClassification
{
    PcbSourceSide sourceSide = PcbSourceSide::Unknown;
    PcbLayerType layerType = PcbLayerType::Unknown;
    bool conflict = false;
};

struct PcbContentHint
{
    PcbSourceSide sourceSide = PcbSourceSide::Unknown;
    PcbLayerType layerType = PcbLayerType::Unknown;
};

// Whether the lower-cased suffix is one of the 34 the import accepts.
bool isSupportedPcbFileSuffix(const QString &path);
// Those suffixes, lower case, without the dot.
const QStringList &supportedPcbFileSuffixes();
PcbFileClassification classifyPcbFile(const QString &path);
// From the first 64 KiB: an Excellon header, the X2 file function or side keywords.
PcbContentHint readPcbContentHints(const QString &path);
// "_" + the file name's words, lower case, each followed by "_" ("TopLayer.GTL" gives
// "_top_layer_gtl_").
QString fileNameTokenString(const QString &path);
bool containsNameToken(const QString &tokens, const QStringList &keywords);
bool containsNameToken(const QString &tokens, const QString &keyword);

// The clean canonical path, or the clean absolute path of a file that does not exist.
QString normalizedFilePath(const QString &path);
// SHA-256 of the whole content as 64 lower-case hex digits, read in pieces; empty when the
// file cannot be read.
QString fileContentSha256(const QString &path);
