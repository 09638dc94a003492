/*
 * Builds one tool row whose drop-down mirrors m_tools, and reports the user's choices through
 * signals without writing to the record. A pick from the drop-down or from the library ends in
 * sigCutterChanged, while resetCutterList and selectCutter change the row silently. Row i of the
 * drop-down and m_tools[i] must stay the same tool, so every change to one is made to the other.
 * Two static hooks supply the tool group and the project's material, and both may be empty.
 */
#include "CutterCmbWgt.h"

#include <library/ToolDefaults.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <sections/SectionModals.h>
#include <widgets/CusComboBox.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Tool type of the thread mills, the only tools a thread operation takes.
constexpr int kThreadToolType = 6;

} // namespace

CutterCmbWgt::CompatibleToolsFn &CutterCmbWgt::compatibleTools()
{
    // The static is handed out by reference, so one assignment installs the hook for all rows.
    // Callers must test it first: calling an empty std::function throws std::bad_function_call.
    static CompatibleToolsFn hook;
    return hook;
}

CutterCmbWgt::MaterialFn &CutterCmbWgt::projectMaterial()
{
    static MaterialFn hook;
    return hook;
}

CutterCmbWgt::CutterCmbWgt(QWidget *parent, Paths *record) : QWidget(parent), m_record(record)
{
    setObjectName(QStringLiteral("CutterCmbWgt"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_combo = new CusComboBox(this);
    m_combo->setObjectName(QStringLiteral("cmbCutter"));
    m_combo->setMinimumHeight(28);
    m_show = new QCheckBox(this);
    m_show->setObjectName(QStringLiteral("chkShowPath"));
    m_show->setChecked(true);
    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("btnImgEdit"));
    m_edit->setFixedSize(24, 24);
    m_edit->setFlat(true);
    m_edit->setIcon(QIcon(QStringLiteral(":/images/Basic/btnEdit.svg")));
    m_edit->setToolTip(tr("Choose a tool from the tool library"));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("btnDeleteCutter"));
    m_delete->setFixedSize(24, 24);
    m_delete->setFlat(true);
    m_delete->setIcon(QIcon(QStringLiteral(":/images/ObjectImage/Knife_btnClearWdg.svg")));
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_show);
    layout->addWidget(m_edit);
    layout->addWidget(m_delete);
    // activated fires for the user's picks only, not for setCurrentIndex, and it fires even when
    // the same row is picked again.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // The "None" row has no entry in m_tools: picking it gives index 0 with size 0 and ends
        // here.
        if (index < 0 || index >= m_tools.size())
            return;
        // The row offers the library's tools as stored: the pick takes the cutting values
        // for the project's material.
        Tool tool = m_tools[index];
        if (projectMaterial())
            applyLibraryToolDefaults(tool, projectMaterial()());
        emit sigCutterChanged(tool);
    });
    connect(m_show, &QCheckBox::toggled, this, &CutterCmbWgt::sigIsShowPath);
    connect(m_edit, &QPushButton::clicked, this, &CutterCmbWgt::chooseFromLibrary);
    connect(m_delete, &QPushButton::clicked, this, &CutterCmbWgt::sigDelete);
}

CutterCmbWgt::~CutterCmbWgt() = default;

void CutterCmbWgt::resetCutterList(const Tool &tool, const QList<Tool> &candidates)
{
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    m_tools = candidates;
    for (const Tool &candidate : m_tools)
        m_combo->addItem(candidate.getToolName());
    // A tool with a name but no id also gets "None" at first, but selectCutter then clears it and
    // lists the tool.
    if (m_tools.isEmpty() && tool.getId().isEmpty())
        m_combo->addItem(tr("None"));
    selectCutter(tool);
}

void CutterCmbWgt::selectCutter(const Tool &tool)
{
    const QSignalBlocker blocker(m_combo);
    // Without id and name there is nothing to select, so the selection stays as the combo box has
    // it.
    if (tool.getId().isEmpty() && tool.getToolName().isEmpty())
        return;
    for (int i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i].getId() == tool.getId()) {
            // The entry takes the caller's copy, so currentCutter returns the row's own cutting
            // values and not those of the candidate with the same id.
            m_tools[i] = tool;
            m_combo->setCurrentIndex(i);
            return;
        }
    }
    // With m_tools empty the combo may still hold "None". Left there, it would become row 1 with
    // no tool behind it.
    if (m_tools.isEmpty())
        m_combo->clear();
    m_tools.prepend(tool);
    m_combo->insertItem(0, tool.getToolName());
    m_combo->setCurrentIndex(0);
}

Tool CutterCmbWgt::currentCutter() const
{
    const int index = m_combo->currentIndex();
    return index >= 0 && index < m_tools.size() ? m_tools[index] : Tool();
}

void CutterCmbWgt::setShowCheckVisible(bool visible)
{
    m_show->setVisible(visible);
}

void CutterCmbWgt::setDeleteVisible(bool visible)
{
    m_delete->setVisible(visible);
}

void CutterCmbWgt::chooseFromLibrary()
{
    const Tool current = currentCutter();
    Tool chosen;
    if (!SectionModals::pickTool(this, &current, chosen))
        return;
    // A row without a record gets -1 and takes any tool type.
    const int type = m_record ? m_record->getType() : -1;
    if ((type == PathType::kThread2D || type == PathType::kThread3D) &&
        chosen.getToolType() != kThreadToolType) {
        SectionModals::inform(this, tr("information"),
                              tr("Only thread tools can be selected for thread tool paths!"));
        return;
    }
    // The chosen tool's group stands in the drop-down from now on, the chosen tool first.
    const QList<Tool> group = compatibleTools() ? compatibleTools()(chosen) : QList<Tool>();
    // Resetting the list is silent, so the signal has to be sent explicitly afterwards.
    resetCutterList(chosen, group);
    emit sigCutterChanged(chosen);
}
