// Which rings a body's contour preview keeps, how chosen meshes fall into bodies, and that a
// preview taken down before its deferred selection runs is never selected.

#include <preview/SchemeContourPreview.h>

#include <render/primitives/Mesh.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

using namespace SchemeContourPreview;

// Each row lists the parent index of every ring, -1 for none, and a ring's depth is the number of
// parents above it. For {-1, 0, 1} the depths are 0, 1 and 2, so rings 0 and 2 are kept and ring 1
// is a hole.
TEST(SchemeContourPreview, RingsAtEvenDepthAreTheBodysOuterContours)
{
    struct Row
    {
        const char *what;
        std::vector<int> parents;
        // Held apart from the parents' length so that a row can have two rings and no nesting at
        // all. Such a row must fall back with both lists empty, as must an index past the end or a
        // chain of parents that never reaches -1.
        int count;
        bool fallback;
        std::vector<int> kept, holes;
    } rows[] = {
        {"single ring", {-1}, 1, false, {0}, {}},
        {"outer, hole, island", {-1, 0, 1}, 3, false, {0, 2}, {1}},
        {"two bodies side by side", {-1, -1}, 2, false, {0, 1}, {}},
        {"undecided nesting", {}, 2, true, {}, {}},
        {"index outside", {-1, 5}, 2, true, {}, {}},
        {"loop", {1, 0}, 2, true, {}, {}},
        {"self loop", {0}, 1, true, {}, {}},
    };
    for (const Row &r : rows) {
        const RingChoice c = outerRingsByNesting(r.parents, r.count);
        EXPECT_EQ(c.fallback, r.fallback) << r.what;
        EXPECT_EQ(c.kept, r.kept) << r.what;
        EXPECT_EQ(c.holes, r.holes) << r.what;
    }
}

TEST(SchemeContourPreview, MeshesGroupByTheNodeBelowTheTop)
{
    // Meshes a and b sit directly below top, so they are the bodies. A mesh without a parent is
    // its own body.
    Mesh top("top");
    Mesh a("a", &top), b("b", &top);
    Mesh a1("a1", &a), a2("a2", &a), b1("b1", &b);
    Mesh alone("alone");
    EXPECT_EQ(bodyRootOf(&alone), &alone);
    EXPECT_EQ(bodyRootOf(&a1), &a);
    EXPECT_EQ(bodyRootOf(&a), &a);
    // Null is dropped and the second a1 adds nothing. Groups follow first appearance, so a2 joins
    // a1 although b1 stands between them.
    const auto groups = groupMeshesByBody({&a1, &b1, nullptr, &a2, &a1, &alone});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (std::vector<Mesh *>{&a1, &a2}));
    EXPECT_EQ(groups[1], (std::vector<Mesh *>{&b1}));
    EXPECT_EQ(groups[2], (std::vector<Mesh *>{&alone}));
}

TEST(SchemeContourPreview, ATakeDownCancelsThePendingSelection)
{
    int shown = 0;
    // The callback runs once in each of two turns of the event loop, which is why two are pumped
    // before the count is read.
    scheduleSelection([&] { ++shown; }, true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 2);

    shown = 0;
    scheduleSelection([&] { ++shown; }, true);
    const std::int64_t before = generation();
    // Advancing before any turn has run makes both pending steps stale, so the callback is never
    // reached.
    advanceGeneration();
    EXPECT_EQ(generation(), before + 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);

    shown = 0;
    scheduleSelection([&] { ++shown; }, true);
    // One turn lets the first step through. The advance that follows stops only the second,
    // leaving the count at 1.
    QCoreApplication::processEvents();
    advanceGeneration(); // between the two steps
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
}
