#pragma once

#include "BoundingBox.h"
#include "GcodeLineGeometry.h"
#include "GcodeMotionSegments.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GcodeMotionParser;
struct GcodeToolpathInfo;

namespace gcode {
struct CNC;
}

// Turns a G-code file or text into what a preview of it needs: the parsed moves, totals and
// bounds, a running-time estimate with its timeline, the embedded thumbnail text, the tools
// and toolpaths, and the line geometry of the drawn moves. A successful read publishes the
// program's bounds into CNC::vars(); a failed one leaves the last good bounds there.
//
// Threads: the reading steps (openFile) may run on a loader thread while the GUI thread
// waits; everything else runs on the GUI thread. `loading` keeps the GUI thread's getters
// and visibility setters away from the lists until finishLoad.
class GcodeViewer
{
public:
    GcodeViewer();
    ~GcodeViewer();
    GcodeViewer(const GcodeViewer &) = delete;
    GcodeViewer &operator=(const GcodeViewer &) = delete;

    // Clears, reads the file and finishes. A failure is logged ("GcodeViewer::load failed:
    // ...") and leaves the viewer cleared; returns false then.
    bool load(const std::string &path);
    // Reads the file only (no clear, no finish). Throws GcodeError: "failed to open GCode
    // file: <path>", and as the reading steps.
    void openFile(const std::string &path);
    // Bytes read so far and the file's size; returning false stops the read. Called on the
    // reading thread.
    using ReadProgress = std::function<bool(std::int64_t bytesRead, std::int64_t totalBytes)>;
    // openFile reporting how far the read has got. A stopped read throws GcodeError "failed
    // to read GCode source: <path>" and leaves `loading` set, as any failed read.
    void openFile(const std::string &path, const ReadProgress &progress);
    // Clears, reads `text` under the source name "<content>", finishes. Throws as openFile.
    void loadText(const std::string &text);
    // Reads `in` under `sourceName`. Throws GcodeError: "failed to read GCode source: <name>",
    // "failed to scan GCode source", "failed to read GCode thumbnail", the number conversion
    // messages with their line, and the program reader's errors. A failure leaves `loading`
    // set; the host recovers with clear() and finishLoad().
    void readSource(std::istream &in, const std::string &sourceName);
    // Forgets the program and everything derived from it; visibility maps, `visible` and
    // `loading` stay.
    void clear();
    // Publishes the results of the last read (tool numbers, toolpaths) and clears `loading`.
    // The line geometry stays for the renderer to take.
    void finishLoad();

    // Visibility of the known tools / toolpaths: a number not in the list is hidden, an
    // unknown number is ignored; the line geometry is rebuilt. Nothing while loading.
    void setVisibleTools(const std::vector<std::int32_t> &tools);
    void setVisibleToolpaths(const std::vector<std::int32_t> &toolpaths);

    // Copies; empty while loading.
    std::vector<GcodeToolpathInfo> toolpaths() const;
    std::vector<std::int32_t> toolNumbers() const;
    // Source line of the last move; 0 without moves.
    std::int32_t totalLines() const { return m_totalLines; }
    // Summed length of the counted moves, mm.
    float totalDistance() const { return m_totalDistance; }
    // Extent of the counted non-rapid moves; invalid when none widened it.
    const BoundingBox &programBounds() const { return m_bounds; }
    // The same extent in the program's own (work) coordinates, before the moves were placed
    // on the stock: what probing and origin checks on the machine need.
    const BoundingBox &programWorkBounds() const { return m_workBounds; }
    // Every point the program moves through, rapids too, in its own coordinates: what the
    // machine's travel must hold at the work origin it runs at.
    const BoundingBox &programExtent() const { return m_extent; }
    // Every point the program moves through as its words give them, rapids too, before the
    // turn by the rotary axes that programExtent takes: where the machine's X, Y and Z go at
    // the work origin. For a program that never turns, programExtent's box (to a rounding);
    // invalid without a program or moves, and while loading.
    const BoundingBox &programAxisExtent() const;

    // Rapid feed (mm/min) when the header gives no maximum feed; not positive: 3000.
    void setRapidFeed(float feed);
    // A-axis speed (degrees/min); not positive: 1800.
    void setRotarySpeed(float speed);
    // Also fill the timeline when estimating; switching it on re-estimates.
    void setTimelineEnabled(bool enabled);
    // For each whole second of running time, the source line being executed.
    const std::vector<std::int32_t> &timeline() const { return m_timeline; }

    // Scans `in` from its start: header maximum feed, motion segments, thumbnail text. A line
    // with a word whose decimal number does not convert ("X-", too many digits) is skipped and
    // counted. Throws GcodeError "failed to scan GCode source" when the stream fails, "stoi
    // argument out of range" for a G number beyond int and the coordinate range message.
    void scan(std::istream &in);
    // The joined payload of the thumbnail lines from `start` up to `end` (byte offsets); empty
    // for a negative start. Throws GcodeError "failed to read GCode thumbnail".
    std::string readThumbnailText(std::istream &in, std::int64_t start, std::int64_t end);
    // Running time of the motion segments in seconds; fills the timeline when enabled.
    float estimateSeconds();
    // The line geometry of the visible drawn moves with all its vertices held; also refills
    // the drawn ranges.
    GcodeLineGeometry buildLineGeometry();

