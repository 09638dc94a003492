#pragma once

// The parts of the console line check: the words a line reads as, the G and M groups,
// and the run of one block against the travel.

#include "../session/MdiLineChecker.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A named namespace: unity builds join this file with others of the area.
namespace mdiline {

using Verdict = MdiLineChecker::Verdict;
using Result = MdiLineChecker::Result;
using State = MdiLineChecker::State;
using Axes = MdiLineChecker::Axes;

// No length, feed or speed the console needs is larger; bigger numbers overflow the arc
// geometry long before they mean anything to the machine.
constexpr double kMaxNumber = 1e6;
constexpr double kInch = 25.4;

inline Result fail(Verdict verdict, std::string word = std::string(), char axis = 0)
{
    Result r;
    r.verdict = verdict;
    r.word = std::move(word);
    r.axis = axis;
    return r;
}

struct Word
{
    char letter = 0;
    double value = 0;
    std::string text;
};

enum class Kind
{
    Empty,
    Gcode,
    Jog,
    Home,
    Query,
    Text,
};

struct Block
{
    Kind kind = Kind::Empty;
    std::vector<Word> words;
};

Result parse(const std::string &line, Block &block, bool buffered = false);

// The G or M code times ten, -1 when it is no such number.
int codeOf(double value);

enum Group
{
    GMotion,
    GNonModal,
    GPlane,
    GUnits,
    GDistance,
    GSystem,
    GToolLength,
    GCutterComp,
    GPath,
    GFeedMode,
    GroupCount
};

int groupOf(int g);

enum MGroup
{
    MStop,
    MSpindle,
    MCoolant,
    MToolChange,
    MGroupCount
};

int mGroupOf(int m);
char axisLetter(std::size_t k);

// The state nothing is known of but the limits: after lines this check did not follow.
void forgetState(State &s);

struct Sweep;

struct Reading
{
    bool absolute = true;
    bool inch = false;
};

class BlockRun
{
public:
    BlockRun(const Block &block, const MdiLineChecker::Limits &limits, const State &in,
             const Reading &reading)
        : m_block(block), m_limits(limits), m_out(in), m_reading(reading)
    {
    }

    Result run();
    const State &out() const { return m_out; }

private:
    Result collect();
    Result checkNumbers();
    Result offsets();
    Result motion();
    Result jog();
    Result moveTo(const Axes &target, Sweep &sweep);
    std::optional<double> workTarget(std::size_t k, double value, bool absolute, bool machineFrame,
                                     Result &error) const;
    double length(double value) const { return value * (m_inch ? kInch : 1.0); }
    double axisValue(std::size_t k, double value) const { return k == 3 ? value : length(value); }

    const Block &m_block;
    const MdiLineChecker::Limits &m_limits;
    State m_out;
    Reading m_reading;
    bool m_inch = false;
    bool m_absolute = true;

    int m_groups[GroupCount];
    int m_mGroups[MGroupCount];
    std::vector<int> m_otherM;
    std::optional<double> m_axes[4];
    std::optional<double> m_ijk[3];
    std::optional<double> m_r, m_f, m_s, m_t, m_p, m_l;
    bool m_anyAxis = false;
};

} // namespace mdiline
