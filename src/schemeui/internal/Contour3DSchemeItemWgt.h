#pragma once

#include "../SchemeItemFrame.h"

#include <project/Tool.h>
#include <project/scheme/Contour3DScheme.h>
#include <toolrec/RecommendationTypes.h>

#include <memory>

class ProjectManager;
class Contour3DPath;
class CutterCmbWgt;
class QCheckBox;
class QLabel;
class QPushButton;
class UnitDoubleSpinBox;

// One 3D contour of a scheme step. The item owns the operation record its choice works on:
// the chosen models go into the record, the work area makes their contour rings into it
// through sigGenerateContourForPath during the emission, and the rings are what the
// operation machines along. One tool, recommended by the 3D rules. GUI thread only.
class Contour3DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Contour3DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                           const std::vector<std::string> &ids, const QString &cutterId,
                           QWidget *parent = nullptr);
    ~Contour3DSchemeItemWgt() override;

    Contour3DScheme schemeInfo() const;
    void setSchemeInfo(const Contour3DScheme &data);
    void setSchemeValues(int count, const std::vector<std::string> &ids, const Tool &tool,
                         bool tab, bool cutThrough, double start, double end);
    // The step's refresh: a forced recommendation that keeps the current tool when offered.
    void refreshRecommendation();
    void updateHeight() override;
    void removalConfirmed() override;

    Contour3DPath *pathInfo() const { return m_path.get(); }
    CutterCmbWgt *toolRow() const { return lwCutter; }
    QString cutterId() const { return m_cutterId; }
    // Rings listed in the record that the scene no longer holds while its models are there.
    bool contoursNeedRegeneration() const;
    RecommendationRequest buildRecommendationRequest() const;

signals:
    void sigRequestHideSchemePreviewContours();
    void sigGenerateContourForPath(Paths *pPathInfo);
    void sigClearContourForPath(Paths *pPathInfo);
    void sigCloseChooseDlgForPath(Paths *pPathInfo);
    void sigUpdateSupport();

public slots:
    void sltChangDisplayState(bool state);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_btn_RecommendTool_clicked();
    void on_chkSwitch_AutoTab_toggled(bool checked);
    void on_chkSwitch_TCut_toggled(bool checked);
    void sltCurCutterChanged(Tool cutterInfo);

private:
    void ensurePathRecord();
    void initConnect();
    void clearRecordSelection();
    void resetContourSelection();
    // Back to a choice of whole models without rings; the model ids stay.
    void dropRings();
    void storeChosenModels();
    void startChoice(QWidget *widget);
    void commitChosenModels();
    void clearChoice();
    void deleteRequested();
    void recommendTools(bool force, bool keepCurrent, int mode);
    void applyToolChoice(const RecommendationResult &result, bool keepCurrent);
    void clearTool();
    std::vector<std::string> recommendationObjectIds() const;
    std::vector<std::string> recommendationModelIds() const;

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QLabel *label_1 = nullptr;
    QLabel *label_2 = nullptr;
    UnitDoubleSpinBox *startDepth = nullptr;
    UnitDoubleSpinBox *endDepth = nullptr;
    QPushButton *btnStartDepth = nullptr;
    QPushButton *btnEndDepth = nullptr;
    QCheckBox *chkSwitch_AutoTab = nullptr;
    QCheckBox *chkSwitch_TCut = nullptr;
    QPushButton *btnTxtGenerateCutter = nullptr;
    CutterCmbWgt *lwCutter = nullptr;

    std::unique_ptr<Contour3DPath> m_path;
    int m_objCount = 0;
    std::vector<std::string> m_objIds;
    Tool m_currentTool;
    QString m_cutterId;
    bool m_recommendPending = true;
    bool m_restoring = false;
    bool m_storedTab = true;
    bool m_storedCutThrough = false;
    double m_storedStartDepth = 0.0;
    double m_storedEndDepth = 0.0;
};
