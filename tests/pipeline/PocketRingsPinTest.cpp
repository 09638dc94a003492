// The offset rings of drawn pockets with islands, pinned bit for bit: a digest of every
// coordinate and edge flag of the rings against the one the ring builder gave before it was
// made faster. A change of the digests is a change of the toolpaths users get, and must be
// meant. Skips drawings that are not installed.

#include "DrawnOutlines.h"

#include <geometry/mesh/ThreadPool.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace pocket_rings_pin_test {

using namespace toolpath;

// FNV-1a over the bytes, with the sizes mixed in so that moved points cannot cancel.
struct Digest
{
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void *p, std::size_t n)
    {
        const auto *b = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void size(std::size_t n)
    {
        const std::uint64_t v = n;
        bytes(&v, sizeof v);
    }
};

std::uint64_t ringsDigest(const std::vector<polygon> &rings)
{
    Digest d;
    d.size(rings.size());
    for (const polygon &ring : rings) {
        d.size(ring.points.size());
        for (const glm::dvec2 &p : ring.points) {
            d.bytes(&p.x, sizeof p.x);
            d.bytes(&p.y, sizeof p.y);
        }
        d.size(ring.edgeFlags.size());
        d.bytes(ring.edgeFlags.data(), ring.edgeFlags.size());
    }
    return d.h;
}

struct Pinned
{
    const char *drawing;
    std::size_t pocket; // index among the drawing's largest pockets
    std::uint64_t digest;
};

// The largest pockets of these drawings, ringed at the pocket tests' tool radius and stepover.
const std::vector<Pinned> kPinned = {
    {"/usr/share/librecad/library/misc/a3.dxf", 0, 0xab34378d32cea2ccull},
    {"/usr/share/librecad/library/sheets/A4V.dxf", 0, 0x640ebf02d607ddc9ull},
    {"/usr/share/librecad/library/sheets/A4V.dxf", 1, 0x605953bd261ead2full},
    {"/usr/share/librecad/library/sheets/A4V.dxf", 2, 0x76071390d9d7f85eull},
    {"/usr/share/librecad/library/sheets/A2H.dxf", 0, 0xd3734c7334800e9eull},
    {"/usr/share/librecad/library/sheets/A3V.dxf", 0, 0x3ee23410b6636054ull},
    {"/usr/share/librecad/library/sheets/A3V.dxf", 1, 0x97b5327dd5781318ull},
    {"/usr/share/librecad/library/sheets/A4H.dxf", 0, 0x3d4b9dc3e6cbffb8ull},
    {"/usr/share/librecad/library/sheets/A4H.dxf", 1, 0xc4559431e43000cfull},
};

std::vector<std::uint64_t> digestsOf(const char *drawing, std::size_t most)
{
    std::vector<std::uint64_t> out;
    RingOffsetSettings settings;
    settings.ringCount = 100000;
    settings.ringSpacing = -pipelinetest::kPocketStepover;
    settings.firstOffset = -pipelinetest::kPocketToolRadius;
    settings.keepDirection = true;
    for (const auto &pocket :
         pipelinetest::pocketsWithIslands(pipelinetest::drawingOutlines(drawing), 400.0, most)) {
        std::vector<polygon> contours;
        for (const pipelinetest::Ring &r : pocket)
            contours.emplace_back(r);
        PathHelper helper;
        out.push_back(ringsDigest(helper.offsetRings(contours, settings, 0)));
    }
    return out;
}

TEST(PocketRingsPinned, DrawnPocketsGiveTheSameRingsBitForBit)
{
    int tested = 0;
    std::string lastDrawing;
    std::vector<std::uint64_t> digests;
    for (const Pinned &pin : kPinned) {
        if (!QFileInfo::exists(QString::fromUtf8(pin.drawing)))
            continue;
        if (lastDrawing != pin.drawing) {
            lastDrawing = pin.drawing;
            std::size_t most = 0;
            for (const Pinned &p : kPinned)
                if (lastDrawing == p.drawing)
                    most = std::max(most, p.pocket + 1);
            digests = digestsOf(pin.drawing, most);
        }
        SCOPED_TRACE(std::string(pin.drawing) + " pocket " + std::to_string(pin.pocket));
        ASSERT_LT(pin.pocket, digests.size());
        EXPECT_EQ(digests[pin.pocket], pin.digest)
            << std::hex << "0x" << digests[pin.pocket] << "ull";
        ++tested;
    }
    if (tested == 0)
        GTEST_SKIP() << "no pinned drawing installed";
}

// The ring builder hands parts of a level to the shared workers; built on every one of them at
// once, with none left over to take those parts, it still finishes, with the same rings.
TEST(PocketRingsPinned, BuiltOnEveryWorkerAtOnceGivesTheSameRings)
{
    const Pinned &pin = kPinned[1];
    if (!QFileInfo::exists(QString::fromUtf8(pin.drawing)))
        GTEST_SKIP() << pin.drawing << " is not installed";
    const unsigned workers = geometry::ThreadPool::sharedWorkers();
    geometry::ThreadPool pool(workers);
    std::vector<std::future<std::vector<std::uint64_t>>> built;
    for (unsigned i = 0; i < workers; ++i)
        built.push_back(pool.enqueue([&pin] { return digestsOf(pin.drawing, pin.pocket + 1); }));
    for (auto &f : built) {
        const std::vector<std::uint64_t> digests = f.get();
        ASSERT_GT(digests.size(), pin.pocket);
        EXPECT_EQ(digests[pin.pocket], pin.digest);
    }
}

// The pocket tests' drawings and a few large sheets, the pocket bench's among them.
std::vector<const char *> pinnedDrawings()
{
    std::vector<const char *> out(std::begin(pipelinetest::kDrawings),
                                  std::end(pipelinetest::kDrawings));
    for (const char *sheet :
         {"/usr/share/librecad/library/sheets/A2H.dxf",
          "/usr/share/librecad/library/sheets/A3V.dxf",
          "/usr/share/librecad/library/sheets/A4H.dxf", "/usr/share/librecad/library/misc/tux.dxf"})
        out.push_back(sheet);
    return out;
}

// Prints the pins of every installed drawing, for a change of the rings that is meant.
TEST(PocketRingsPinned, DISABLED_PrintPins)
{
    for (const char *name : pinnedDrawings()) {
        if (!QFileInfo::exists(QString::fromUtf8(name)))
            continue;
        const std::vector<std::uint64_t> digests = digestsOf(name, 3);
        for (std::size_t i = 0; i < digests.size(); ++i)
            std::printf("{\"%s\", %zu, 0x%llxull},\n", name, i,
                        static_cast<unsigned long long>(digests[i]));
    }
}

} // namespace pocket_rings_pin_test
