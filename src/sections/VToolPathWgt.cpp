/*
 * Edits one VToolPath record through a title and four stacked sections for depth, safe position,
 * tools and strategy. Loading fills the sections from the record; calculate() writes them back,
 * checks the tools and offers the record through sigApplyPath, where an answer of 0 means the
 * receiver has taken it. m_record points at the record being edited and does not own it, while
 * m_ownRecord owns the one the dialog made itself. Leaving the dialog emits sigBackToPathList,
 * with the record after a successful calculation and null otherwise.
 */
#include "VToolPathWgt.h"

#include "PathDepthWidget.h"
#include "PathSafePositionWidget.h"
#include "PathStrategyWidget.h"
#include "PathTitleWidget.h"
#include "PathToolWidget.h"

#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/VToolPath.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

namespace {
// Drops the tool label that calculate() puts in front of a name: "[T3,7]Sign" becomes "Sign". A
// name without a bracket is returned whole.
QString withoutLabel(const QString &name)
{
    const int bracket = name.indexOf(QLatin1Char(']'));
    return bracket >= 0 ? name.mid(bracket + 1) : name;
}
} // namespace

VToolPathWgt::VToolPathWgt(QWidget *parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VToolPathWgt"));
    resize(400, 401);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, layout->contentsMargins().top(), 0, 11);
    m_title = new PathTitleWidget(this);
    m_title->setObjectName(QStringLiteral("widget_pathTitle"));
    layout->addWidget(m_title);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setMinimumWidth(284);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    page->setMinimumWidth(280);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(QStringLiteral("verticalLayout_7"));
    pageLayout->setSpacing(6);
    pageLayout->setContentsMargins(16, 0, 14, pageLayout->contentsMargins().bottom());
    m_depth = new PathDepthWidget(page);
    m_depth->setObjectName(QStringLiteral("widget_Depth"));
    m_safe = new PathSafePositionWidget(page);
    m_safe->setObjectName(QStringLiteral("widget_SafePosition"));
    m_tool = new PathToolWidget(page);
    m_tool->setObjectName(QStringLiteral("widget_Tool"));
    m_strategy = new PathStrategyWidget(page);
    m_strategy->setObjectName(QStringLiteral("widget_Strategy"));
    for (QWidget *w : {static_cast<QWidget *>(m_depth), static_cast<QWidget *>(m_safe),
                       static_cast<QWidget *>(m_tool), static_cast<QWidget *>(m_strategy)})
        pageLayout->addWidget(w);
    pageLayout->addStretch();
    // The scroll area takes ownership of the page here, which was created without a parent.
    scroll->setWidget(page);
    layout->addWidget(scroll);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line_5"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_10"));
    buttons->setContentsMargins(16, buttons->contentsMargins().top(), 16,
                                buttons->contentsMargins().bottom());
    m_calculate = new QPushButton(this);
    m_calculate->setObjectName(QStringLiteral("btnMainCalculate"));
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    buttons->addWidget(m_calculate);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    hide();
    retranslate();
    initTitle();

    // The sections learn their path type before any record is loaded into them, since the tool
    // section, for one, chooses its behaviour by type.
    const int type = pathType();
    m_depth->setPathType(type);
    m_safe->setPathType(type);
    m_tool->setPathType(type);
    m_strategy->setPathType(type, 1);

    // A record of its own gives the dialog something to edit before setPathInfo() is called. If
    // the defaults cannot be loaded, the record is still kept, but the sections are not filled
    // from it.
    m_ownRecord = std::make_unique<VToolPath>();
    if (m_ownRecord->loadDefaultParams(QString()))
        loadPath(m_ownRecord.get());
    else
        m_record = m_ownRecord.get();

    // Connected last, so nothing set during construction reaches these slots; sltPathNameChanged()
    // would otherwise change the project's current path.
    connect(m_title, &PathTitleWidget::sigBackToPathList, this, &VToolPathWgt::sltReturnPathList);
    connect(m_title, &PathTitleWidget::sigPathNameChanged, this, &VToolPathWgt::sltPathNameChanged);
    connect(m_calculate, &QPushButton::released, this, &VToolPathWgt::calculate);
    connect(m_cancel, &QPushButton::released, this, &VToolPathWgt::closeDialog);
}

