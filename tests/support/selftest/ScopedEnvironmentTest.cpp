// The environment changes the test programs make: each variable is as before afterwards.

#include <support/QtPrinters.h>
#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

namespace {

using fenrik::test::ScopedEnvironment;

constexpr char kWasSet[] = "FENRIK_SELFTEST_WAS_SET";
constexpr char kWasUnset[] = "FENRIK_SELFTEST_WAS_UNSET";
constexpr char kWasEmpty[] = "FENRIK_SELFTEST_WAS_EMPTY";

TEST(ScopedEnvironment, PutsBackValuesAndUnsetVariables)
{
    // The three variables start in the three states to be restored: with a value, absent, and
    // present but empty.
    qputenv(kWasSet, "before");
    qunsetenv(kWasUnset);
    qputenv(kWasEmpty, "");
    {
        // The constructor already makes the first change, so "before" has to be remembered here.
        // The later second, unset and third must not overwrite it.
        ScopedEnvironment environment({{QString::fromLatin1(kWasSet), QStringLiteral("first")}});
        environment.set(kWasUnset, "new");
        environment.unset(kWasEmpty);
        // Only the value from before the first change counts.
        environment.set(kWasSet, "second");
        environment.unset(kWasSet);
        environment.set(kWasSet, "third");

        EXPECT_EQ(qgetenv(kWasSet), QByteArray("third"));
        EXPECT_EQ(qgetenv(kWasUnset), QByteArray("new"));
        EXPECT_FALSE(qEnvironmentVariableIsSet(kWasEmpty));
        // Removing a variable counts as a change as much as setting one does.
        EXPECT_TRUE(ScopedEnvironment::isChanged(kWasEmpty));
    }
    EXPECT_EQ(qgetenv(kWasSet), QByteArray("before"));
    EXPECT_FALSE(qEnvironmentVariableIsSet(kWasUnset));
    // Set but empty is not unset.
    EXPECT_TRUE(qEnvironmentVariableIsSet(kWasEmpty));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(kWasEmpty));
    for (const char *name : {kWasSet, kWasUnset, kWasEmpty})
        EXPECT_FALSE(ScopedEnvironment::isChanged(name)) << name;

    // These two were set outside the scope, so nothing else removes them. kWasUnset is already
    // gone.
    qunsetenv(kWasSet);
    qunsetenv(kWasEmpty);
}

TEST(ScopedEnvironment, NestedChangesUnwindInTurn)
{
    // A known start: the last checks expect the variable to be absent again.
    qunsetenv(kWasUnset);
    {
        ScopedEnvironment outer;
        outer.set(kWasUnset, "outer");
        {
            ScopedEnvironment inner;
            inner.set(kWasUnset, "inner");
            EXPECT_EQ(qgetenv(kWasUnset), QByteArray("inner"));
        }
        // The inner scope puts back the value it found, not the state from before both scopes.
        EXPECT_EQ(qgetenv(kWasUnset), QByteArray("outer"));
        // Still changed, because the outer scope has yet to undo its own setting.
        EXPECT_TRUE(ScopedEnvironment::isChanged(kWasUnset));
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet(kWasUnset));
    EXPECT_FALSE(ScopedEnvironment::isChanged(kWasUnset));
}

} // namespace
