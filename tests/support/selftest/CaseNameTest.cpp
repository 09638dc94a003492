// Names made for the cases of parameterised suites.

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase
{
    const char *text;
    // The expected result, which also names the test case, so it must be unique in the list.
    const char *name;
};

class CaseName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(CaseName, KeepsLettersAndDigitsAndJoinsTheRestWithUnderscores)
{
    EXPECT_EQ(fenrik::test::caseName(GetParam().text), GetParam().name);
}

// In "caf\xc3\xa9 au lait" the two bytes of the accented letter and the space after them form one
// run and give a single underscore. Text with nothing to keep gets a word instead: "Empty" for no
// characters, "Blank" for others.
INSTANTIATE_TEST_SUITE_P(
    Texts, CaseName,
    ::testing::Values(NameCase{"already_a_name", "already_a_name"},
                      NameCase{"  USB_0403:6001 ", "USB_0403_6001"},
                      NameCase{"busy:0!", "busy_0"},
                      NameCase{"a__b", "a_b"},
                      NameCase{"caf\xc3\xa9 au lait", "caf_au_lait"},
                      NameCase{"", "Empty"},
                      NameCase{" !? ", "Blank"}),
    [](const ::testing::TestParamInfo<NameCase> &p) { return std::string(p.param.name); });

} // namespace
