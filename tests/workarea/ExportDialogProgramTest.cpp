// The export dialog in front of the program: what is written is exactly the toolpaths the user
// left checked, and the tool changes carry the numbers the dialog assigned.
#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <gcode/header/GcodeHeader.h>
#include <operations/ExportPathsWidget.h>
#include <project/DesignItem.h>
#include <sections/SectionModals.h>

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <regex>
#include <sstream>

namespace controllertest {
namespace {

std::vector<glm::vec2> square(float x0, float size)
{
    return {{x0, 0.0f}, {x0 + size, 0.0f}, {x0 + size, size}, {x0, size}};
}

// The numbers of the program's tool changes, in order.
std::vector<int> toolChanges(const std::string &program)
{
    std::vector<int> numbers;
    const std::regex change("^T(\\d+) M6$", std::regex::multiline);
    for (auto it = std::sregex_iterator(program.begin(), program.end(), change);
         it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoi((*it)[1]));
    return numbers;
}

class ExportDialogProgram : public ControllerTest
{
protected:
    void TearDown() override
    {
        SectionModals::reset();
        ControllerTest::TearDown();
    }
    // A generated pocket of its own square with one tool, kept by the project.
    Paths *pocket(const QString &name, float x0, const QString &toolId, int number)
    {
        std::vector<std::unique_ptr<Tool>> tools;
        tools.push_back(flatTool(2.0, number, name + QStringLiteral(" mill")));
        tools.back()->setId(toolId);
        std::unique_ptr<Pocket2DPath> record = pocketOf({addOutline(square(x0, 10.0f))},
                                                        std::move(tools), 1.0);
        record->setPathName(name);
        EXPECT_EQ(calculateOnJob(*record), 0);
        record->setPathState(1);
        DesignItem *item = manager->currentDesignItem();
        QList<Paths *> list = item->getPathList();
        list.append(record.release());
        item->setPathList(list);
        return list.last();
    }
};

TEST_F(ExportDialogProgram, WritesTheCheckedToolpathsWithTheAssignedNumbers)
{
    ProjectData &project = manager->projectData();
    project.emCurMachiningAngle = 0;
    project.designItems[0] = std::make_unique<DesignItem>();
    Paths *a = pocket(QStringLiteral("A"), 0.0f, QStringLiteral("k1"), 1);
    Paths *b = pocket(QStringLiteral("B"), 20.0f, QStringLiteral("k2"), 1);
    Paths *c = pocket(QStringLiteral("C"), 40.0f, QStringLiteral("k3"), 5);

    QStringList asked;
    QList<int> answers = {0, 0}; // Auto Assign, then Yes to its warning
    SectionModals::choice() = [&](QWidget *, const QString &, const QString &text,
                                  const QStringList &) {
        asked << text;
        return answers.isEmpty() ? -1 : answers.takeFirst();
    };
    ExportPathsWidget dialog{*manager};
    dialog.clearExportState();
    dialog.setPathsBySurface({{0, {a, c, b}}});
    dialog.rebuildPathTree(true);
    dialog.show();
    // The user leaves C out; A and B share number 1 with different tools.
    dialog.pathTree()->topLevelItem(0)->child(1)->setCheckState(0, Qt::Unchecked);
    ASSERT_TRUE(dialog.hasToolNumberConflict());
    dialog.findChild<QPushButton *>("btnTxtExport")->click();
    ASSERT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(asked.size(), 2);
    const QList<Paths *> chosen = dialog.checkedPaths();
    ASSERT_EQ(chosen, (QList<Paths *>{a, b}));

    // Renumbering keeps the calculated passes exportable: the passes do not depend on it.
    QString error;
    const std::string program = exportOnJob(chosen, 0, &error);
    ASSERT_FALSE(program.empty()) << error.toStdString();
    EXPECT_EQ(toolChanges(program), (std::vector<int>{1, 2}));
    std::istringstream in(program);
    const GcodeHeader header = readGcodeHeader(in);
    ASSERT_EQ(header.toolpaths.size(), 2u);
    // Only renumbered toolpaths get their name prefix rewritten.
    EXPECT_EQ(header.toolpaths[0].name, "A");
    EXPECT_EQ(header.toolpaths[0].toolNumber, 1);
    EXPECT_EQ(header.toolpaths[1].name, "[T2]B");
    EXPECT_EQ(header.toolpaths[1].toolNumber, 2);
    EXPECT_EQ(program.find("C mill"), std::string::npos);
    // C kept its own number.
    EXPECT_EQ(c->getTools().first()->getToolNumber(), 5);
}

} // namespace
} // namespace controllertest
