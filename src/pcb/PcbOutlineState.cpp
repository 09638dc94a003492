#include "PcbOutlineState.h"

int pcbEffectiveOutlineSide(const PcbProjectState &state)
{
    switch (state.boardMode) {
    case PcbBoardMode::SingleTop:
        return 1;
    case PcbBoardMode::SingleBottom:
        return 2;
    case PcbBoardMode::DoubleSided:
        return state.outlineSourceSide == PcbSide::Bottom ? 2 : 1;
    default:
        return 0;
    }
}

PcbOutlineFallback *pcbFindOutlineFallback(PcbProjectState &state, int side)
{
    for (PcbOutlineFallback &fallback : state.outlineFallbacks)
        if (static_cast<int>(fallback.side) == side)
            return &fallback;
    return nullptr;
}

const PcbOutlineFallback *pcbFindOutlineFallback(const PcbProjectState &state, int side)
{
    return pcbFindOutlineFallback(const_cast<PcbProjectState &>(state), side);
}
