// The guard over generated operation records: a rollback removes meshes, deletes what it owns
// and cleans up; a commit hands every record over untouched.

#include <toolrec/internal/GeneratedPathsGuard.h>

#include <project/PathType.h>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<Paths> record()
{
    // Any record class will do; 2D pockets are always known.
    for (int type = 0; type < 200; ++type)
        if (auto p = Paths::createForType(type))
            return p;
    return nullptr;
}

} // namespace

TEST(GeneratedPathsGuard, RollbackRemovesMeshesAndCleansUp)
{
    std::vector<const Paths *> removed;
    int cleanups = 0;
    {
        GeneratedPathsGuard guard([&](const Paths *p) { removed.push_back(p); }, [&] { ++cleanups; });
        ASSERT_NE(guard.add(record()), nullptr);
        guard.add(record());
        guard.setFailure(1, QStringLiteral("no tool"));
        EXPECT_EQ(guard.failureIndex(), 1);
    }
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(cleanups, 1);

    // Without a mesh hook the records still go and the callback still runs.
    {
        GeneratedPathsGuard guard({}, [&] { ++cleanups; });
        guard.add(record());
    }
    EXPECT_EQ(cleanups, 2);
}

TEST(GeneratedPathsGuard, CommitHandsTheRecordsOver)
{
    int cleanups = 0;
    std::vector<std::unique_ptr<Paths>> kept;
    Paths *first = nullptr;
    {
        GeneratedPathsGuard guard([](const Paths *) { FAIL() << "committed records keep their meshes"; },
                                  [&] { ++cleanups; });
        first = guard.add(record());
        kept = guard.commit();
    }
    EXPECT_EQ(cleanups, 0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].get(), first);
}
