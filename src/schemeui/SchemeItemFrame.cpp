/*
 * Builds the shared shell of a scheme item and passes its child widgets' signals on as the item's
 * own. The constructor makes the header and the chooser, but the chooser joins a layout only in
 * buildFrame, and nothing is relayed until setupConnections runs. A subclass that handles choices
 * itself then swaps two of those relays through handleChoiceEvents.
 */
#include "SchemeItemFrame.h"

#include "ObjectChooserRow.h"

#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>

#include <QVBoxLayout>

SchemeItemFrame::SchemeItemFrame(ProjectManager &project, QWidget *parent)
    : QWidget(parent), m_project(project)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setObjectName(QStringLiteral("verticalLayout"));
    // With no spacing or margins, hiding the body leaves just the header's fixed 38 pixels, unless
    // a subclass adds rows.
    m_outer->setSpacing(0);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_header = new PathControlHeaderWgt(this);
    m_header->setObjectName(QStringLiteral("widget_knifePathContr"));
    m_header->setMinimumHeight(38);
    m_header->setMaximumHeight(38);
    m_outer->addWidget(m_header);
    m_chooser = ObjectChooserRow::factory()(this);
    m_chooser->setObjectName(QStringLiteral("wgtChooseObj"));
    m_chooser->setMinimumHeight(32);
    m_chooser->setMaximumHeight(32);
}

SchemeItemFrame::~SchemeItemFrame() = default;

void SchemeItemFrame::buildFrame(QWidget *bodyHolder, QVBoxLayout *bodyLayout)
{
    m_bodyHolder = bodyHolder;
    m_outer->addWidget(bodyHolder);
    // Inserting at index 0 keeps the chooser above rows the subclass has already added; the layout
    // also reparents it from the frame to the body.
    bodyLayout->insertWidget(0, m_chooser);
}

// Call once: these connections are not unique, so a second call would deliver each signal twice.
void SchemeItemFrame::setupConnections()
{
    connect(m_header, &PathControlHeaderWgt::sigDeleteClicked, this,
            &SchemeItemFrame::sltDeleteClicked);
    connect(m_header, &PathControlHeaderWgt::sigRenameFinished, this,
            &SchemeItemFrame::sltRenameFinished);
    connect(m_header, &PathControlHeaderWgt::sigCollapsedToggled, this,
            &SchemeItemFrame::sltCollapsedToggled);
    connect(m_chooser, &ObjectChooserRow::sigStartChooseObj, this,
            [this](std::vector<std::string> ids, QWidget *widget, int type) {
                emit sigStartChooseObj(std::move(ids), widget, type);
            });
    connect(m_chooser, &ObjectChooserRow::sigEndChooseObj, this,
            [this](bool contour) { emit sigEndChooseObj(contour); });
    connect(m_chooser, &ObjectChooserRow::sigGenerateContour, this,
            &SchemeItemFrame::sigGenerateContour);
    connect(m_chooser, &ObjectChooserRow::sigClearContour, this, &SchemeItemFrame::sigClearContour);
    connect(m_chooser, &ObjectChooserRow::sigCloseChooseDlg, this,
            &SchemeItemFrame::sigCloseChooseDlg);
    connect(m_chooser, &ObjectChooserRow::sigClearChooseObjs, this,
            &SchemeItemFrame::sigClearChooseObj);
}

// Must follow setupConnections, which would otherwise add the relays back beside these handlers.
void SchemeItemFrame::handleChoiceEvents(std::function<void(bool)> onEnd,
                                         std::function<void()> onClear)
{
    // A null receiver drops every listener of this signal, not just this item's relay; the clear
    // signal below loses only this item's connections.
    disconnect(m_chooser, &ObjectChooserRow::sigEndChooseObj, nullptr, nullptr);
    disconnect(m_chooser, &ObjectChooserRow::sigClearChooseObjs, this, nullptr);
    connect(m_chooser, &ObjectChooserRow::sigEndChooseObj, this, std::move(onEnd));
    connect(m_chooser, &ObjectChooserRow::sigClearChooseObjs, this, std::move(onClear));
}

// The new body has no parent, so the caller owns it until it is placed in a layout or scroll area.
QVBoxLayout *SchemeItemFrame::makeBody(QWidget **body, const QString &layoutName)
{
    *body = new QWidget;
    (*body)->setObjectName(QStringLiteral("widget"));
    auto *layout = new QVBoxLayout(*body);
    layout->setObjectName(layoutName);
    layout->setSpacing(8);
    layout->setContentsMargins(8, 16, 8, 16);
    return layout;
}

bool SchemeItemFrame::hasChosenObjects() const
{
    // Both tests count: a count of 2 with an empty id list is still no choice.
    return m_chooser->chosenCount() > 0 && !m_chooser->selectedObjectIds().empty();
}

void SchemeItemFrame::setItemTitle(const QString &title)
{
    m_header->setTitle(title);
}

void SchemeItemFrame::setHeaderButtonsVisible(bool visible)
{
    m_header->setButtonsVisible(visible);
}

void SchemeItemFrame::sltDeleteClicked()
{
    // Cleared before the signal, so directly connected listeners already see no current path.
    m_project.setCurrentPath(nullptr);
    emit sigDeleteWdg();
}

void SchemeItemFrame::sltRenameFinished(QString) {}

void SchemeItemFrame::sltCollapsedToggled(bool isCollapsed)
{
    m_collapsed = isCollapsed;
    // Null until buildFrame has run.
    if (m_bodyHolder)
        m_bodyHolder->setVisible(!isCollapsed);
    // Comes last so that the subclass measures with the new collapsed state and body visibility.
    updateHeight();
}
