// What an SVG drawing holds that is not drawn is named, not dropped without
// a word (issue 34). This program has no GUI application, so no fonts.

#include <import/svg/SvgImport.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps SVG fragments in a 100 mm sheet, reads them with readSvgText and checks both sides of the
// result: the shapes that were imported and the notes on what was left out. Each test includes a
// plain path, so that a drawing node exists whatever else is omitted.
ImportResult read(const std::string &content)
{
    InlineJobContext context;
    return readSvgText(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" )svg"
                       R"svg(height="100mm" viewBox="0 0 100 100">)svg" +
                           content + "</svg>",
                       "omissions.svg", context);
}

} // namespace

TEST(SvgOmissions, TextWithoutFontsIsNamedAndTheRestImported)
{
    const ImportResult result =
        read(R"svg(<path d="M0 0 H10 V10 Z"/><text x="5" y="5">Label</text>)svg");
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    // The one child is the path; the text adds no empty shape.
    EXPECT_EQ(result.nodes.front().children.size(), 1u);
    ASSERT_EQ(result.notes.size(), 1);
    EXPECT_TRUE(result.notes.front().contains(QStringLiteral("no fonts")))
        << result.notes.front().toStdString();
}

TEST(SvgOmissions, ElementsThatAreNotReadAreNamedWithTheirCounts)
{
    // One use element stands at the top and one inside a group, so a count of 2 shows that nested
    // elements are added to the same total.
    const ImportResult result =
        read(R"svg(<path d="M0 0 H10 V10 Z"/><use href="#a"/><g><use href="#b"/></g>)svg"
             R"svg(<image width="5" height="5"/><foreignObject width="5" height="5"/>)svg");
    ASSERT_EQ(result.nodes.size(), 1u) << result.error.toStdString();
    ASSERT_EQ(result.notes.size(), 1);
    const QString note = result.notes.front();
    EXPECT_TRUE(note.contains(QStringLiteral("<use> (2)"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("<image> (1)"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("<foreignObject> (1)"))) << note.toStdString();
}

TEST(SvgOmissions, PlainDrawingHasNoNotes)
{
    // Content of defs is not rendered by itself, so the use element in there is no omission.
    const ImportResult result = read(R"svg(<path d="M0 0 H10 V10 Z"/><defs><use/></defs>)svg");
    ASSERT_EQ(result.nodes.size(), 1u);
    EXPECT_TRUE(result.notes.isEmpty()) << result.notes.join('\n').toStdString();
}
