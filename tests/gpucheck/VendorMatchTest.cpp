/*
 * Pins how a vendor argument is cleaned up, accepted and mapped to a device type, and which device
 * vendor strings it matches. The matching rule is a table of cases run through one parameterised
 * test, so another case needs only another row. The argument rules are checked by a plain test
 * that calls OpenClVendor directly.
 */
#include <gpucheck/internal/OpenClVendor.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct MatchCase
{
    const char *vendor;
    const char *deviceVendor;
    bool matches;
};

class DeviceVendorMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(DeviceVendorMatch, FollowsTheVendorRule)
{
    // The device vendor is decoded as UTF-8 because one row holds the bytes C4 B0, which form the
    // single character U+0130.
    const MatchCase &c = GetParam();
    EXPECT_EQ(deviceVendorMatches(QString::fromLatin1(c.vendor), QString::fromUtf8(c.deviceVendor)),
              c.matches)
        << c.vendor << " vs \"" << c.deviceVendor << "\"";
}

// The rows for "amd" accept the short form and the spelled-out name in any case, but not the
// hyphenated one. "cpu" matches even an empty vendor, while "nvidia" does not.
INSTANTIATE_TEST_SUITE_P(
    Vendors, DeviceVendorMatch,
    ::testing::Values(
        MatchCase{"nvidia", "NVIDIA Corporation", true}, MatchCase{"nvidia", "nVidia", true},
        MatchCase{"nvidia", "Advanced Micro Devices, Inc.", false}, MatchCase{"nvidia", "", false},
        MatchCase{"amd", "Advanced Micro Devices, Inc.", true},
        MatchCase{"amd", "ADVANCED MICRO DEVICES", true}, MatchCase{"amd", "AuthenticAMD", true},
        MatchCase{"amd", "Amd", true}, MatchCase{"amd", "Intel(R) Corporation", false},
        MatchCase{"amd", "Advanced Micro-Devices", false},
        MatchCase{"intel", "Intel(R) Corporation", true}, MatchCase{"intel", "GenuineIntel", true},
        MatchCase{"intel", "NVIDIA Corporation", false},
        // Only ASCII letters are lowered: a dotted capital I is not an "i".
        MatchCase{"intel", "\xC4\xB0ntel", false}, MatchCase{"cpu", "AuthenticAMD", true},
        MatchCase{"cpu", "", true}, MatchCase{"cpu", "anything at all", true},
        MatchCase{"opencl", "NVIDIA Corporation", false}),
    [](const ::testing::TestParamInfo<MatchCase> &p) {
        // Test names must be unique within the suite and the vendors repeat, so the name is built
        // from both strings.
        return fenrik::test::caseName(std::string(p.param.vendor) + ' ' + p.param.deviceVendor);
    });

TEST(VendorArgument, IsTrimmedAndLowerCasedBeforeItIsChecked)
{
    EXPECT_EQ(OpenClVendor::normalise(QStringLiteral("  NVIDIA \t")), QStringLiteral("nvidia"));
    // isSupported() is given the normalised text, the order the test name asks for. A null string
    // stays unsupported after that step.
    EXPECT_TRUE(OpenClVendor::isSupported(OpenClVendor::normalise(QStringLiteral(" Intel "))));
    EXPECT_FALSE(OpenClVendor::isSupported(OpenClVendor::normalise(QStringLiteral("gpu"))));
    EXPECT_FALSE(OpenClVendor::isSupported(OpenClVendor::normalise(QString())));
    EXPECT_EQ(OpenClVendor::deviceTypeFor(QStringLiteral("cpu")), QStringLiteral("CPU"));
    EXPECT_EQ(OpenClVendor::deviceTypeFor(QStringLiteral("amd")), QStringLiteral("GPU"));
}

} // namespace
