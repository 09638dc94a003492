#pragma once

// One alignment page of a board in the work area's side panel. The Top page (kind 1) moves the
// Top side's objects and, on a two-sided board, lays out the two registration (dowel) pins;
// the Bottom page (kind 2) of a two-sided board aligns the Bottom side on the Top one,
// automatically or by a centre-to-centre pick, with the Top side shown as a grey reference or
// hidden. The page holds no board data: the alignment controller gives it what to show, and
// its controls only ask, by signals. Controls set by the program have their signals blocked.
// GUI thread only.

#include <QWidget>

#include <memory>

class PCBMillimeterInput;
class ProjectManager;
class PCBRegistrationPinDiameterSpinBox;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
struct PcbFace;
struct PcbRegistrationPins;

class PCBAlignmentWidget : public QWidget
{
    Q_OBJECT

public:
    // kind 1: the Top alignment page, 2: the Bottom one, of the board in `project`, which
    // outlives the page.
    PCBAlignmentWidget(ProjectManager &project, int kind, QWidget *parent = nullptr);
    ~PCBAlignmentWidget() override;

    int pageKind() const { return m_kind; }
    int boardMode() const { return m_boardMode; }
    // "alignment_bottom" for the Bottom page, else "alignment_top".
    QString pageId() const;

    // boardMode 1 SingleTop, 2 SingleBottom, 3 DoubleSided; the texts and groups follow.
    void setPageContext(int boardMode, int pageKind, bool showPins);
    void setReadOnly(bool readOnly);
    void setStockValid(bool valid);
    // The face's alignment state and message under the automatic alignment.
    void showAlignmentStatus(const PcbFace &face);
    void setCenterAlignmentActive(bool active);
    bool isCenterAlignmentActive() const;
    // 1: the Top reference is to be picked, else the Bottom one.
    void setCenterAlignmentPrompt(int step);
    QString centerAlignmentPrompt() const;
    void setMoveTopObjectsActive(bool active);
    bool isMoveTopObjectsChecked() const;
    void setPinPlacementActive(bool active);
    bool isPinPlacementChecked() const;
    void setPinValues(const PcbRegistrationPins &pins);
    // The inset boxes alone, as a drag reads them out live.
    void setPinOffsets(double x, double y);
    bool isShowTopReferenceChecked() const;
    void updateBottomAlignmentControls();
    void updatePinControls();

    // Next follows the board workflow's step rules.
    void setNextEnabled(bool enabled);
    bool isNextEnabled() const;

signals:
    void sigRegistrationPinsEnabledChanged(bool enabled);
    void sigRegistrationPinDiameterChanged(double diameterMm);
    void sigRegistrationPinOffsetChanged(double xOffsetMm, double yOffsetMm);
    void sigRegistrationPinPlacementRequested(bool active);
    void sigTopObjectsMoveRequested(bool active);
    void sigTopReferenceVisibilityChanged();
    void sigCenterAlignmentRequested(bool active);
    void sigAutoAlignmentRequested();
    void sigValidityMayHaveChanged();
    // The page's way on through the board's scheme pages.
    void sigPreviousRequested();
    void sigNextRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Ui;
    void retranslateUi();
    // The title row with an info button carrying the description, in the title's place.
    QToolButton *addInfoButton(QVBoxLayout *group, QLabel *title, QLabel *description);

    std::unique_ptr<Ui> ui;
    ProjectManager &m_project;
    int m_kind = 1;
    int m_boardMode = 0;
    bool m_showPins = false;
    bool m_stockValid = false;
    bool m_readOnly = false;
    bool m_pinPlacementActive = false;
    bool m_centerActive = false;
    int m_promptStep = 2;
    // The shown face: its state and message (empty: not run).
    int m_alignmentState = 0;
    QString m_alignmentMessage;
};

// Whether the widget is a board alignment page, and its kind (0 for any other widget).
bool isPCBAlignmentPage(const QWidget *widget);
int pcbAlignmentPageMode(const QWidget *widget);
