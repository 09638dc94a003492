#pragma once

// Arc recognition with its work measured, for the tests that keep it linear.

#include "ContourArcs.h"

#include <cstddef>

namespace toolpath::detail {

// Circles grown and points verified by one recognition run never exceed this many: beyond it
// the remaining segments stay off arcs. Failed candidates are regrown from every start vertex,
// which is quadratic on a long shallow run (a densely sampled gentle curve); no real outline
// comes near the budget.
std::size_t arcRecognitionBudget(std::size_t pointCount);

// recognizeContourArcs, adding the steps it took to *work.
std::vector<std::int32_t> recognizeContourArcsCounted(const Clip::PathD &points,
                                                      const MedialAxisOptions &options,
                                                      std::int32_t &counter, std::size_t &work);

} // namespace toolpath::detail
