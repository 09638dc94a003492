/*
 * Checks how PathToolWidget gives, keeps and changes tool numbers when the same tools are used by
 * several operations. The operations are records in a SectionsFixture, which the section reaches
 * through the fixture's hook; questions and chosen tools come from the fixture too. A test loads
 * tools into the section, edits a number or picks a tool, and calls validateTools, which asks
 * about conflicts and on Yes updates the other records. Numbers, path names, the modified flag and
 * the questions asked are then compared.
 */
#include "SectionsTestSupport.h"

#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/ToolNumbering.h>

#include <QHash>
#include <QJsonDocument>
#include <QListWidget>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <widgets/UnitDoubleSpinBox.h>

namespace {

// Joins the records in their stored order, so two results compare equal only when each record and
// the order are unchanged.
QByteArray projectJson(const SectionsFixture &fx)
{
    QByteArray out;
    for (const auto &r : fx.records)
        out += QJsonDocument(r->toJson()).toJson(QJsonDocument::Compact);
    return out;
}

// One key carries one number everywhere, one number names one key.
::testing::AssertionResult numbersUnique(const SectionsFixture &fx)
{
    // Two maps check both directions. Flat as T1 and later as T5 fails through byKey; Flat and
    // Ball both as T1 fail through byNumber; Flat as T1 in several records passes. Zero and
    // negative numbers count as unnumbered.
    QHash<QString, int> byKey;
    QHash<int, QString> byNumber;
    for (const auto &r : fx.records) {
        for (const Tool *t : r->getTools()) {
            const QString key = toolIdentityKey(*t);
            const int n = t->getToolNumber();
            if (n <= 0)
                return ::testing::AssertionFailure() << "unnumbered " << key.toStdString();
            if (byKey.contains(key) && byKey.value(key) != n)
                return ::testing::AssertionFailure() << key.toStdString() << " has two numbers";
            if (byNumber.contains(n) && byNumber.value(n) != key)
                return ::testing::AssertionFailure() << "T" << n << " names two tools";
            byKey.insert(key, n);
            byNumber.insert(n, key);
        }
    }
    return ::testing::AssertionSuccess();
}

// What a dialog's Calculate does with the section.
bool calculate(PathToolWidget &section, Paths *record)
{
    // Must come before clearTools: a missing tool or a No returns here with the record's own tools
    // still in place.
    if (!section.validateTools(record))
        return false;
    record->clearTools();
    for (Tool *t : section.selectedTools())
        record->addTool(t);
    // Runs last because the label is built from the tools just added: "Fresh" with tools 3, 2 and
    // 1 becomes "[T3,2,1]Fresh".
    refreshToolNumberLabel(record);
    return true;
}

// Three operations share Flat as T1, and the pocket also holds Ball as T3. So renumbering Flat
// from the edited operation touches two others, and 2 is the smallest free number.
class ToolNumberingSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flat = SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 1);
        ball = SectionsFixture::tool(QStringLiteral("Ball"), kBall, 3);
        contour = fx.addRecord(PathType::kContour2D, QStringLiteral("[T1]Contour"), {flat});
        pocket = fx.addRecord(PathType::kPocket2D, QStringLiteral("[T1,3]Pocket"), {flat, ball});
        edited = fx.addRecord(PathType::kContour2D, QStringLiteral("[T1]Edited"), {flat});
        // The project manager is one shared instance, so the flag could still be set by an earlier
        // test. Cleared last, after the records exist.
        ProjectManager::instance()->setProjectModified(false);
    }

    SectionsFixture fx;
    Tool flat, ball;
    // These three only point into fx.records, which owns the operations; erasing a record leaves
    // its pointer dangling.
    Paths *contour = nullptr;
    Paths *pocket = nullptr;
    Paths *edited = nullptr;
};

