#pragma once

#include "../ImportResult.h"

#include <string>

class JobContext;

// An SVG drawing as one Drawing node "svg file" with a Segments node
// "SvgShape" per path that yields a segment, in drawing order: segment ends
// in pairs, in millimetres in the XY plane with y up, a drawing pixel being
// 1/72 inch. None and the reason when the drawing cannot be read or has no
// segment. Stages: 2 after reading, 4 after the parsed drawing was released.
// Any thread; a cancel of the context ends it with JobCancelled.
ImportResult readSvgDrawing(const std::wstring &path, JobContext &context,
                            const ImportStages &stages = {});
// The same from the file's bytes; name goes to the log.
ImportResult readSvgText(const std::string &data, const std::string &name, JobContext &context,
                         const ImportStages &stages = {});
