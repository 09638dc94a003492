#pragma once

#include <QMap>
#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QCloseEvent;
class QEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimerEvent;
class QToolButton;
class CustomGridWidget;

// Machining modes offered for a new project.
enum ModeSelectorType : int {
    ModeVector2D = 0,
    Mode3DModel = 1,
    ModePCB = 2,
    ModeLaser = 3,
    ModeRelief3Axis = 4,
    ModeRotary4Axis = 5,
    ModeCustom3Axis = 6,
    ModeCustom4Axis = 7,
    // Earlier names of three modes, kept until every caller uses the ones above.
    Mode2DVector = ModeVector2D,
    Mode3AxisRelief = ModeRelief3Axis,
    Mode4AxisRotary = ModeRotary4Axis,
};
Q_DECLARE_METATYPE(ModeSelectorType)

// The machining-mode chooser that starts a new project: a top-level,
// application-modal window of mode cards. Each showing ends in exactly one
// sigModeSelector (a card was chosen) or one sigCanceled (closed without a
// choice); closing only hides it, so one chooser serves many projects.
// GUI thread only.
class ModeSelectorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ModeSelectorWidget(QWidget *parent = nullptr);
    ~ModeSelectorWidget() override;

    // Enables the cards of `available` and disables the rest (telling why in
    // their tool tip), hides the cards of `hidden`, then centres the window on
    // the parent's screen and shows it. Set the window title first.
    void showModes(const QSet<ModeSelectorType> &available, const QSet<ModeSelectorType> &hidden);

    // The card of a mode (its container widget), or null for an unknown code.
    QWidget *modeCard(ModeSelectorType mode) const;

signals:
    void sigModeSelector(ModeSelectorType emModeSelect);
    void sigCanceled();

public slots:
    void on_btnMainCancel_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupForm();
    void initModeCards();
    QWidget *createModeCard(const QString &iconPath, ModeSelectorType code, const QString &title,
                            const QString &description);
    // Lays `word` over the lower band of the card's picture.
    static void addPictureWord(QToolButton *button, const QString &word);
    void chooseMode(QToolButton *button);
    void showInfoLabel(QLabel *label);
    void hideShownInfoLabel();
    void scheduleInfoHide(QToolButton *button, QLabel *label);
    void cancelInfoHide(QLabel *label);

    QLabel *label_wizard = nullptr;
    QScrollArea *scrollArea = nullptr;
    CustomGridWidget *wgtWizard = nullptr;
    QLabel *label_custom = nullptr;
    QWidget *wgt3AxisCustom = nullptr;
    QWidget *wgt4AxisCustom = nullptr;
    QPushButton *btnMainCancel = nullptr;

    // Card containers by mode code; all children of this window.
    QMap<int, QWidget *> mapModeCards;
    bool bChosen = false;
    QPointer<QLabel> pShownInfoLabel;
    QPointer<QLabel> pPendingInfoLabel;
};
