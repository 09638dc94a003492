#pragma once

// A fresh three-axis project with one design item, modal boxes answered by the test and the
// tool library replaced by plain tools.

#include <operations/BasePathWgt.h>
#include <operations/dialogs/VCarvePathWgt.h>
#include <sections/PathSectionWidget.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>

#include <support/TempAppData.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace opstest {

// Picks `tool` from the library in the dialog's tool section: added to a list type's tools,
// the one tool replaced otherwise. True when the section took it.
// A dialog with a form of its own (the V-carve one): a V-bit, or any tool before the dialog has
// one, through Choose Tool; other tools through Add Tool. True when the tool was taken.
inline bool pickOwnFormTool(BasePathWgt &dialog, const Tool &tool,
                            const SectionModals::ChooseToolFn &saved)
{
    auto *vcarve = qobject_cast<VCarvePathWgt *>(&dialog);
    bool taken = false;
    if (vcarve && (tool.getToolType() == 2 || vcarve->mainTool().getToolType() != 2)) {
        qobject_cast<QPushButton *>(dialog.control(QStringLiteral("pushButton")))->click();
        taken = vcarve->mainTool().getId() == tool.getId();
    } else if (vcarve) {
        const int before = vcarve->clearanceTools().size();
        qobject_cast<QPushButton *>(dialog.control(QStringLiteral("pushButton_add_tool")))->click();
        taken = vcarve->clearanceTools().size() == before + 1;
    }
    SectionModals::chooseTool() = saved;
    return taken;
}

inline bool pickTool(BasePathWgt &dialog, const Tool &tool)
{
    PathToolWidget *section = dialog.toolSection();
    const SectionModals::ChooseToolFn saved = SectionModals::chooseTool();
    SectionModals::chooseTool() = [&tool](QWidget *, const Tool *, Tool &chosen) {
        chosen = tool;
        return true;
    };
    if (!section)
        return pickOwnFormTool(dialog, tool, saved);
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

// Types a number into a box of the dialog's shared sections as the user does.
inline bool enterSectionNumber(BasePathWgt &dialog, const char *boxName, double value)
{
    for (PathSectionWidget *section : dialog.paramSections()) {
        if (auto *box = section->findChild<UnitDoubleSpinBox *>(QLatin1String(boxName))) {
            box->setValue(value);
            return true;
        }
    }
    return false;
}

// What the shared sections show in the rows of the dialog's type, "section/control" to text.
inline QMap<QString, QString> sectionState(const BasePathWgt &dialog)
{
    QMap<QString, QString> shown;
    for (PathSectionWidget *section : dialog.paramSections()) {
        if (section->isHidden())
            continue;
        const QString prefix = section->objectName() + QLatin1Char('/');
        for (QWidget *w : section->body()->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(section->body()) || w->objectName().isEmpty())
                continue;
            if (auto *box = qobject_cast<UnitDoubleSpinBox *>(w))
                shown.insert(prefix + w->objectName(), box->valueText());
            else if (auto *check = qobject_cast<QAbstractButton *>(w); check && check->isCheckable())
                shown.insert(prefix + w->objectName(), check->isChecked() ? "on" : "off");
            else if (auto *combo = qobject_cast<QComboBox *>(w))
                shown.insert(prefix + w->objectName(), QString::number(combo->currentIndex()));
        }
    }
    return shown;
}

// Changes every control the shared sections show, as a user would: another number in each
// box, each switch flipped, each unchosen radio button clicked, each list on its next entry.
// Controls a choice disables on the way are left as they are.
inline int editEverySectionControl(BasePathWgt &dialog)
{
    int edited = 0;
    for (PathSectionWidget *section : dialog.paramSections()) {
        if (section->isHidden())
            continue;
        const QList<QWidget *> controls = section->body()->findChildren<QWidget *>();
        for (QWidget *w : controls) {
            if (!w->isVisibleTo(section->body()) || !w->isEnabled() || w->objectName().isEmpty())
                continue;
            if (auto *box = qobject_cast<UnitDoubleSpinBox *>(w)) {
                const double now = box->value();
                box->setValue(now + 1.25);
                if (box->value() == now)
                    box->setValue(now - 1.25);
                ++edited;
            } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
                if (!radio->isChecked()) {
                    radio->click();
                    ++edited;
                }
            } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
                check->click();
                ++edited;
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                if (combo->count() > 1) {
                    combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
                    ++edited;
                }
            }
        }
    }
    return edited;
}

// The type codes that have a parameter dialog.
inline const int kDialogTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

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