TEST_F(ToolNumberingSectionTest, RenumberWithYesUpdatesEveryOperation)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    section.setTool(edited->getTools().first(), edited);
    section.findChild<UnitDoubleSpinBox *>(QStringLiteral("wgtToolNumber"))
        ->setValueText(QStringLiteral("5"));
    // Sent by hand in place of the user leaving the field.
    emit section.findChild<UnitDoubleSpinBox *>(QStringLiteral("wgtToolNumber"))->editingFinished();
    // Attached after the edit, so the one signal counted comes from validateTools.
    QSignalSpy spy(&section, &PathToolWidget::sigToolNumberChanged);
    ASSERT_TRUE(section.validateTools(edited));
    ASSERT_EQ(fx.questions.size(), 1);
    // The 2 stands for the contour and the pocket; the edited operation is not counted.
    EXPECT_EQ(fx.questions.first(),
              QStringLiteral("Changing the tool number will also update 2 other toolpath(s) using "
                             "the same tool. Do you want to continue?"));
    EXPECT_EQ(contour->getPathName(), QStringLiteral("[T5]Contour"));
    // Only Flat's part of the label changes; Ball stays 3.
    EXPECT_EQ(pocket->getPathName(), QStringLiteral("[T5,3]Pocket"));
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ToolNumberingSectionTest, NoLeavesTheProjectUntouched)
{
    fx.answerYes = false;
    // Taken before the section exists, so the comparison also covers loading the tool and typing
    // the number, not only the refused question.
    const QByteArray before = projectJson(fx);
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    section.setTool(edited->getTools().first(), edited);
    auto *number = section.findChild<UnitDoubleSpinBox *>(QStringLiteral("wgtToolNumber"));
    number->setValueText(QStringLiteral("5"));
    emit number->editingFinished();
    QSignalSpy spy(&section, &PathToolWidget::sigToolNumberChanged);
    EXPECT_FALSE(section.validateTools(edited));
    EXPECT_EQ(projectJson(fx), before);
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(ToolNumberingSectionTest, BothQuestionsAreJoinedByABlankLine)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(0);
    // A copy, so that the record's own Flat keeps number 1. Set to 5 it raises both conflicts at
    // once: Other also has 5, and the contour and the pocket still hold Flat as 1. A single
    // question must carry both texts.
    Tool flatCopy = *edited->getTools().first();
    Tool other = SectionsFixture::tool(QStringLiteral("Other"), kFlat, 5);
    flatCopy.setToolNumber(5);
    section.setToolList({&flatCopy, &other}, edited);
    EXPECT_FALSE(fx.answerYes = false);
    EXPECT_FALSE(section.validateTools(edited));
    ASSERT_EQ(fx.questions.size(), 1);
    EXPECT_TRUE(fx.questions.first().startsWith(
        QStringLiteral("Different tools are using the same tool number. Do you want to "
                       "continue?\n\nChanging the tool number will also update 2 other")));
}

TEST_F(ToolNumberingSectionTest, UnnamedToolAsksForATool)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    // Without a tool the section shows a message and refuses; the fixture stores it as title,
    // colon and text.
    section.setTool(nullptr, edited);
    EXPECT_FALSE(section.validateTools(edited));
    EXPECT_EQ(fx.messages,
              QStringList{QStringLiteral("Tips: Please select a tool before generating the toolpath.")});
}

TEST_F(ToolNumberingSectionTest, NoConflictAsksNothing)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    section.setTool(edited->getTools().first(), edited);
    EXPECT_TRUE(section.validateTools(edited));
    EXPECT_TRUE(fx.questions.isEmpty());
}

TEST_F(ToolNumberingSectionTest, NewToolTakesItsNumberElsewhereOrTheSmallestFree)
{
    fx.addRecord(PathType::kContour2D, QStringLiteral("[T4]Four"),
                 {SectionsFixture::tool(QStringLiteral("Four"), kFlat, 4)});
    fx.addRecord(PathType::kContour2D, QStringLiteral("[T2]Two"),
                 {SectionsFixture::tool(QStringLiteral("Two"), kFlat, 2)});
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(0);
    section.setToolList({}, nullptr);
    // The numbers these tools bring along must not win. Four arrives with 9 but the project
    // already knows it as 4; Fresh arrives with 0 and is new, so it gets the lowest number not in
    // use.
    fx.nextTools << SectionsFixture::tool(QStringLiteral("Four"), kFlat, 9)
                 << SectionsFixture::tool(QStringLiteral("Fresh"), kFlat, 0);
    section.addTool();
    section.addTool();
    ASSERT_EQ(section.tools().size(), 2);
    EXPECT_EQ(section.tools().at(0).getToolNumber(), 4);
    EXPECT_EQ(section.tools().at(1).getToolNumber(), 5); // 1, 2, 3 and 4 are taken
}

