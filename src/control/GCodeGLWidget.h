#pragma once

#include <QOpenGLWidget>
#include <QPoint>
#include <QString>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>

class GcodeViewer;
class GcodeViewerGl;
class Job;

// The G-code preview of the control page: loads a program on a worker (progress and cancel
// through its signals), then draws its moves, axes and active tool, fitted to the program's
// extent. Left drag orbits, the wheel zooms. GUI thread.
class GCodeGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit GCodeGLWidget(QWidget *parent = nullptr);
    ~GCodeGLWidget() override;

    // Starts reading the file; a load still running is cancelled and this one follows it
    // (the replaced load ends without loadFinished).
    void loadGCode(const QString &path);
    void cancelLoad();
    bool isLoading() const;
    // The program shown (null before the first finished load).
    const GcodeViewer *viewer() const { return m_viewer.get(); }
    const GcodeViewerGl *viewerGl() const { return m_gl.get(); }
    QString currentFile() const { return m_currentFile; }
    void setShowRapidMoves(bool show);
    // Looks at the whole program from the current direction.
    void fitToProgram();
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;

signals:
    // Fraction 0..1 of the file read.
    void loadProgress(double fraction);
    // ok false: `error` says why (English); cancelled: the previous program stays.
    void loadFinished(bool ok, bool cancelled, const QString &error);

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void startLoad(const QString &path);
    void takeLoaded(std::unique_ptr<GcodeViewer> loaded, const QString &path);

    std::unique_ptr<GcodeViewer> m_viewer;
    std::unique_ptr<GcodeViewerGl> m_gl;
    std::unique_ptr<Job> m_job;
    QString m_currentFile;
    QString m_pendingFile;
    bool m_showRapidMoves = true;
    bool m_uploadPending = false;
    // Orbit camera about m_target: degrees, mm.
    glm::vec3 m_target{0.0f};
    float m_yaw = -60.0f;
    float m_pitch = 55.0f;
    float m_distance = 200.0f;
    float m_radius = 100.0f;
    QPoint m_lastMouse;
};
