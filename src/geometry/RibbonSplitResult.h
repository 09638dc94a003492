#pragma once

#include "ClipTypes.h"

#include <string>

namespace Utility {

// Messages of a failed ribbon split, kept as the toolpath code has always reported them.
namespace RibbonTexts {
inline constexpr char kInvalidInput[] = "输入数据无效";
inline constexpr char kNoRibbon[] = "未找到有效的 Ribbon 轮廓";
inline constexpr char kAnchorsCoincide[] = "切割锚点重合";
} // namespace RibbonTexts

// A closed ribbon opened at the two anchors of a cut line: first is the arc that leaves the
// first anchor in the cut line's direction. On failure both arcs are empty.
struct RibbonSplitResult
{
    bool ok = false;
    std::string message;
    Clip::PathD first;
    Clip::PathD second;
};

} // namespace Utility
