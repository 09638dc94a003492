#pragma once

#include "SchemeStrategy.h"

#include <QObject>
#include <QPointer>

class CutterPathDesignArea;
class SchemeStepWidget;

// The guided workflow of the open project on the work area: the strategy's
// scheme steps and, on request, the records its scheme lists make. One per
// work area, a child of it, replaced by each new project.
class SchemeSession : public QObject, public ISchemeContext
{
    Q_OBJECT

public:
    // Starts a new project of `kind` on the area: the kind and its stock
    // defaults are written by the area, then the kind's strategy sets the
    // area up and imports the files.
    static SchemeSession *startProject(CutterPathDesignArea *area, SchemeType kind,
                                       const QList<QString> &modelFiles);
    // The session of the area, or null.
    static SchemeSession *of(const CutterPathDesignArea *area);

    // The steps the strategy asked for, in order. Steps that start with all
    // objects receive them once the import has placed the models.
    const std::vector<SchemeStepConfig> &steps() const { return m_steps; }
    // The step pages on the side panel, in step order (steps with items only).
    QList<SchemeStepWidget *> stepPages() const;
    // Pages handed over whole (the rotary relief page); owned by the session.
    QList<QWidget *> pages() const;

    // The records the project's scheme lists make now, owned by the caller;
    // `origins` gets the scheme entry of each. Empty when there is nothing to
    // build or a record could not be made (`error` then says why).
    QList<Paths *> buildPaths(QList<PathOrigin> *origins = nullptr, QString *error = nullptr);

    // ISchemeContext
    void editCoordinate(bool showTop, bool fourAxis, int originCode) override;
    void importModelFiles(const QStringList &files) override;
    void chooseAllObjects(std::vector<std::string> &ids, int &count) override;
    QWidget *addSchemeStep(const SchemeStepConfig &config) override;
    void addSchemePage(QWidget *page, bool connect) override;
    void enterCustomMode(bool fourAxis) override;
    void collectObjectIds(std::vector<std::string> &ids, int &count) override;

signals:
    // The steps changed (added, or their preset objects arrived).
    void stepsChanged();

private:
    explicit SchemeSession(CutterPathDesignArea *area);
    void onModelsImported();
    // Ids of every object of the project's models and layers, without repeats.
    static std::vector<std::string> projectObjectIds();

    QPointer<CutterPathDesignArea> m_area;
    std::vector<SchemeStepConfig> m_steps;
    // The page of each step, null for steps without items.
    std::vector<QPointer<SchemeStepWidget>> m_stepPages;
    QList<QPointer<QWidget>> m_pages;
    bool m_presetPending = false;
};