    // What the last read shows otherwise than the machine may run it, one sentence each (UTF-8),
    // translated as asked: moves drawn nowhere for want of a tool, inverse-time feed, B and C
    // axes. Empty for a program read whole, while loading and after a clear.
    std::vector<std::string> notices() const;

    const GcodeMotionSegments &motionSegments() const { return m_motionSegments; }
    // Lines the last scan skipped for a number that does not convert.
    std::int64_t scanSkippedLines() const { return m_scanSkippedLines; }
    float headerMaxFeed() const { return m_headerMaxFeed; }
    const gcode::CNC *program() const { return m_program.get(); }
    // Runs of consecutive drawn moves: (first, end) move indices, ascending, end exclusive. An
    // arc kept whole counts as drawn where any of its pieces is.
    const std::vector<std::pair<std::size_t, std::size_t>> &drawnRanges() const
    {
        return m_drawnRanges;
    }
    // The geometry of the last read or visibility change, until the renderer takes it. Its
    // vertices are made from the program's moves as they are written: it is written out
    // before the next read or clear.
    const GcodeLineGeometry &lineGeometry() const { return m_lineGeometry; }
    GcodeLineGeometry takeLineGeometry();

    // Processes one line for `parser` (see GcodeMotionParser::interpretLine).
    static void interpretLine(GcodeMotionParser &parser, std::string_view line,
                              std::int32_t lineNumber);
    // Reads a ";@FNK|" line into `parser`: STOCK sets the stock size, TOOL a tool shape.
    // Returns the record's fields. Throws GcodeError when a number a TOOL record needs does
    // not convert ("invalid stof argument", "stof argument out of range").
    static std::map<std::string, std::string>
    parseHeaderLine(GcodeMotionParser &parser, std::string_view line, std::int64_t lineNumber = 0);
    // The positive value of a ";@FNK|MAXFEEDRATE|value=..." line (mm/min); false for any
    // other line or a value that is not positive. Never throws.
    static bool readHeaderMaxFeed(std::string_view line, float &value);

    // Written by the host only: device-pixel size of its view.
    std::int32_t viewportWidth = 0;
    std::int32_t viewportHeight = 0;
    // The viewer draws only while set; the host clears it during a threaded load (GUI thread).
    bool visible = true;
    // Running-time estimate, seconds.
    float estimatedSeconds = 0;
    // The program moves the rotary A axis.
    bool usesRotaryAxis = false;
    // Joined payload of the file's thumbnail block.
    std::string thumbnailText;
    // From the start of a read until finishLoad. Atomic: the loader thread sets it while the
    // GUI thread's getters test it.
    std::atomic<bool> loading{false};
    // The renderer hides rapid moves when this is cleared.
    bool showRapidMoves = true;
    bool showTools = true;

private:
    void setVisible(std::map<std::int32_t, bool> &visibility,
                    const std::vector<std::int32_t> &numbers);
    std::vector<std::int32_t> toolNumberCollection() const;
    // The drawn ranges, box and largest line into `geometry`; returns the number of segments
    // to draw.
    std::size_t drawnSegments(GcodeLineGeometry &geometry);
    // The geometry of the visible drawn moves, its vertices made from the moves when written.
    GcodeLineGeometry madeLineGeometry();

    std::int32_t m_totalLines = 0;
    float m_totalDistance = 0;
    BoundingBox m_bounds;
    BoundingBox m_workBounds;
    BoundingBox m_extent;
    std::unique_ptr<gcode::CNC> m_program;
    GcodeLineGeometry m_lineGeometry;
    GcodeMotionSegments m_motionSegments;
    std::int64_t m_scanSkippedLines = 0;
    // The last read's moves all lack a tool, and none of them is drawn.
    bool m_movesWithoutTool = false;
    float m_rapidFeedDefault = 3000.0f;
    float m_headerMaxFeed = 0;
    float m_rotarySpeed = 1800.0f;
    bool m_timelineEnabled = false;
    std::vector<std::int32_t> m_timeline;
    std::map<std::int32_t, bool> m_toolVisibility;
    std::map<std::int32_t, bool> m_toolpathVisibility;
    std::vector<std::pair<std::size_t, std::size_t>> m_drawnRanges;
    std::vector<std::int32_t> m_toolNumbers;
    // The tool numbers the last complete read found, for finishLoad.
    std::vector<std::int32_t> m_loadedToolNumbers;
    bool m_toolNumbersRead = false;
    std::vector<GcodeToolpathInfo> m_toolpaths;
    // The toolpaths the last read found, for finishLoad.
    std::vector<GcodeToolpathInfo> m_readToolpaths;
};
