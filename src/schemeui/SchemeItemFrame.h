#pragma once

#include "BaseItem.h"

#include <QSize>
#include <QWidget>

#include <functional>

#include <string>
#include <vector>

class ObjectChooserRow;
class Paths;
class PathControlHeaderWgt;
class ProjectManager;
class QVBoxLayout;

// What every item of a scheme step shares: the header row (collapse arrow,
// title, delete), the body with the object chooser as its first row, the
// relays of the chooser's requests, delete and collapse, and the height the
// item reports to the step's list. GUI thread only.
class SchemeItemFrame : public QWidget, public BaseItem
{
    Q_OBJECT

public:
    ~SchemeItemFrame() override;

    void setItemTitle(const QString &title);
    void setHeaderButtonsVisible(bool visible);
    bool isCollapsed() const { return m_collapsed; }
    PathControlHeaderWgt *header() const { return m_header; }
    ObjectChooserRow *chooser() const { return m_chooser; }
    // The chooser holds a count above 0 and ids.
    bool hasChosenObjects() const;
    virtual void updateHeight() = 0;
    // The step confirmed the delete request; the item lets go of what it holds in the view.
    virtual void removalConfirmed() {}

signals:
    void sigDeleteWdg();
    void sigHeightChanged(QSize size);
    void sigShowPathInfoWgt(Paths *pPathInfo);
    void sigIsShowCutterPath(std::string strPathID, std::vector<int> vecCutterIndex, bool bShow);
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sigEndChooseObj(bool bContour = false);
    void sigClearChooseObj();
    void sigGenerateContour();
    void sigClearContour();
    void sigCloseChooseDlg();
    void sigEnableMenuList(bool bEnable);
    void sigRecommendToolClicked(Paths *pPathInfo);

protected:
    // project: the open project whose scheme the item edits, which outlives the item.
    SchemeItemFrame(ProjectManager &project, QWidget *parent);
    ProjectManager &project() const { return m_project; }
    // Header, then `body` (or the widget holding it) under it; the chooser is
    // made here and goes first into the body's layout.
    void buildFrame(QWidget *bodyHolder, QVBoxLayout *bodyLayout);
    void setupConnections();
    // The item handles the end and the clearing of a choice itself instead of
    // relaying them; `onClear` emits sigClearChooseObj when it is done.
    void handleChoiceEvents(std::function<void(bool)> onEnd, std::function<void()> onClear);
    // The body ("widget") with its column layout: spacing 8, margins 8, 16, 8, 16.
    static QVBoxLayout *makeBody(QWidget **body, const QString &layoutName);
    QVBoxLayout *outerLayout() const { return m_outer; }
    // Hidden while collapsed: the body or the scroll area holding it.
    QWidget *bodyHolder() const { return m_bodyHolder; }
    // For an item that collapses its own way.
    void setCollapsedState(bool collapsed) { m_collapsed = collapsed; }

protected slots:
    void sltDeleteClicked();
    void sltRenameFinished(QString cleanName);
    virtual void sltCollapsedToggled(bool isCollapsed);

private:
    ProjectManager &m_project;
    QVBoxLayout *m_outer = nullptr;
    PathControlHeaderWgt *m_header = nullptr;
    ObjectChooserRow *m_chooser = nullptr;
    QWidget *m_bodyHolder = nullptr;
    bool m_collapsed = false;
};
