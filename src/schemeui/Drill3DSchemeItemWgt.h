#pragma once

#include "SchemeItemFrame.h"
#include "SchemeToolAdvisor.h"

#include <project/scheme/Drill3DScheme.h>

class ProjectManager;
class CusComboBox;
class CutterCmbWgt;
class QPushButton;

// One drilling operation on holes of 3D models: the hole faces, drill or mill them, and the
// tool the recommendation offers for the smallest hole and the deepest one. Holes a 3D thread
// of the project already holds are left out. A drilling that no drill fits switches to
// milling in an interactive run. GUI thread only.
class Drill3DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Drill3DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                         const std::vector<std::string> &ids, const QString &cutterId,
                         QWidget *parent = nullptr);
    ~Drill3DSchemeItemWgt() override;

    Drill3DScheme schemeInfo() const;
    void setSchemeInfo(const Drill3DScheme &info);
    void refreshRecommendations();
    void updateHeight() override;

    bool isDrillingMethod() const;
    double minDiameter() const { return m_minDiameter; }
    double largestDepth() const { return m_largestDepth; }
    const FaceSelectionMap &faceSet() const { return m_faceSet; }
    CutterCmbWgt *toolRow() const { return lwCutter; }
    DrillToolQuery buildRecommendInput() const;
    RecommendationRequest buildHoleMillingRequest() const;

signals:
    // After every change of the processing method.
    void sigUpdateSupport();

protected:
    void showEvent(QShowEvent *event) override;

protected slots:
    // Collapsing remembers the expanded heights; expanding shows them again at once.
    void sltCollapsedToggled(bool isCollapsed) override;

private slots:
    void on_btn_RecommendTool_clicked();
    void sltCurCutterChanged(Tool cutterInfo);
    void sltStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget, int emChooseType);
    void sltOnChooseObjEnded(bool bContour);

private:
    void initialise(const int &count, const std::vector<std::string> &ids,
                    const QString &cutterId, const QString &method);
    void setupItemConnections();
    void onCommittedChoice();
    void onMethodChanged();
    void onChoiceCleared();
    // keepChoice 0 replace, 1 keep; notifyMode 0 interactive, 2 and 3 silent.
    void recommendTools(int keepChoice, int notifyMode);
    // Both recommendations start here: false, with the tool row emptied, without objects.
    bool measureChosenHoles();
    void recommendForDrilling(int keepChoice, int notifyMode);
    void recommendForMilling(int keepChoice, int notifyMode);
    void applyResult(const RecommendationResult &result, bool keep);
    void keepCurrentToolAlone();
    void clearTool();
    void analyseHoles();
    bool refreshSelection();
    FaceSelectionMap filteredFaces() const;
    std::vector<ChosenHoleKey> threadSchemeFeatures() const;
    void setMethodIndex(int index);

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    CusComboBox *comboBox_method = nullptr;
    QPushButton *btnTxtGenerateCutter = nullptr;
    CutterCmbWgt *lwCutter = nullptr;

    int m_count = 0;
    std::vector<std::string> m_ids;
    Tool m_tool;
    QString m_cutterId;
    QString m_method;
    bool m_pendingRefresh = true;
    bool m_loading = false;
    bool m_commitPending = false;
    double m_minDiameter = 0.0;
    double m_largestDepth = 0.0;
    FaceSelectionMap m_faceSet;
    // Pixels at the last full layout, for expanding again; 0 until laid out.
    int m_expandedHeight = 0;
    int m_bodyHeight = 0;
};
