#pragma once

// Largest model file a mesh reader takes and most vertices of one load: a file beyond them is
// refused before memory is spent on it. The model import and the four-axis planner's OBJ
// reader share them, so a file one reads the other reads too.
constexpr long long kMaxModelFileBytes = 1024LL * 1024 * 1024;
constexpr long long kMaxModelVertices = 64LL * 1024 * 1024;
