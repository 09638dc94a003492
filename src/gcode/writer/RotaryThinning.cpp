#include "internal/RotaryThinning.h"

#include "../text/GcodeNumbers.h"

#include <cmath>

namespace gcode {

namespace {

bool between(double low, double value, double high)
{
    return (low <= value && value <= high) || (low >= value && value >= high);
}

// Keeps the moves keep(k) accepts, deciding every k on the moves as they stood before the pass.
// A kept move is never written past the one that decides, so the neighbours read are intact.
template <typename Keep>
void keepWhere(std::vector<RotaryMove> &moves, Keep &&keep)
{
    std::size_t kept = 0;
    RotaryMove before; // moves[k - 1] as it stood, which the write of k - 1 may have replaced
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const RotaryMove current = moves[k];
        if (keep(k, before, current))
            moves[kept++] = current;
        before = current;
    }
    moves.resize(kept);
}

} // namespace

void appendRotaryMove(std::string &out, const RotaryMove &move)
{
    // Word by word rather than through appendShortest: its format string would be read again
    // for every number of a million-line program.
    char head[3] = {'G', move.rapid ? '0' : '1', ' '};
    out.append(head, 3);
    const auto word = [&](char letter, double value) {
        out += letter;
        detail::appendShortestNumber(out, value);
        out += ' ';
    };
    if (move.has(RotaryMove::X))
        word('X', move.x);
    if (move.has(RotaryMove::Z))
        word('Z', move.z);
    if (move.has(RotaryMove::A))
        word('A', move.a);
    if (move.has(RotaryMove::F))
        word('F', move.f);
    out += '\n';
}

void thinPureXMoves(std::vector<RotaryMove> &moves)
{
    const std::size_t n = moves.size();
    auto pureX = [](const RotaryMove &m) { return !m.rapid && m.words == RotaryMove::X; };
    keepWhere(moves, [&](std::size_t k, const RotaryMove &prev, const RotaryMove &m) {
        if (!(k >= 1 && k + 2 <= n && pureX(prev) && pureX(m) && pureX(moves[k + 1])))
            return true;
        const double next = moves[k + 1].x;
        return !((prev.x < m.x && m.x < next) || (prev.x > m.x && m.x > next));
    });
}

void thinClearanceMoves(std::vector<RotaryMove> &moves, double safeZ)
{
    const std::size_t n = moves.size();
    double currentZ = -9999999.0;
    auto xMove = [](const RotaryMove &m) {
        return !m.rapid && m.has(RotaryMove::X) && !m.has(RotaryMove::Z)
            && !m.has(RotaryMove::F);
    };
    keepWhere(moves, [&](std::size_t k, const RotaryMove &prev, const RotaryMove &m) {
        if (m.has(RotaryMove::Z))
            currentZ = m.z;
        if (!(k >= 1 && k + 2 <= n && xMove(prev) && xMove(m) && xMove(moves[k + 1])))
            return true;
        const double next = moves[k + 1].x;
        return !(between(prev.x, m.x, next) && std::fabs(prev.x - m.x) <= 1.0
                 && std::fabs(next - m.x) <= 1.0 && currentZ + 0.01 >= safeZ);
    });
}

void thinRapidRuns(std::vector<RotaryMove> &moves, double safeHeight, double startZ)
{
    const std::size_t n = moves.size();
    // Whether each move stays at or above the safe height, at the Z in force before it and at
    // its own Z.
    std::vector<char> high(n, 0);
    double z = startZ;
    for (std::size_t k = 0; k < n; ++k) {
        const double before = z;
        if (moves[k].has(RotaryMove::Z))
            z = moves[k].z;
        high[k] = moves[k].rapid && before + 0.01 >= safeHeight && z + 0.01 >= safeHeight;
    }
    keepWhere(moves, [&](std::size_t i, const RotaryMove &, const RotaryMove &) {
        return !(i >= 2 && i + 3 <= n && high[i - 2] && high[i - 1] && high[i] && high[i + 1]
                 && high[i + 2]);
    });
}

} // namespace gcode
