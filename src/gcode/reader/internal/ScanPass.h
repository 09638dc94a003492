#pragma once

#include "CncSteps.h"
#include "GcodeText.h"

#include "../GcodeViewer.h"
#include "../../text/GcodeError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The viewer's scan of a program, a line at a time: the header's maximum feed, the motion
// segments of the time estimate and where the thumbnail block lies. It runs on its own over
// a stream, or follows the program reader's pass so that the text is read once.
class ScanPass : public gcode::LineFollower
{
public:
    // Empties the three results, then fills them line by line.
    ScanPass(GcodeMotionSegments &segments, std::int64_t &skippedLines, float &headerMaxFeed);

    // Throws GcodeError for a G number beyond int or a coordinate beyond any machine; with
    // deferErrors(), keeps the first such error for finish() and passes over the lines after
    // it instead.
    void followLine(std::string_view line, std::int64_t number, std::int64_t start,
                    bool truncated, const std::vector<GcodeWord> *words) override;
    // Gives back the segment list's spare room before the reader makes its moves.
    void linesEnded() override { m_segments.trim(); }
    void deferErrors() { m_defer = true; }
    // The size of the text, when known: once an eighth of it is read, the segment list is
    // given the room its length so far projects, instead of growing by doubling, and new room
    // where a later projection goes beyond it.
    void expectBytes(std::int64_t total)
    {
        m_total = total;
        m_presizeAt = total > 0 ? total / 8 : INT64_MAX;
    }
    // After the last line: throws the kept error, logs the overlong lines.
    void finish();

    // Byte offsets of the thumbnail block's payload and of its end marker line; a negative
    // start when the text has no complete block.
    std::int64_t thumbnailStart() const { return m_confirmedStart; }
    std::int64_t thumbnailEnd() const { return m_blockEnd; }

private:
    void presize(std::int64_t lineStart);

    GcodeMotionSegments &m_segments;
    std::int64_t &m_skippedLines;
    float &m_headerMaxFeed;
    std::vector<GcodeWord> m_words;
    std::string m_buffer;
    double m_unitScale = 1.0;
    std::int64_t m_recordedBegin = -1;
    std::int64_t m_confirmedStart = -1;
    std::int64_t m_blockEnd = -1;
    std::array<double, 4> m_previous{};
    float m_feed = 0;
    int m_motion = -1;
    std::int64_t m_overlong = 0;
    bool m_defer = false;
    std::optional<GcodeError> m_error;
    std::int64_t m_total = 0;
    std::int64_t m_presizeAt = INT64_MAX;
    bool m_presized = false;
};