// Deletes the dialog's own record, unless calculate() has released it. unique_ptr needs the
// complete VToolPath type at this point.
VToolPathWgt::~VToolPathWgt() = default;

void VToolPathWgt::retranslate()
{
    setWindowTitle(tr("Form"));
    m_calculate->setText(tr("Calculate"));
    m_cancel->setText(tr("Close"));
    // Must follow setText(), which replaces a button's shortcut with the one from its text.
    m_cancel->setShortcut(QKeySequence(QStringLiteral("Esc")));
}

void VToolPathWgt::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void VToolPathWgt::initTitle()
{
    m_title->setPathName(tr("VToolPath"));
}

Paths *VToolPathWgt::pathInfo() const
{
    return m_record;
}

// A null record or one of another type is ignored, and the dialog goes on with the record it has.
void VToolPathWgt::setPathInfo(Paths *record)
{
    if (auto *v = dynamic_cast<VToolPath *>(record))
        loadPath(v);
}

// The record must outlive its use here, because only the pointer is kept. The tool section works
// on copies, so tool edits reach the record only in calculate().
void VToolPathWgt::loadPath(VToolPath *record)
{
    if (!record)
        return;
    m_record = record;
    m_title->setPathName(withoutLabel(record->getPathName()));
    m_depth->loadPathParams(record);
    m_safe->loadPathParams(record);
    m_tool->setToolList(record->getTools(), record);
    m_strategy->loadPathParams(record);
}

void VToolPathWgt::calculate()
{
    if (!m_record) {
        m_ownRecord = std::make_unique<VToolPath>();
        m_record = m_ownRecord.get();
    }
    m_depth->savePathParams(m_record);
    m_safe->savePathParams(m_record);
    // validateTools() may ask the user and then apply tool numbers to other paths, so the copies
    // and the label below are made after it.
    if (!m_tool->validateTools(m_record))
        return;
    const QList<Tool *> tools = m_tool->selectedTools();
    QStringList numbers;
    for (const Tool *t : tools)
        numbers << QString::number(t->getToolNumber());
    // Tools numbered 3 and 7 with the title "Sign" give "[T3,7]Sign"; loadPath() strips the label
    // again for display.
    m_record->setPathName(QStringLiteral("[T") + numbers.join(QLatin1Char(',')) +
                          QStringLiteral("]") + m_title->pathName());
    m_record->clearTools();
    m_record->setTools(tools);
    m_strategy->savePathParams(m_record);
    m_record->setType(pathType());
    // Without a receiver nothing is applied; its default answer 0 would hand the record to nobody.
    if (!isSignalConnected(QMetaMethod::fromSignal(&VToolPathWgt::sigApplyPath)))
        return;
    // A nonzero answer means the record was not taken: the dialog stays as it is and keeps its
    // ownership.
    if (emit sigApplyPath(m_record) != 0)
        return;
    // The receiver took the record.
    if (m_ownRecord.get() == m_record)
        (void)m_ownRecord.release();
    emit sigBackToPathList(m_record);
}

void VToolPathWgt::closeDialog()
{
    close();
    // Null tells the receiver that no record comes with the return to the list.
    emit sigBackToPathList(nullptr);
}

void VToolPathWgt::sltReturnPathList()
{
    emit sigBackToPathList(nullptr);
    close();
}

void VToolPathWgt::sltPathNameChanged(const QString &title)
{
    if (!m_record)
        return;
    // The title box holds the name without its label, so the record's tool numbers are put in
    // front again before the name is stored.
    const QString name = m_record->formatToolNumbers() + title;
    m_record->setPathName(name);
    // Set before the signal, so its receivers already find this record as the current path.
    ProjectManager::instance()->setCurrentPath(m_record);
    emit sigChangePathName(m_record->getId(), name);
}
