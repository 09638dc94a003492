#include "CutterCmbWgt.h"

#include <widgets/CusComboBox.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSignalBlocker>

CutterCmbWgt::CutterCmbWgt(QWidget *parent) : QWidget(parent)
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
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("btnDeleteCutter"));
    m_delete->setFixedSize(24, 24);
    m_delete->setFlat(true);
    m_delete->setIcon(QIcon(QStringLiteral(":/images/ObjectImage/Knife_btnClearWdg.svg")));
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_show);
    layout->addWidget(m_delete);
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && index < m_tools.size())
            emit sigCutterChanged(m_tools[index]);
    });
    connect(m_show, &QCheckBox::toggled, this, &CutterCmbWgt::sigIsShowPath);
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
    if (m_tools.isEmpty() && tool.getId().isEmpty())
        m_combo->addItem(tr("None"));
    selectCutter(tool);
}

void CutterCmbWgt::selectCutter(const Tool &tool)
{
    const QSignalBlocker blocker(m_combo);
    if (tool.getId().isEmpty() && tool.getToolName().isEmpty())
        return;
    for (int i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i].getId() == tool.getId()) {
            m_tools[i] = tool;
            m_combo->setCurrentIndex(i);
            return;
        }
    }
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
