// The face choice state and the face-matching switches as the choosers drive them.

#include <geometry/features/FaceChoice.h>

#include <gtest/gtest.h>

#include <limits>

using namespace features;

namespace {

// The member settings is another name for cache.settings, so a write through one shows in the
// other. A copied Choice would still refer to the settings of the one it was copied from, so the
// tests make a fresh one.
struct Choice
{
    FeatureCache cache;
    FaceMatchSettings &settings = cache.settings;
};

} // namespace

TEST(DistinctPositiveIds, KeepsFirstSeenOrder)
{
    // Zero and negative ids are dropped, and a repeat keeps the place of its first appearance.
    EXPECT_EQ(distinctPositiveIds({3, 0, 5, 3, -2, 5, 7}), (std::vector<std::int32_t>{3, 5, 7}));
    EXPECT_TRUE(distinctPositiveIds({0, -1}).empty());
}

TEST(SelectedFaceIds, PickedFaceOnlyWhenNothingElseIs)
{
    struct Case
    {
        std::vector<std::int32_t> selected;
        std::int32_t picked;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {{4, 2, 4, 0, 9}, 7, {4, 2, 9}}, // a selection wins over the picked face
        {{0, -3}, 7, {7}},               // only unusable ids: the picked face
        {{}, 5, {5}},
        {{}, 0, {}},
        {{-1}, -1, {}},
        {{3}, 3, {3}}, // the picked face is not added twice
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectedFaceIds(c.selected, c.picked), c.expected) << c.picked;
}

TEST(FeatureCache, HoleChoiceTakesSwitchesEvenWhenOff)
{
    Choice c;
    // The first argument is false, so no choice starts, yet the switches for diameter and depth
    // are stored all the same.
    c.cache.resetWith(false, true, true, false);
    EXPECT_EQ(c.cache.mode, FaceSelectionMode::Off);
    EXPECT_FALSE(c.settings.active);
    EXPECT_TRUE(c.cache.matchSameDiameter);
    EXPECT_TRUE(c.cache.matchSameDepth);

    c.cache.resetForHoles(true, false, false, false, true);
    EXPECT_EQ(c.cache.mode, FaceSelectionMode::Hole);
    EXPECT_TRUE(c.cache.allowPlainFaces);
    // The last argument is true as before, but plain faces are allowed only while the hole choice
    // is on.
    c.cache.resetForHoles(false, false, false, false, true);
    EXPECT_FALSE(c.cache.allowPlainFaces);

    EXPECT_TRUE(c.cache.resetForThreadWalls(true, false, false, false, false));
    EXPECT_EQ(c.cache.mode, FaceSelectionMode::ThreadWall);
}

TEST(FeatureCache, SelectionChangeOutlivesTheChoice)
{
    Choice c;
    c.cache.markSelectionChanged(); // no choice running
    EXPECT_FALSE(c.cache.isSelectionChanged());
    c.cache.resetKeep(true);
    EXPECT_TRUE(c.cache.isPickActive());
    c.cache.markSelectionChanged();
    c.cache.setFaceMap({{"part", {3}}}, 1);
    // Ending the choice drops the picking state and the stored faces but keeps the change flag, so
    // it can still be read afterwards. The flag goes only with the resetKeep call below, even
    // though that one starts nothing.
    c.cache.reset();
    EXPECT_FALSE(c.cache.isPickActive());
    EXPECT_TRUE(c.cache.isSelectionChanged());
    EXPECT_FALSE(c.cache.hasStoredChoice);
    EXPECT_TRUE(c.cache.storedChoice.empty());
    c.cache.resetKeep(false);
    EXPECT_FALSE(c.cache.isSelectionChanged());
}

TEST(FeatureCache, SameBoundsClearsChainsOnlyWhenOn)
{
    Choice c;
    c.settings.chainSelection = c.settings.featureSelection = true;
    // Turning same-bounds off must leave the other two switches as they are; turning it on clears
    // both.
    c.cache.setSameBounds(false, false);
    EXPECT_TRUE(c.settings.chainSelection);
    EXPECT_TRUE(c.settings.featureSelection);
    c.cache.setSameBounds(true, false);
    EXPECT_FALSE(c.settings.chainSelection);
    EXPECT_FALSE(c.settings.featureSelection);
    // The first argument alone switches this on, as the second was false.
    EXPECT_TRUE(c.settings.sameBoundsCenterZ);
    c.cache.resetKeep(true); // a new choice starts without same-bounds
    EXPECT_FALSE(c.settings.sameBoundsCenterZ);
}

TEST(FeatureCache, StoredChoiceCountsWithoutFaces)
{
    Choice c;
    // A count of 3 makes this a stored choice although the map is empty; with a count of 0 and no
    // faces there is none.
    c.cache.setFaceMap({}, 3);
    EXPECT_TRUE(c.cache.hasStoredChoice);
    c.cache.setFaceMap({}, 0);
    EXPECT_FALSE(c.cache.hasStoredChoice);
    c.cache.setFaceMap({{"a", {1, 2}}}, 0);
    // The argument is the cache's own map. Clearing the member before reading the argument would
    // lose the ids 1 and 2.
    c.cache.setFaceMap(c.cache.storedChoice, 0); // its own set
    EXPECT_EQ(c.cache.storedChoice.at("a").size(), 2u);
}

TEST(FeatureCache, ExcludedHolesSortByNameThenGroup)
{
    Choice c;
    // Of the five entries {"b", 2} comes twice and is kept once. Names compare first, so "ab" goes
    // between "a" and "b" despite its low group; the group decides only between equal names, as
    // with 3 and 5 for "a".
    c.cache.setExcludedHoles({{"b", 2}, {"a", 5}, {"b", 2}, {"ab", 1}, {"a", 3}});
    ASSERT_EQ(c.cache.excludedHoles.size(), 4u);
    const std::pair<const char *, int> expected[] = {{"a", 3}, {"a", 5}, {"ab", 1}, {"b", 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.cache.excludedHoles[i].meshName, expected[i].first);
        EXPECT_EQ(c.cache.excludedHoles[i].holeGroup, expected[i].second);
    }
    EXPECT_TRUE(compareNameKey({"a\xff", 1}, {"b", 0})); // bytes compare unsigned
}

TEST(HoleSizeClass, SmallHolesBelowThreePointTwo)
{
    // The step from class 1 to class 2 lies between 3.18 and 3.19. A negative size falls into
    // class 0, and so does NaN, for which every ordering comparison is false.
    EXPECT_EQ(holeSizeClass(3.19), 2);
    EXPECT_EQ(holeSizeClass(3.18), 1);
    EXPECT_EQ(holeSizeClass(-1.0), 0);
    EXPECT_EQ(holeSizeClass(std::numeric_limits<double>::quiet_NaN()), 0);
}
