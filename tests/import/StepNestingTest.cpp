// STEP texts whose lists nest without end: refused before OpenCASCADE's
// parser, which recurses once per level, can run out of stack on them.

#include <import/ModelImport.h>
#include <import/step/StepImport.h>
#include <import/step/internal/StepNesting.h>

#include <platform/Job.h>

#include <support/TestData.h>

#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

enum class DeepStepRoute
{
    ModelFile,   // readModelFile on a ".stp": menu import and the web page's hand-over
    StepFile,    // readStepFile
    ForwardOnly, // readStepStream on a stream that cannot go back
};

namespace {

std::string repeated(char c, int n)
{
    return std::string(static_cast<std::size_t>(n), c);
}

// A STEP file whose one entity nests `levels` deep, its own list included.
QByteArray nestedStep(int levels)
{
    const std::string text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                             "FILE_NAME('','',(''),(''),'','','');\n"
                             "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n"
                             "#1=CARTESIAN_POINT(''," +
                             repeated('(', levels - 1) + "0." + repeated(')', levels - 1) +
                             ");\nENDSEC;\nEND-ISO-10303-21;\n";
    return QByteArray::fromStdString(text);
}

// A stream that cannot seek, as a pipe or a socket gives.
class ForwardOnlyBuffer : public std::streambuf
{
public:
    explicit ForwardOnlyBuffer(std::string bytes) : data(std::move(bytes))
    {
        setg(data.data(), data.data(), data.data() + data.size());
    }

private:
    std::string data;
};

// Reads the text by one route in this process; answers whether it was
// refused as nested too deep.
bool refusedAsTooDeep(DeepStepRoute route, const QByteArray &content)
{
    QTemporaryDir dir;
    const std::wstring path = writeTestFile(dir, QStringLiteral("deep.stp"), content);
    switch (route) {
    case DeepStepRoute::ModelFile: {
        InlineJobContext context;
        const ImportResult r = readModelFile(path, 0, false, context);
        return r.nodes.empty() && r.error == stepFailureText(StepReadFailure::TooDeep);
    }
    case DeepStepRoute::StepFile: {
        StepMeshData faces, edges;
        StepReadFailure why = StepReadFailure::None;
        return !readStepFile(toUtf8Path(path), faces, edges, &why) &&
               why == StepReadFailure::TooDeep;
    }
    case DeepStepRoute::ForwardOnly: {
        ForwardOnlyBuffer buffer(content.toStdString());
        std::istream in(&buffer);
        StepMeshData faces, edges;
        StepReadFailure why = StepReadFailure::None;
        return !readStepStream(in, "deep.stp", faces, edges, &why) &&
               why == StepReadFailure::TooDeep;
    }
    }
    return false;
}

} // namespace

class DeepStepFile : public ::testing::TestWithParam<DeepStepRoute>
{
};

// 100,000 levels once overflowed the parser's stack and ended the program. The
// read runs in a child process, so a crash fails this test, not the suite.
TEST_P(DeepStepFile, IsRefusedWithoutEndingTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray content = nestedStep(100000);
    const DeepStepRoute route = GetParam();
    EXPECT_EXIT(std::_Exit(refusedAsTooDeep(route, content) ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, DeepStepFile,
                         ::testing::Values(DeepStepRoute::ModelFile, DeepStepRoute::StepFile,
                                           DeepStepRoute::ForwardOnly),
                         [](const ::testing::TestParamInfo<DeepStepRoute> &route) {
                             switch (route.param) {
                             case DeepStepRoute::ModelFile:
                                 return std::string("ModelFile");
                             case DeepStepRoute::StepFile:
                                 return std::string("StepFile");
                             case DeepStepRoute::ForwardOnly:
                                 return std::string("ForwardOnlyStream");
                             }
                             return std::string("Unknown");
                         });

TEST(DeepStepText, RefusalNamesTheLimit)
{
    EXPECT_TRUE(
        stepFailureText(StepReadFailure::TooDeep).contains(QString::number(kMaxStepNesting)));
    // One level past the limit is refused; at the limit the parser gets the text.
    EXPECT_TRUE(refusedAsTooDeep(DeepStepRoute::StepFile, nestedStep(kMaxStepNesting + 1)));
    EXPECT_FALSE(refusedAsTooDeep(DeepStepRoute::StepFile, nestedStep(kMaxStepNesting)));
}

TEST(StepNestingScan, CountsListsOutsideStringsAndComments)
{
    const int limit = kMaxStepNesting;
    struct Case
    {
        std::string text;
        bool within;
    };
    const Case cases[] = {
        {repeated('(', limit) + repeated(')', limit), true},
        {repeated('(', limit + 1), false},
        // Closing lists makes room again.
        {repeated('(', limit) + repeated(')', limit) + repeated('(', limit), true},
        {"'" + repeated('(', limit + 1) + "'", true},
        // A doubled quote stays inside the string.
        {"'it''s " + repeated('(', limit + 1) + "'", true},
        {"'a'" + repeated('(', limit + 1), false},
        {"/*" + repeated('(', limit + 1) + "*/", true},
        {"/* ** */" + repeated('(', limit + 1), false},
        {"/ *" + repeated('(', limit + 1), false},
        // Unbalanced closings never let later lists go deeper unseen.
        {repeated(')', 10) + repeated('(', limit + 1), false},
        // Whatever the parser takes for a string, it meets no more than the
        // raw bound between two statements.
        {"'" + repeated('(', kMaxStepRawNesting + 1) + "'", false},
        {"'" + repeated('(', kMaxStepRawNesting) + "';'" + repeated('(', kMaxStepRawNesting) + "'",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12) + "... (" + std::to_string(c.text.size()) + " bytes)");
        EXPECT_EQ(stepNestingWithinLimits(c.text.data(), c.text.size()), c.within);
        // Fed one byte at a time, as a stream's pieces may split anything.
        StepNestingScan bytes;
        bool ok = true;
        for (const char ch : c.text)
            ok = bytes.feed(&ch, 1) && ok;
        EXPECT_EQ(ok, c.within);
        EXPECT_EQ(bytes.exceeded(), !c.within);
    }
}

TEST(StepNestingScan, KeepsAPartWithDeepTextInItsStringsAndComments)
{
    QFile plate(fenrik::test::testDataPath(QStringLiteral("render/holed_plate.step")));
    ASSERT_TRUE(plate.open(QIODevice::ReadOnly));
    QByteArray text = plate.readAll();
    const QByteArray deep = QByteArray::fromStdString(repeated('(', 2 * kMaxStepNesting));
    text.replace("'Open CASCADE Shape Model'", "'Open CASCADE ''" + deep + "'");
    text.replace("HEADER;", "HEADER;\n/* " + deep + " */");
    QTemporaryDir dir;
    StepMeshData faces, edges;
    StepReadFailure why = StepReadFailure::None;
    EXPECT_TRUE(readStepFile(toUtf8Path(writeTestFile(dir, QStringLiteral("plate.step"), text)),
                             faces, edges, &why))
        << static_cast<int>(why);
    EXPECT_FALSE(faces.positions.empty());
}
