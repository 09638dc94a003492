#pragma once

// A fresh three-axis project with one design item, modal boxes answered by the test and the
// tool library replaced by plain tools.

#include <operations/BasePathWgt.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>

#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>

#include <support/TempAppData.h>

#include <QJsonDocument>
#include <QListWidget>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace opstest {

// Picks `tool` from the library in the dialog's tool section: added to a list type's tools,
// the one tool replaced otherwise. True when the section took it.
inline bool pickTool(BasePathWgt &dialog, const Tool &tool)
{
    PathToolWidget *section = dialog.toolSection();
    const SectionModals::ChooseToolFn saved = SectionModals::chooseTool();
    SectionModals::chooseTool() = [&tool](QWidget *, const Tool *, Tool &chosen) {
        chosen = tool;
        return true;
    };
    const int before = section->tools().size();
    const int type = section->pathType();
    const bool list = type == 0 || type == 5 || type == 15 || type == 16;
    if (list)
        section->addTool();
    else
        section->chooseTool();
    SectionModals::chooseTool() = saved;
    const QList<Tool> &tools = section->tools();
    return !tools.isEmpty() && tools.last().getId() == tool.getId() &&
           (!list || tools.size() == before + 1);
}

// Selects the tool at `row` of a list type's tools and deletes it as the user does.
inline void deleteTool(BasePathWgt &dialog, int row)
{
    PathToolWidget *section = dialog.toolSection();
    section->findChild<QListWidget *>()->setCurrentRow(row);
    section->deleteTool();
}

// The type codes that have a parameter dialog here (not V-carve 5 and V-tool 16).
inline const int kDialogTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};

class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectData &project = manager->projectData();
        project.designItems.clear();
        project.b4DType = false;
        project.emCurMachiningAngle = 0;
        project.designItems[0] = std::make_unique<DesignItem>();
        manager->setProjectModified(false);
        warnings.clear();
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &,
                                          const QString &text) { warnings << text; };
        SectionModals::question() = [this](QWidget *, const QString &, const QString &) {
            return answerYes;
        };
        SectionModals::choice() = [this](QWidget *, const QString &, const QString &,
                                            const QStringList &) { return choiceAnswer; };
        SectionModals::execDialog() = [](QDialog *) { return 0; };
    }
    void TearDown() override
    {
        SectionModals::reset();
        manager->projectData().designItems.clear();
    }

    DesignItem *item() { return manager->currentDesignItem(); }
    // Takes ownership through the design item.
    Paths *addRecord(std::unique_ptr<Paths> record)
    {
        Paths *raw = record.release();
        QList<Paths *> list = item()->getPathList();
        list.append(raw);
        item()->setPathList(list);
        return raw;
    }
    static Tool makeTool(const QString &id, const QString &name, int type, int number)
    {
        Tool tool;
        tool.setId(id);
        tool.setToolName(name);
        tool.setToolType(type);
        tool.setToolNumber(number);
        return tool;
    }
    // The project as it is written to the project file and read back.
    std::unique_ptr<ProjectData> savedAndReloaded()
    {
        const QByteArray text = QJsonDocument(manager->projectData().toJson()).toJson();
        auto reloaded = std::make_unique<ProjectData>();
        reloaded->fromJson(QJsonDocument::fromJson(text).object());
        return reloaded;
    }
    static Paths *findIn(ProjectData &project, const std::string &id)
    {
        for (auto &entry : project.designItems) {
            if (!entry.second)
                continue;
            for (Paths *record : entry.second->getPathList()) {
                if (record && record->getId() == id)
                    return record;
            }
        }
        return nullptr;
    }

    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    QStringList warnings;
    bool answerYes = true;
    int choiceAnswer = -1;
};

} // namespace opstest
