#pragma once

// The board workflow of a circuit-board project as the work area sees it: it owns the
// in-view alignment, reports the alignment modes that need the work area's move tool, gates
// the tool menu on the alignment pages, and takes the picks of a centre alignment.
// GUI thread only.

#include "PcbWorkflowHooks.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class DesignAreaController;
class PCBAlignmentController;
class PCBAlignmentWidget;
class QStackedWidget;

class PCBWorkflowController : public QObject, public PcbWorkflowHooks
{
    Q_OBJECT

public:
    // pageStack: the side panel that holds the board's pages; host: the work area, whose
    // 3D view the picks use (may be null).
    PCBWorkflowController(DesignAreaController *designArea, QStackedWidget *pageStack,
                          QWidget *host, QWidget *view, QObject *parent = nullptr);
    ~PCBWorkflowController() override;

    // Property keeping a gated button's or action's own enabled state.
    static constexpr const char *kOriginalEnabled = "pcbOriginalEnabled";

    PCBAlignmentController *alignmentController() const { return m_alignment; }
    // Reads fabrication files (and zip archives of them) into layer entries of the current
    // face and sources of the board document; true when the document changed. The files
    // that gave nothing, with why, are in importProblems() afterwards.
    bool importFiles(const QStringList &files);
    const QStringList &importProblems() const { return m_importProblems; }
    // The files passed over as already in the board, by name.
    const QStringList &importSkipped() const { return m_importSkipped; }
    // The given paths (files or archives) that gave board layers.
    const QStringList &importedFiles() const { return m_importedFiles; }
    // Binds the signals of a board page once.
    void registerPage(QWidget *page);

    void setExecutionSide(int side) override;
    int executionSide() const { return m_side; }
    bool handleCenterAlignmentPick(Mesh *mesh) override;
    void onObjectsMoved() override { onCenterAlignmentRequested(); }
    void onCenterAlignmentRequested();
    bool isCenterAlignmentActive() const override;
    void prepareCenterAlignmentPick(int step) override;
    void endCenterAlignment() override;
    void finishPinAlignmentMove() override;
    void exitTopObjectsMoveMode() override;
    bool isTopMoveActive() const override;
    void endPinPlacementMode() override;
    void updateMenuState(QWidget *menuBar, QAction *action, int pageIndex) override;
    bool isDocumentReadOnly() const override;
    void startAlignmentMode(int pageMode) override;
    void refreshTopMoveSelection() override;

signals:
    void sigViewUpdateRequested();
    void sigDerivedLayersChanged();
    void sigPCBDataChanged();
    void sigMappingValidityChanged();
    void sigCenterAlignmentRequested();
    void sigTopAlignmentMoveRequested();
    void sigRegistrationPinPlacementModeChanged(bool active);
    void sigTopAlignmentMoveModeChanged(bool active);
    void sigCenterAlignmentStateChanged(bool active, int side, bool hasSource);

private:
    void onTopObjectsMoveRequested(PCBAlignmentWidget *page, bool active);
    void onCenterAlignmentToggled(bool active);
    void exitTopObjectsMove();
    void endTopObjectsMove();
    // The pin-placement buttons of the pages follow the mode.
    void showPinPlacement(bool active);

    DesignAreaController *m_designArea = nullptr;
    QPointer<QStackedWidget> m_pageStack;
    QPointer<QWidget> m_host;
    PCBAlignmentController *m_alignment = nullptr;
    int m_side = 0;
    QStringList m_importProblems;
    QStringList m_importedFiles;
    QStringList m_importSkipped;
};
