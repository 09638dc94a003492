#pragma once

// One alignment page of a two-sided board in the work area's side panel: the Top page moves
// the Top side's objects, the Bottom page aligns the Bottom side on the Top by picking one
// object of each. The page only shows state and asks; the board workflow does the work.
// GUI thread only.

#include <QWidget>

class QLabel;
class QPushButton;

class PCBAlignmentWidget : public QWidget
{
    Q_OBJECT

public:
    // kind 1: the Top alignment page, 2: the Bottom one.
    explicit PCBAlignmentWidget(int kind, QWidget *parent = nullptr);

    int pageKind() const { return m_kind; }
    QString pageId() const;
    // Next follows the board workflow's step rules.
    void setNextEnabled(bool enabled);
    bool isNextEnabled() const;
    // The page's centre-alignment button, switched without asking again.
    void setCenterAlignmentActive(bool active);
    bool isCenterAlignmentActive() const;
    // 2: the Bottom reference is to be picked, 1: the Top one; any other step clears it.
    void setCenterAlignmentPrompt(int step);
    QString centerAlignmentPrompt() const;
    void setMoveTopObjectsActive(bool active);
    bool isMoveTopObjectsChecked() const;
    // The Top page's registration-pin placement button, switched without asking again.
    void setRegistrationPinPlacementActive(bool active);
    bool isRegistrationPinPlacementChecked() const;
    // The outcome of the last alignment, shown under the buttons.
    void setAlignmentMessage(const QString &text);

signals:
    void sigCenterAlignmentRequested(bool active);
    // The Bottom page's request to line the sides up by their outlines again.
    void sigAutoAlignmentRequested();
    void sigTopObjectsMoveRequested(bool active);
    void sigRegistrationPinPlacementRequested(bool active);
    // The page's way on through the board's scheme pages.
    void sigPreviousRequested();
    void sigNextRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    int m_kind = 1;
    int m_promptStep = 0;
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *btnMoveTopObjects = nullptr;
    QPushButton *btnPickRegistrationPinPosition = nullptr;
    QPushButton *btnCenterAlignBottom = nullptr;
    QPushButton *btnAutoAlignBottom = nullptr;
    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
};

// Whether the widget is a board alignment page, and its kind (0 for any other widget).
bool isPCBAlignmentPage(const QWidget *widget);
int pcbAlignmentPageMode(const QWidget *widget);
