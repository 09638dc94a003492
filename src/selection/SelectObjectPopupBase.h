#pragma once

#include <QWidget>

#include <string>
#include <vector>

class Paths;

// The pop-up choosers that refine an operation's choice in the 3D view. The owning
// choose-objects button drives them through these operations and relays their signals.
// GUI thread only.
class SelectObjectPopupBase : public QWidget
{
    Q_OBJECT

public:
    explicit SelectObjectPopupBase(QWidget *parent = nullptr);
    ~SelectObjectPopupBase() override;

    // The record (not owned; may be null) goes to the inner buttons as well.
    virtual void setPathInfo(Paths *pPathInfo) = 0;
    // A picked list for the inner button of the stage that is choosing.
    virtual void setChooseObjList(std::vector<std::string> lstObjID, int nCount, bool bEnd) = 0;
    // Placed as a child of the active main window near its top right corner, then shown.
    virtual void showPopup(bool bStartChoose) = 0;
    // Commits what the stages picked when that is a usable result, else ends without one.
    virtual void finishChoose() = 0;
    virtual bool isPopupShown() const = 0;
    // Whether w is the chooser or lies inside it; false for null.
    virtual bool containsWidget(QWidget *w) const = 0;

    // The shared placement: a child of the active main window at (window width - own width -
    // 362, top). Elsewhere the chooser keeps its parent and position.
    void placeInMainWindow(int top);

signals:
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sigEndChooseObj(bool bContour = false);
    void sigClearChooseObj();
    void sigChooseFinished(std::vector<std::string> lstObjID, int nCount);
    void sigGenerateContour();
    void sigClearContour();
    void sigCloseChooseDlg();

protected:
    bool isInside(const QWidget *w) const;
};
