/*
 * Edits an operation's tools as value copies in m_tools, so the record stays untouched until
 * savePathParams. Loading, adding and removing change m_tools and then call refreshList, which
 * rebuilds the visible list in the same order. A list row can therefore be used directly as an
 * index into m_tools.
 */
#include "ToolChoiceSection.h"

#include <sections/SectionModals.h>
#include "internal/Texts.h"

#include <project/Paths.h>
#include <project/operation/ToolNumbering.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ToolChoiceSection::ToolChoiceSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wgtTools"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblToolTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwToolList"));
    m_list->setMaximumHeight(90);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout();
    m_choose = new QPushButton(this);
    m_choose->setObjectName(QStringLiteral("btnChooseTool"));
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("btnRemoveTool"));
    buttons->addWidget(m_choose);
    buttons->addWidget(m_remove);
    layout->addLayout(buttons);
    // Needs the title and both buttons to exist; it finds the title by its object name, which must
    // stay the same in both places.
    retranslate();
    connect(m_choose, &QPushButton::clicked, this, [this] {
        Tool tool;
        if (SectionModals::pickTool(this, nullptr, tool))
            addTool(tool);
    });
    // With no row selected currentRow() is -1, which removeTool ignores.
    connect(m_remove, &QPushButton::clicked, this, [this] { removeTool(m_list->currentRow()); });
}

void ToolChoiceSection::retranslate()
{
    findChild<QLabel *>(QStringLiteral("lblToolTitle"))->setText(tr(Texts::kToolTitle));
    m_choose->setText(tr(Texts::kChooseTool));
    m_remove->setText(tr(Texts::kRemoveTool));
}

void ToolChoiceSection::loadPathParams(Paths *record)
{
    // Kept for numbering tools in addTool, so the record must stay alive while tools can be added.
    // A null record leaves an empty list.
    m_record = record;
    m_tools.clear();
    if (record) {
        for (const Tool *tool : record->getTools()) {
            if (tool)
                m_tools.append(*tool);
        }
    }
    refreshList();
}

void ToolChoiceSection::savePathParams(Paths *record)
{
    if (!record)
        return;
    // The record owns its tools: free the old ones before handing over the copies.
    record->clearTools();
    for (const Tool &tool : m_tools)
        record->addTool(new Tool(tool));
}

bool ToolChoiceSection::addTool(const Tool &tool)
{
    if (m_accept && !m_accept(tool)) {
        SectionModals::warn(this, tr(Texts::kToolTips), tr(Texts::kWrongToolType));
        return false;
    }
    Tool numbered = tool;
    // These pointers lead into m_tools and hold only until the list changes. Numbering therefore
    // comes before the clear, and in single-tool mode the tool about to be replaced still takes
    // part in it.
    QList<Tool *> others;
    for (Tool &kept : m_tools)
        others.append(&kept);
    assignToolNumber(&numbered, nullptr, m_record, &others);
    if (!m_multiple)
        m_tools.clear();
    m_tools.append(numbered);
    refreshList();
    emit sigToolNumberChanged();
    return true;
}

void ToolChoiceSection::removeTool(int index)
{
    if (index < 0 || index >= m_tools.size())
        return;
    m_tools.removeAt(index);
    refreshList();
}

bool ToolChoiceSection::validateTools(Paths *)
{
    // An empty list fails, and so does one unnamed tool among several.
    bool ok = !m_tools.isEmpty();
    for (const Tool &tool : m_tools)
        ok = ok && !tool.getToolName().isEmpty();
    if (!ok)
        SectionModals::warn(this, tr(Texts::kToolTips), tr(Texts::kSelectToolFirst));
    return ok;
}

void ToolChoiceSection::refreshList()
{
    m_list->clear();
    for (const Tool &tool : m_tools) {
        // Tool number 3 named Drill is listed as "T3  Drill".
        m_list->addItem(QStringLiteral("T%1  %2").arg(tool.getToolNumber()).arg(tool.getToolName()));
    }
    m_remove->setEnabled(!m_tools.isEmpty());
}
