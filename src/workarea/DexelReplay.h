#pragma once

#include <QObject>
#include <QString>

#include <functional>

class MainWidget;
class ProjectManager;
class QAction;
class QWidget;

// The design page's dexel replay: a G-code file cut move by move on a dexel stock and drawn
// in the 3D view over the scene, started and stopped by one checkable action of the page.
// GUI thread only.
class DexelReplay : public QObject
{
    Q_OBJECT

public:
    // The action is added to page, the replay drawn in view; warn tells the user what went
    // wrong (title, text).
    DexelReplay(QWidget *page, MainWidget *view, ProjectManager &project,
                std::function<void(const QString &title, const QString &text)> warn);

    // The G-code file question: the chosen path or empty; unset: the file dialog. Tests answer
    // it instead.
    std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
                          const QString &filter)>
        chooseProgramFile;

    QAction *action() const { return m_action; }
    // Starts the replay of a file the user picks, or stops the one that runs.
    void toggle(bool on);
    // The action's texts in the current language.
    void retranslate();

private:
    void warn(const QString &text);

    QWidget *m_page;
    MainWidget *m_view;
    ProjectManager &m_project;
    std::function<void(const QString &, const QString &)> m_warn;
    QAction *m_action;
};
