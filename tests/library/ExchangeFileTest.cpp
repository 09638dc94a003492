/*
 * Checks that library exchange data survives being written to bytes and read back, and that
 * damaged bytes are refused. Every test starts from the contents built by sample() and serialises
 * them with ExchangeFile::write. ExchangeFile::read then gets those bytes whole, cut short,
 * extended by one byte or with one 32-bit field overwritten. A refusal shows as an empty optional,
 * with the reason in the error string.
 */
#include <library/ExchangeFile.h>

#include <support/CaseName.h>

#include <QtEndian>

#include <gtest/gtest.h>

namespace fenrik::test {
namespace {

// The parent group holds no tools and its child holds one, so a single value covers an empty and a
// filled tool list as well as a parent link.
ExchangeFile::Contents sample()
{
    ToolMaterialProperty entry;
    entry.propertiesId = QStringLiteral("{p}");
    entry.materialId = QStringLiteral("m1");
    entry.materialSubcategoryName = QStringLiteral("橡木");
    entry.spindleSpeed = 18000;
    entry.feedRate = 1200;
    entry.plungeFeedRate = 300;
    entry.stepOverPercent = 40;
    entry.stepOver = 1.27;
    entry.stepDown = 0.5;
    entry.coolant = 1;
    entry.lastUpdateDate = QStringLiteral("2026-01-01T00:00:00Z");
    Tool tool;
    tool.setId(QStringLiteral("{t}"));
    tool.setToolName(QStringLiteral("Flat 1/8"));
    tool.setToolNumber(3);
    tool.setToolType(6);
    tool.setHandleDiameter(3.175);
    tool.setDiameter(3);
    tool.setPitch(1.25);
    tool.setMetalDuty(1);
    tool.setMaterialParams({entry});
    ToolGroup top;
    top.setId(QStringLiteral("{g1}"));
    top.setName(QStringLiteral("Mine"));
    ToolGroup sub;
    sub.setId(QStringLiteral("{g2}"));
    sub.setName(QStringLiteral("Sub"));
    sub.setParentId(QStringLiteral("{g1}"));
    tool.setGroupId(sub.getId());
    // The list takes a copy of the tool, so every setter on it has to run before this line. The
    // same holds for both groups before they go into contents.
    sub.setTools({tool});
    ExchangeFile::Contents contents;
    contents.groups = {top, sub};
    ExchangeFile::Material material;
    material.materialID = QStringLiteral("m1");
    material.materialCategoryID = QStringLiteral("c1");
    material.materialSubcategoryName = QStringLiteral("橡木");
    material.official = true;
    contents.materials.insert(material.materialID, material);
    return contents;
}

TEST(ExchangeFile, RoundTripKeepsGroupsToolsCuttingDataAndMaterials)
{
    const ExchangeFile::Contents original = sample();
    const auto back = ExchangeFile::read(ExchangeFile::write(original));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->groups.size(), 2);
    EXPECT_EQ(back->groups[1].getParentId(), QStringLiteral("{g1}"));
    ASSERT_EQ(back->groups[1].getTools().size(), 1);
    const Tool tool = back->groups[1].getTools()[0];
    EXPECT_EQ(tool.getToolName(), QStringLiteral("Flat 1/8"));
    EXPECT_DOUBLE_EQ(tool.getHandleDiameter(), 3.175);
    EXPECT_DOUBLE_EQ(tool.getPitch(), 1.25);
    EXPECT_EQ(tool.getMaterialParams(), original.groups[1].getTools()[0].getMaterialParams());
    EXPECT_EQ(back->materials, original.materials);
}

TEST(ExchangeFile, EveryTruncationIsRefused)
{
    const QByteArray bytes = ExchangeFile::write(sample());
    // Lengths run from 0, the empty input, to one byte short of the whole file, so the format must
    // have no point where an early end still looks complete.
    for (int size = 0; size < bytes.size(); ++size) {
        // Declared inside the loop so that a message from a shorter length can't satisfy the check
        // for this one.
        QString error;
        EXPECT_FALSE(ExchangeFile::read(bytes.left(size), &error).has_value()) << size;
        EXPECT_FALSE(error.isEmpty());
    }
    // One extra byte is refused too, so a valid file has to end exactly where its contents do.
    EXPECT_FALSE(ExchangeFile::read(bytes + '\0').has_value());
}

struct HugeCase
{
    const char *name;
    int offset;       // where the 32-bit field sits in the sample file
    quint32 value;
};

class ExchangeFileHuge : public ::testing::TestWithParam<HugeCase>
{
};

// Field offsets of the sample: group count at 0, then the first group's id.
TEST_P(ExchangeFileHuge, CountsAndLengthsBeyondTheFileAreRefused)
{
    QByteArray bytes = ExchangeFile::write(sample());
    // Overwrites four bytes in place. Offset 4 is the first group's id length only while the
    // sample has at least one group.
    qToBigEndian<quint32>(GetParam().value, bytes.data() + GetParam().offset);
    QString error;
    EXPECT_FALSE(ExchangeFile::read(bytes, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("does not fit"))) << error.toStdString();
}

// 0x80000000 turns negative when taken as a signed 32-bit number, and 0x7FFFFFFF is the largest
// value that stays positive. Length 3 is small but odd, while 0x7FFFFFF0 is even, so the last case
// is refused for its size alone.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ExchangeFileHuge,
    ::testing::Values(HugeCase{"GroupCount2Pow31", 0, 0x80000000u},
                      HugeCase{"GroupCountMaxPositive", 0, 0x7FFFFFFFu},
                      HugeCase{"GroupIdLength2Pow31", 4, 0x80000000u},
                      HugeCase{"GroupIdOddLength", 4, 3u},
                      HugeCase{"GroupIdLengthPastEnd", 4, 0x7FFFFFF0u}),
    [](const ::testing::TestParamInfo<HugeCase> &param) { return caseName(param.param.name); });

} // namespace
} // namespace fenrik::test
