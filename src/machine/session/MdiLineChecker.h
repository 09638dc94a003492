#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The check of a console line against the machine's travel and safety rules, with the modal
// state the console's lines set (distance mode, units, plane, motion mode, work offsets, tool
// length offset, stored G28/G30 positions). Every target, jog, arc extent and feed is checked
// in machine coordinates before the line is sent; what cannot be worked out here (unknown
// words, parameters, expressions, canned cycles, unknown stored positions...) is refused.
// Where a modal item is not known (after connecting, or after lines from elsewhere), each
// possible reading must stay inside the travel.
//
// The machine's real position is the status report's: after a line is sent, the position
// and work offsets it predicts are used until two equal Idle reports in a row have arrived,
// which then take over. Axes X, Y, Z, A: millimetres, degrees for A. Plain value class; one
// thread.
class MdiLineChecker
{
public:
    using Axes = std::array<double, 4>;
    using MaybeAxes = std::array<std::optional<double>, 4>;

    struct Range
    {
        double min = 0;
        double max = 0;
    };
    struct Limits
    {
        // Machine coordinates; an axis without one cannot be moved from the console.
        std::array<std::optional<Range>, 4> travel;
        // Millimetres per minute.
        double maxFeed = 0;
        double maxSpindle = 0;
        int maxTool = 0;
        // False while an emergency stop holds every move.
        bool motionAllowed = true;
    };
    struct Report
    {
        bool idle = false;
        Axes machine{};
        Axes work{};
    };

    enum class Verdict
    {
        Accepted,
        Malformed,
        // A letter this check does not read, or a G or M code it cannot follow.
        UnknownWord,
        // Parameters, expressions, subroutines and block deletes.
        Programming,
        DuplicateWord,
        ModalConflict,
        NumberOutOfRange,
        OutsideTravel,
        // Inside in some readings of the unknown modes only; see distanceUnknown/unitsUnknown.
        OutsideTravelInSomeReading,
        NoTravel,
        PositionUnknown,
        // The work offset of an axis the line moves in work coordinates is not known.
        OffsetUnknown,
        FeedOutOfRange,
        FeedMissing,
        SpindleOutOfRange,
        ToolOutOfRange,
        StoredPositionUnknown,
        ArcInvalid,
        PlaneUnknown,
        MotionModeUnknown,
        EmergencyStop,
        // "$" lines that change the machine's settings.
        SettingChange,
    };

    struct Result
    {
        Verdict verdict = Verdict::Accepted;
        // Axis letter for travel and offset verdicts.
        char axis = 0;
        // The offending word as typed (upper case), for word verdicts.
        std::string word;
        bool distanceUnknown = false;
        bool unitsUnknown = false;
        // Which reading leaves the travel, where only one mode decides.
        bool failsInInch = false;
        bool failsRelative = false;
        bool accepted() const { return verdict == Verdict::Accepted; }
    };

    struct Modal
    {
        std::optional<bool> absolute;
        std::optional<bool> inch;
        // 17, 18 or 19.
        std::optional<int> plane;
        // G code times ten: 0, 10, 20, 30, 382..385, 800.
        std::optional<int> motion;
        // 0..5 for G54..G59.
        std::optional<int> system;
        std::array<MaybeAxes, 6> systems;
        MaybeAxes g92;
        std::optional<double> toolLength;
        std::optional<Axes> g28;
        std::optional<Axes> g30;
    };
    struct State
    {
        Modal modal;
        // Where the next line starts, in machine coordinates.
        std::optional<Axes> machine;
        // Work = machine - offset, per axis.
        MaybeAxes offset;
    };

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }
    const State &state() const { return m_state; }

    // Checks without changing anything. `next` gets the state after the line when accepted.
    Result check(const std::string &line, State *next = nullptr) const;
    // The line was checked and sent: its state becomes the tracked one.
    void accept(const State &next);
    // Checks the line and, when accepted, takes its state: for callers that send at once.
    Result take(const std::string &line);

    void onReport(const Report &report);
    // One line of the machine's answer to "$G" ("[GC:G0 G54 G17 G21 G90 ...]") or to "$#"
    // ("[G54:x,y,z]" .. "[G59:...]", "[G92:...]", "[TLO:z]", "[G28:...]", "[G30:...]"), its
    // lengths in the machine's report units, `scale` millimetres each (25.4 for a machine
    // that reports in inches; A stays in degrees): what it names replaces what is tracked,
    // and the work offsets follow. Only for an answer to a query sent at the present
    // generation(); false for other text or a scale that is no positive finite number.
    bool onModalReply(const std::string &text, double scale = 1.0);
    // Changes with every line accepted and every state forgotten: an answer to a query
    // sent at another generation may describe another state.
    std::uint64_t generation() const { return m_generation; }
    // A mode, an offset or the position is not known.
    bool anyUnknown() const;
    // A line not checked here reached the machine, or the machine refused one: the modal
    // state is not known any more, and the position is the next settled report's.
    void forget();
    // A new connection: nothing is known.
    void reset();
    // The position and offsets follow the status reports again.
    bool settled() const { return m_idleStreak >= 2; }

private:
    Limits m_limits;
    State m_state;
    int m_idleStreak = 0;
    Report m_lastReport;
    std::uint64_t m_generation = 0;
};
