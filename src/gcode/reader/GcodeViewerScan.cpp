// The viewer's second pass over a program: header maximum feed, motion segments for the time
// estimate and the thumbnail block; and the estimate itself.

#include "GcodeViewer.h"

#include "../text/GcodeError.h"
#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"
#include "internal/GcodeWords.h"
#include "internal/Log.h"
#include "internal/ScanPass.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// The header's maximum feed is looked for in the first lines only.
constexpr std::int32_t kHeaderLines = 50;
// A timeline of more seconds than a month of running time is no timeline of a real job: the
// estimate goes on, the timeline stops there instead of taking memory in proportion to an
// absurd feed.
constexpr double kMaxTimelineSeconds = 31.0 * 24 * 3600;
// Skipped lines are all counted, the first of them logged.
constexpr std::int64_t kMaxSkipLogs = 100;

// A word whose number does not convert: the line is skipped, the scan reads on.
struct BadWord
{
    std::string why;
};

// The words of a scanned line that the estimate needs: feed, motion and axes.
struct ScanLine
{
    bool hasFeed = false;
    float feed = 0;
    // 0..3 for the first G0..G3 word of the line (G17, G21 and the like passed over), else -1.
    int motion = -1;
    std::array<bool, 4> hasAxis{};
    // Doubles: a four-axis block turns A far while X, Y and Z change by micrometres, and its
    // feed is set for that length.
    std::array<double, 4> axes{};
};

// What a line says, in mm (G20 and G21 followed through `unitScale`). Throws BadWord for a
// number that does not convert, GcodeError for a G number beyond int or a coordinate beyond
// any machine.
ScanLine readScanLine(const std::vector<GcodeWord> &words, std::int64_t lineNumber,
                      double &unitScale)
{
    unitScale = GcodeText::unitScaleAfter(words, unitScale);
    ScanLine line;
    static constexpr char kAxes[4] = {'X', 'Y', 'Z', 'A'};
    for (const GcodeWord &word : words) {
        if (word.letter == 'G') {
            if (std::fabs(word.value) > double(INT_MAX))
                throw GcodeError(std::string(GcodeKeys::kIntOutOfRange), lineNumber);
            const int code = GcodeText::codeTenths(word.value);
            if (line.motion < 0 && code >= 0 && code <= 30 && code % 10 == 0)
                line.motion = code / 10;
            continue;
        }
        if (std::fabs(word.value) > double(std::numeric_limits<float>::max()))
            throw BadWord{GcodeText::floatRangeText(word.letter)};
        if (word.letter == 'F') {
            if (!line.hasFeed)
                line.feed = float(word.value * unitScale);
            line.hasFeed = true;
            continue;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (word.letter != kAxes[i] || line.hasAxis[i])
                continue;
            if (std::fabs(word.value) > GcodeText::kMaxCoordinate)
                throw GcodeError(std::string(GcodeKeys::kCoordinateOutOfRange) + " (" +
                                     word.letter + ")",
                                 lineNumber);
            line.hasAxis[i] = true;
            line.axes[i] = i < 3 ? word.value * unitScale : word.value;
        }
    }
    return line;
}

} // namespace

ScanPass::ScanPass(GcodeMotionSegments &segments, std::int64_t &skippedLines, float &headerMaxFeed)
    : m_segments(segments), m_skippedLines(skippedLines), m_headerMaxFeed(headerMaxFeed)
{
    m_segments.clear();
    m_skippedLines = 0;
    m_headerMaxFeed = 0;
}

