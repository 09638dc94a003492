// Laser image writer: scan lines of burning and blank runs.
#include "GcodeWriter.h"

#include "internal/StopAsk.h"
#include "internal/WriterText.h"

namespace gcode {

using namespace detail;
using toolpath::PathGenParams;

namespace {

// Writes one image as scan lines. A pixel spans one line interval from its own position to the
// next pixel's; a run of one class is one move to the run's far edge, so the beam covers
// exactly the dark pixels. Every run, the last of a line too, is written before the next line,
// and the moves between lines run at S0.
class RasterScan
{
public:
    RasterScan(GcodeWriter &state, std::string &text, const PathGenParams &params,
               const toolpath::RasterImageView &picture, glm::vec3 corner)
        : w(state), out(text), image(picture), origin(corner),
          d(params.lineInterval()), power(R(params.spindleSpeed)), feed(params.feedRate),
          alongRows(params.parallelAngle == 0.0f || params.parallelAngle == 180.0f
                    || params.parallelAngle == -180.0f),
          bidirectional(params.cutMode != 2)
    {
    }

    void run()
    {
        const int lines = alongRows ? image.height : image.width;
        const int pixels = alongRows ? image.width : image.height;
        if (lines <= 0 || pixels <= 0)
            return;
        for (int line = 0; line < lines; ++line) {
            const bool forward = !bidirectional || line % 2 == 0;
            const float across = acrossPosition(line);
            const float start = edge(forward ? 0 : pixels);
            if (!bidirectional || line == 0) {
                // A rapid never burns: the power of a line's last dark run is still in force.
                if (beamOn) {
                    out += "G1 S0\n";
                    beamOn = false;
                }
                appendShortest(out, "G0 X{} Y{}\n", R(alongRows ? start : across),
                    R(alongRows ? across : start));
                w.lastFeed = 0.0f;
            } else {
                appendShortest(out, "G1 X{} Y{} S0.0", R(alongRows ? start : across),
                    R(alongRows ? across : start));
                feedWord();
                out += '\n';
                beamOn = false;
            }
            record(start, across);

            bool runDark = false;
            for (int i = 0; i <= pixels; ++i) {
                ask.done();
                const int index = forward ? i : pixels - 1 - i;
                const bool dark = i < pixels && !isWhiteAt(index, line);
                if (i > 0 && (i == pixels || dark != runDark)) {
                    const int last = forward ? i - 1 : pixels - i;
                    const bool trailingBlank = i == pixels && !runDark;
                    if (!trailingBlank)
                        move(edge(forward ? last + 1 : last), across, runDark);
                }
                runDark = dark;
            }
        }
    }

private:
    float edge(int pixel) const
    {
        return alongRows ? origin.x + static_cast<float>(pixel) * d
                         : origin.y - static_cast<float>(pixel) * d;
    }

    float acrossPosition(int line) const
    {
        return alongRows ? origin.y - static_cast<float>(line) * d
                         : origin.x + static_cast<float>(line) * d;
    }

    bool isWhiteAt(int pixel, int line) const
    {
        return alongRows ? image.isWhite(pixel, line) : image.isWhite(line, pixel);
    }

    void feedWord()
    {
        if (differs(w.lastFeed, feed)) {
            appendShortest(out, " F{}", feed);
            w.lastFeed = feed;
        }
    }

    void move(float to, float across, bool dark)
    {
        appendShortest(out, "G1 {}{}", alongRows ? 'X' : 'Y', R(to));
        if (dark)
            appendShortest(out, " S{}", power);
        else
            out += " S0.0";
        beamOn = dark && power != 0.0;
        feedWord();
        out += '\n';
        record(to, across);
    }

    void record(float along, float across)
    {
        if (!bidirectional)
            return;
        w.lastX = alongRows ? along : across;
        w.lastY = alongRows ? across : along;
        w.lastPointZ = origin.z;
    }

    GcodeWriter &w;
    std::string &out;
    const toolpath::RasterImageView &image;
    const glm::vec3 origin;
    const float d;
    const double power;
    const float feed;
    const bool alongRows;
    const bool bidirectional;
    StopAsk ask{w.job};
    // Whether the power in force may burn; S from before this toolpath counts.
    bool beamOn = differs(w.lastS, 0.0f);
};

std::string laserRasterText(GcodeWriter &w, const ListView<glm::vec3> &plane,
                            const PathGenParams &p, const toolpath::RasterImageView &image)
{
    std::string out;
    if (p.toolType == -1) {
        laserStartBlock(w, out);
        rotaryPresetBlock(out, p);
        w.laserStarted = true;
        plane.at(2);
        RasterScan scan(w, out, p, image, plane.at(1));
        scan.run();
    }
    out += "G1 S0\n";
    w.lastS = 0.0f;
    return out;
}

} // namespace

std::string GcodeWriter::writeLaserRaster(const ListView<glm::vec3> &planePositions,
                                          const PathGenParams &params,
                                          const toolpath::RasterImageView &image)
{
    return commitOnSuccess(*this, [&](GcodeWriter &w) {
        return laserRasterText(w, planePositions, params, image);
    });
}

} // namespace gcode
