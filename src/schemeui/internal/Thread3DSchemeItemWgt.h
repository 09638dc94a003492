#pragma once

#include "../SchemeItemFrame.h"
#include "../SchemeToolAdvisor.h"

#include <project/scheme/Thread3DScheme.h>
#include <toolrec/ThreadToolChoice.h>

#include <QPointer>

class ProjectManager;
class CutterCmbWgt;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

// One thread-milling operation on holes of 3D models: the hole faces grouped into diameters
// and depths, the thread tool the rules offer for all of them, the pilot-hole diameter it
// needs and, with drilling on, the pilot tool: a drill bit of that diameter or a milling
// tool that opens the hole. GUI thread only.
class Thread3DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Thread3DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                          const std::vector<std::string> &ids, const QString &threadToolId,
                          const QString &pilotToolId, QWidget *parent = nullptr);
    ~Thread3DSchemeItemWgt() override;

    Thread3DScheme schemeInfo() const;
    void setSchemeInfo(const Thread3DScheme &info);
    void refreshRecommendations();
    void updateHeight() override;

    ThreadToolRequest buildRecommendInput() const;
    RecommendationRequest buildHoleMillingRequest() const;
    const QList<double> &diameters() const { return m_diameters; }
    double largestDepth() const { return m_largestDepth; }
    bool noValidHole() const { return m_noValidHole; }
    CutterCmbWgt *threadRow() const { return lwCutter; }
    CutterCmbWgt *pilotRow() const { return lwDrill; }
    QString pilotDiameterText() const;

signals:
    // After the drilling switch or the opening method changed.
    void sigUpdateSupport();

protected:
    void showEvent(QShowEvent *event) override;
    // Resizes of the enclosing list's viewport lay the item out again.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    // Collapsing keeps the expanded heights, so expanding shows them again at once.
    void sltCollapsedToggled(bool isCollapsed) override;

private slots:
    void on_btnTxtGenerateCutter_clicked();
    void on_btnTxtGenerateDrillCutter_clicked();
    void sltCurCutterChanged(Tool cutterInfo);
    void sltCurDrillChanged(Tool drillInfo);
    void sltStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget, int emChooseType);
    void on_chkSwitch_enableDrilling_toggled(bool checked);
    void sltOnChooseObjEnded(bool bContour);

private:
    void initialise(const int &count, const std::vector<std::string> &ids,
                    const QString &threadToolId, const QString &pilotToolId, bool drilling,
                    bool milling);
    void setupItemConnections();
    void analyseHoles();
    // keepChoice 0 replace, 1 keep; notifyMode 0 interactive, 2 and 3 silent.
    void updateThreadTool(int keepChoice, int notifyMode);
    void updatePilotTool(int keepChoice, int notifyMode);
    void updateMillingOpener(int keepChoice, int notifyMode);
    void showPilotDiameter(double value);
    void applyCommittedChoice();
    void onOpeningMethodToggled();
    void onChoiceCleared();
    void clearThreadSlot();
    void clearPilotSlot();
    void keepAlone(CutterCmbWgt *row, Tool &tool);
    void apply(CutterCmbWgt *row, const RecommendationResult &result, Tool &tool, bool keep);
    bool drillingOn() const;
    void updateHeightLater();
    // The item's width, or its minimum width before it has one.
    int reportedWidth() const;

    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents_2 = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPushButton *btnTxtGenerateCutter = nullptr;
    CutterCmbWgt *lwCutter = nullptr;
    QLabel *label = nullptr;
    QCheckBox *chkSwitch_enableDrilling = nullptr;
    QWidget *widgetEnableDrilling = nullptr;
    QRadioButton *rbnMilling = nullptr;
    QRadioButton *rbnDrill = nullptr;
    QPushButton *btnTxtGenerateDrillCutter = nullptr;
    CutterCmbWgt *lwDrill = nullptr;

    int m_count = 0;
    std::vector<std::string> m_ids;
    Tool m_threadTool;
    Tool m_pilotTool;
    bool m_initialDrilling = true;
    bool m_initialMilling = false;
    bool m_pendingRefresh = true;
    bool m_loading = false;
    bool m_commitPending = false;
    double m_largestDepth = 0.0;
    double m_minDiameter = 0.0;
    QList<double> m_diameters;
    bool m_noValidHole = false;
    FaceSelectionMap m_faceSet;
    QPointer<QWidget> m_viewport;
    int m_savedItemHeight = 0;
    int m_savedScrollHeight = 0;
};
