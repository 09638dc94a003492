#pragma once

#include <project/Tool.h>
#include <project/ToolMaterialProperty.h>

#include <QString>

// The cutting data of one tool for one material; the library's name for the
// project model's per-material entry.
using CutterProperties = ToolMaterialProperty;

// Copies the cutting values of the first per-material entry whose material is
// `materialId` into the tool's top-level values (feeds, speed, step down, step
// over in per cent and mm, coolant, material name and entry id). Without such
// an entry the tool is left as it was.
void applyLibraryToolDefaults(Tool &tool, const QString &materialId);
