#pragma once

#include "CompressVolume.h"
#include "MillingPreviewDelta.h"
#include "StocksimExport.h"

#include <QByteArray>

#include <array>
#include <cstdint>

// The bodies the preview renderer sends the worker for its copy of the stock: the whole
// volume once (Map), then the changed columns in chunks that fit the transport (Delta).
namespace stocksim {

// Columns one Delta chunk holds at most: 22,288 x (164 + 24) bytes and the fixed fields stay
// below the 4 MiB transport limit.
inline constexpr std::uint64_t kDeltaChunkColumns = 22288;

// "renderer.map": the grid, its columns and the display offset.
STOCKSIM_EXPORT QByteArray encodePreviewMap(const CompressVolume &volume,
                                            const std::array<float, 3> &offset);

// Where a Delta's chunking stands: the run and the columns of it already sent.
struct DeltaCursor
{
    std::uint64_t runIndex = 0;
    std::uint64_t runOffset = 0;
};

// "renderer.delta_chunk": the next chunk of delta from cursor on, which it advances; last is
// set when the chunk holds the delta's end. A delta without runs makes one empty chunk.
// Throws std::runtime_error "Invalid preview delta span" for a run outside the grid or the
// columns.
STOCKSIM_EXPORT QByteArray encodeNextDeltaChunk(const MillingPreviewDelta &delta,
                                                const std::array<float, 3> &offset,
                                                DeltaCursor &cursor, bool &last);

} // namespace stocksim