void ScanPass::followLine(std::string_view raw, std::int64_t lineNumber, std::int64_t lineStart,
                          bool truncated, const std::vector<GcodeWord> *split)
{
    if (m_error)
        return;
    if (truncated) {
        ++m_overlong;
        return;
    }
    if (lineNumber <= kHeaderLines && m_headerMaxFeed == 0)
        GcodeViewer::readHeaderMaxFeed(raw, m_headerMaxFeed);
    // Both thumbnail markers start with ";": a line without one holds neither.
    const bool marker = raw.find(';') != std::string_view::npos;
    const std::size_t end = marker ? raw.rfind(GcodeKeys::kThumbnailEnd) : std::string_view::npos;
    if (end != std::string_view::npos) {
        const std::string_view upToEnd =
            GcodeText::trimLine(raw.substr(0, end + GcodeKeys::kThumbnailEnd.size()));
        m_confirmedStart = upToEnd == GcodeKeys::kThumbnailEnd ? m_recordedBegin : -1;
        m_blockEnd = lineStart;
    }
    const std::size_t begin =
        marker ? raw.rfind(GcodeKeys::kThumbnailBegin) : std::string_view::npos;
    if (begin != std::string_view::npos)
        m_recordedBegin = lineStart + std::int64_t(begin) +
                          std::int64_t(GcodeKeys::kThumbnailBegin.size());

    std::array<double, 4> next = m_previous;
    ScanLine line;
    try {
        const std::vector<GcodeWord> *words = split;
        if (!words) {
            GcodeText::WordFault fault;
            if (!GcodeText::splitWords(raw, m_words, fault, m_buffer))
                throw BadWord{GcodeText::faultText(fault)};
            words = &m_words;
        }
        if (words->empty())
            return;
        line = readScanLine(*words, lineNumber, m_unitScale);
    } catch (const BadWord &bad) {
        if (m_skippedLines++ < kMaxSkipLogs)
            qCWarning(lcGcodeReader).nospace()
                << "scan: line " << lineNumber << ": skipped: " << bad.why.c_str();
        return;
    } catch (const GcodeError &error) {
        if (!m_defer)
            throw;
        m_error = error;
        return;
    }
    if (line.hasFeed && line.feed > 0)
        m_feed = line.feed;
    const int code = line.motion;
    if (code >= 0)
        m_motion = code;
    bool anyAxis = false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (line.hasAxis[i]) {
            next[i] = line.axes[i];
            anyAxis = true;
        }
    }
    if (code < 0 && (m_motion < 0 || !anyAxis))
        return;
    // Arcs count as their chord.
    const double distance = m_motion == 0 || m_feed > 0
                                ? std::hypot(next[0] - m_previous[0], next[1] - m_previous[1],
                                             next[2] - m_previous[2])
                                : 0.0;
    const double rotary = std::fabs(next[3] - m_previous[3]);
    if (distance > 0 || rotary > 0) {
        GcodeMotionSegment segment;
        segment.line = std::int32_t(std::min<std::int64_t>(lineNumber, INT32_MAX));
        segment.distance = float(distance);
        segment.rotaryDegrees = float(rotary);
        segment.feed = m_motion == 0 ? 0.0f : m_feed;
        if (lineStart >= m_presizeAt ||
            (m_presized && m_segments.size() == m_segments.capacity()))
            presize(lineStart);
        m_segments.push_back(segment);
    }
    m_previous = next;
}

// A line makes one segment at most, and lines vary less in length than in the moves they
// make: the share of the text read projects the count closely, and the first room has a
// margin of a thirty-second. The projection is checked again as the read goes on, and where
// the room fills before that; one beyond the room means the rest is denser than the start,
// and the new room has a margin of an eighth. The room is touched as it fills, so a
// projection too large costs address space only. The margin of a few segments beside the
// share is kept small: hundreds were several times the moves of a short text.
void ScanPass::presize(std::int64_t lineStart)
{
    m_presizeAt = lineStart + std::max<std::int64_t>(m_total / 32, 1);
    const double projected =
        double(m_segments.size()) * double(m_total) / double(std::max<std::int64_t>(lineStart, 1));
    if (m_presized && projected <= double(m_segments.capacity()))
        return;
    const double room = projected * (m_presized ? 1.125 : 1.03125) + 16;
    m_presized = true;
    m_segments.reserve(std::size_t(std::min(room, double(PTRDIFF_MAX) / 8)));
}