TEST_F(ToolNumberingSectionTest, ReplacedToolKeepsItsNumberWhenFree)
{
    Paths *lone = fx.addRecord(PathType::kContour2D, QStringLiteral("[T2]Lone"),
                               {SectionsFixture::tool(QStringLiteral("Lone"), kFlat, 2)});
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    section.setTool(lone->getTools().first(), lone);
    // Lone is used nowhere else, so replacing it frees T2 and Fresh takes that number over.
    fx.nextTools << SectionsFixture::tool(QStringLiteral("Fresh"), kFlat, 0);
    section.chooseTool();
    EXPECT_EQ(section.tools().first().getToolNumber(), 2);
    // Flat's T1 cannot pass to the new tool because other operations still use it. The T2 stored
    // in lone does not block the choice, as lone is the operation being edited.
    section.setTool(edited->getTools().first(), lone); // holds T1, used elsewhere
    fx.nextTools << SectionsFixture::tool(QStringLiteral("Fresh2"), kFlat, 0);
    section.chooseTool();
    EXPECT_EQ(section.tools().first().getToolNumber(), 2); // 1 and 3 are taken
}

// Adds, deletes and pastes in any order keep the numbers unique.
TEST_F(ToolNumberingSectionTest, NumbersStayUniqueAcrossAddsDeletesAndPastes)
{
    ASSERT_TRUE(numbersUnique(fx));
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(0);
    Paths *fresh = fx.addRecord(PathType::kPocket2D, QStringLiteral("Fresh"), {});
    section.setToolList(fresh->getTools(), fresh);
    // Traced through the adds: Ball is known as 3 and takes it, Brand is new and gets 2 because 1
    // and 3 are taken, and Flat brings 7 but is known as 1. Hence the label "[T3,2,1]Fresh".
    fx.nextTools << SectionsFixture::tool(QStringLiteral("Ball"), kBall, 0)
                 << SectionsFixture::tool(QStringLiteral("Brand"), kFlat, 0)
                 << SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 7);
    section.addTool();
    section.addTool();
    section.addTool();
    ASSERT_TRUE(calculate(section, fresh));
    EXPECT_TRUE(numbersUnique(fx));
    EXPECT_EQ(fresh->getPathName(), QStringLiteral("[T3,2,1]Fresh"));

    // Delete an operation, then paste a copy of another.
    fx.records.erase(fx.records.begin());
    // The contour was added first, so the erase has just destroyed it; clearing the pointer keeps
    // it from being used.
    contour = nullptr;
    std::unique_ptr<Paths> pasted = pocket->clone();
    // Fetched before the move, which leaves pasted empty.
    Paths *p = pasted.get();
    fx.records.push_back(std::move(pasted));
    // Built only after the paste, so that the copy itself is in the list to be harmonized.
    QList<Paths *> all;
    for (const auto &r : fx.records)
        all.append(r.get());
    harmonizeToolNumbers(all, p);
    EXPECT_TRUE(numbersUnique(fx));

    // Renumber a tool of the pasted copy to a number another tool holds: Yes gives it to the
    // key everywhere, so the duplicate is the user's choice.
    section.setToolList(p->getTools(), p);
    // Row 1 is Ball, since the copied pocket holds Flat and then Ball. The row decides which tool
    // the number field edits.
    section.findChild<QListWidget *>(QStringLiteral("listWidget"))->setCurrentRow(1);
    auto *number = section.findChild<UnitDoubleSpinBox *>(QStringLiteral("wgtToolNumber"));
    // Only 1, 2 and 3 are in use at this point, so with 8 each number still names one tool.
    number->setValueText(QStringLiteral("8"));
    emit number->editingFinished();
    ASSERT_TRUE(calculate(section, p));
    EXPECT_TRUE(numbersUnique(fx));
    for (const auto &r : fx.records)
        for (const Tool *t : r->getTools())
            if (t->getToolName() == QLatin1String("Ball")) {
                // Ball sits in the pocket, in Fresh and in the pasted copy. The fixture answers
                // Yes by default, so the new number must have reached all three.
                EXPECT_EQ(t->getToolNumber(), 8);
            }
}

} // namespace
