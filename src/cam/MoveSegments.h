#pragma once

// Generated moves as the toolpath value the preview draws and the export writes.

#include <toolpath/Toolpath.h>
#include <toolpath/path/PathMove.h>

#include <cstddef>
#include <vector>

namespace cam {

// The moves as a preview draws them: a travel that repeats the travel before it exactly
// replaces it. Long lists are walked in pieces side by side on the shared workers.
std::vector<toolpath::PathMove> mergeRepeatedTravels(const std::vector<toolpath::PathMove> &moves);
// The same, a list of at least twice `piece` moves walked in pieces of it (0: one piece).
std::vector<toolpath::PathMove> mergeRepeatedTravels(const std::vector<toolpath::PathMove> &moves,
                                                     std::size_t piece);
// The same, taking the moves: a list in which no travel gives way (a board's millions of moves,
// as a rule) is handed back as it is, without a copy.
std::vector<toolpath::PathMove> mergeRepeatedTravels(std::vector<toolpath::PathMove> &&moves);
// The same, walked as the overload with `piece` walks a list it copies.
std::vector<toolpath::PathMove> mergeRepeatedTravels(std::vector<toolpath::PathMove> &&moves,
                                                     std::size_t piece);
// The merged moves as segment pairs (vertex 2k with vertex 2k + 1), each segment of the kind of
// the move that reaches its end; where a cut leaves the material (the next move a travel or a
// ramp's start) the segment is drawn once more between two zero-length ones. retractBefore
// holds the segment-start flags: 1 on the first vertex and, before a ramp's start, on the four
// added ones. A lone move gives one segment of no length (a drill of one level is still
// drilled); no moves give an empty path. Long lists are made in pieces as mergeRepeatedTravels
// walks them.
toolpath::Toolpath previewSegments(const std::vector<toolpath::PathMove> &merged);
// The same, made in pieces of `piece` moves as mergeRepeatedTravels walks them.
toolpath::Toolpath previewSegments(const std::vector<toolpath::PathMove> &merged,
                                   std::size_t piece);

} // namespace cam