void ScanPass::finish()
{
    if (m_error)
        throw *m_error;
    if (m_overlong > 0)
        qCWarning(lcGcodeReader) << "scan skipped" << m_overlong << "overlong lines";
}

void GcodeViewer::scan(std::istream &in)
{
    ScanPass pass(m_motionSegments, m_scanSkippedLines, m_headerMaxFeed);
    pass.expectBytes(GcodeText::remainingBytes(in));
    GcodeText::LineReader lines(in);
    std::string_view raw;
    std::int64_t lineNumber = 0;
    while (lines.next(raw))
        pass.followLine(raw, ++lineNumber, lines.lineStart(), lines.truncated(), nullptr);
    if (lines.failed() || in.bad())
        throw GcodeError(std::string(GcodeKeys::kScanFailed));
    pass.finish();
    thumbnailText = readThumbnailText(in, pass.thumbnailStart(), pass.thumbnailEnd());
}

std::string GcodeViewer::readThumbnailText(std::istream &in, std::int64_t start, std::int64_t end)
{
    std::string text;
    if (start < 0)
        return text;
    if (end - start > GcodeText::kMaxThumbnailBlockBytes) {
        qCInfo(lcGcodeReader) << "thumbnail block of" << end - start << "bytes left out";
        return text;
    }
    in.clear();
    in.seekg(start);
    // The block is bounded above, so its lines can be taken whole.
    GcodeText::LineReader lines(in, std::size_t(GcodeText::kMaxThumbnailBlockBytes), start);
    std::int64_t offset = start;
    std::string_view line;
    while (offset < end) {
        if (!lines.next(line))
            throw GcodeError(std::string(GcodeKeys::kThumbnailReadFailed));
        offset += lines.lineLength() + 1;
        std::string_view payload = GcodeText::trimLine(line);
        const std::size_t first = payload.find_first_not_of("; \t");
        payload = first == std::string_view::npos ? std::string_view() : payload.substr(first);
        text.append(payload.data(), payload.size());
    }
    if (offset != end)
        throw GcodeError(std::string(GcodeKeys::kThumbnailReadFailed));
    return text;
}

float GcodeViewer::estimateSeconds()
{
    m_timeline.clear();
    const double rapid = m_headerMaxFeed > 0 ? m_headerMaxFeed : m_rapidFeedDefault;
    double minutes = 0;
    for (const GcodeMotionSegment &segment : m_motionSegments) {
        const double feed = segment.feed > 0 ? segment.feed : rapid;
        const double linear = segment.distance > 0 ? segment.distance / feed : 0.0;
        const double rotary =
            segment.rotaryDegrees > 0 ? segment.rotaryDegrees / double(m_rotarySpeed) : 0.0;
        const double t = std::max(linear, rotary);
        minutes += t;
        if (!m_timelineEnabled || !(t > 0))
            continue;
        const double seconds = std::min(std::max(minutes * 60 - 1e-9, 0.0), kMaxTimelineSeconds);
        const std::size_t n = std::size_t(std::ceil(seconds));
        if (m_timeline.size() < n)
            m_timeline.resize(n, segment.line);
    }
    return float(minutes * 60);
}

void GcodeViewer::setRapidFeed(float feed)
{
    m_rapidFeedDefault = feed > 0 ? feed : 3000.0f;
    if (!m_motionSegments.empty())
        estimatedSeconds = estimateSeconds();
}

void GcodeViewer::setRotarySpeed(float speed)
{
    m_rotarySpeed = speed > 0 ? speed : 1800.0f;
    if (!m_motionSegments.empty())
        estimatedSeconds = estimateSeconds();
}

void GcodeViewer::setTimelineEnabled(bool enabled)
{
    m_timelineEnabled = enabled;
    m_timeline.clear();
    if (enabled && !m_motionSegments.empty())
        estimatedSeconds = estimateSeconds();
}
