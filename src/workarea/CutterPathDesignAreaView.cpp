// The status bar under the 3D view: where the mouse points, where the selection stands and how
// large it is, or which keys switch the left button's mode while nothing is selected.

#include "CutterPathDesignArea.h"

#include "PcbWorkflowHooks.h"

#include "DesignAreaController.h"

#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

#include <glm/mat4x4.hpp>

namespace {

const char *const kModeHelp = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "\u3010Switch Left Button Mode\u3011 [A] - Pointer mode | [W] - Pan "
                            "view | [X] - Rotate view | [Z] - Zoom in / Alt Zoom out");
const char *const kMousePosition =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Mouse X: %1 Y: %2 Z: %3");
const char *const kPosition = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Position");
const char *const kSizeLength = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Size Length:");
const char *const kSizeWidth = QT_TRANSLATE_NOOP("CutterPathDesignArea", " Width:");
const char *const kSizeHeight = QT_TRANSLATE_NOOP("CutterPathDesignArea", " Height:");

QString number(float value)
{
    return QString::number(static_cast<double>(value), 'f', 3);
}

// A status text cut with "…" where the bar is too narrow, the whole text then its tooltip.
// It asks for the room of the whole text, so cutting never feeds back into the layout.
class StatusLabel : public QLabel
{
public:
    explicit StatusLabel(QWidget *parent) : QLabel(parent) {}
    void setFullText(const QString &text)
    {
        m_full = text;
        setProperty("fullText", text);
        updateGeometry();
        refit();
    }
    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(m_full) + 2 * margin() + 4,
                     QLabel::sizeHint().height());
    }
    QSize minimumSizeHint() const override { return QSize(1, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refit();
    }

private:
    void refit()
    {
        const int room = contentsRect().width() - 2 * margin();
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, room);
        if (text() != shown)
            setText(shown);
        setToolTip(shown == m_full ? QString() : m_full);
    }

    QString m_full;
};

QLabel *statusLabel(QWidget *parent, const char *name)
{
    auto *label = new StatusLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void setStatus(QLabel *label, const QString &text)
{
    static_cast<StatusLabel *>(label)->setFullText(text);
}

} // namespace

QWidget *CutterPathDesignArea::buildViewColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("widget3"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    auto *bar = new QWidget(column);
    bar->setObjectName(QStringLiteral("widgetStatusBar"));
    bar->setFixedHeight(24);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(24);
    m_lblMousePos = statusLabel(bar, "lblMousePos");
    m_lblGraphPos = statusLabel(bar, "lblGraphPos");
    m_lblGraphSize = statusLabel(bar, "lblGraphSize");
    // The mouse text changes with every frame: it takes what the others leave.
    m_lblMousePos->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_lblMousePos, 1);
    row->addWidget(m_lblGraphPos);
    row->addWidget(m_lblGraphSize);
    layout->addWidget(bar);

    connect(m_view, &MainWidget::updateuistatus, this, &CutterPathDesignArea::showMousePosition);
    Sigs *hub = Sigs::instance();
    const std::weak_ptr<int> alive = m_hubGuard;
    // The view selects after this page hears of it: the texts follow once it has.
    hub->selectMeshes.connect([this, alive](const Sigs::MeshList &) {
        if (!alive.expired())
            QMetaObject::invokeMethod(this, [this] { onSelectionChanged(); },
                                      Qt::QueuedConnection);
    });
    hub->selectionCleared.connect([this, alive](const Sigs::MeshList &) {
        if (!alive.expired())
            onSelectionChanged();
    });
    showModeHelp();
    return column;
}

void CutterPathDesignArea::showModeHelp()
{
    setStatus(m_lblGraphPos, QString());
    setStatus(m_lblGraphSize, tr(kModeHelp));
}

void CutterPathDesignArea::clearStatusBar()
{
    if (!m_lblMousePos)
        return;
    setStatus(m_lblMousePos, QString());
    showModeHelp();
}

void CutterPathDesignArea::showMousePosition()
{
    Application *app = m_view->app();
    if (!app || !app->mouseWorldPointValid)
        return;
    const AxisNodeMesh *node = DesignAreaController::instance()->scene()->currentAxisNode();
    const glm::mat4 toFrame = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    const glm::vec4 world(glm::vec3(app->mouseWorldPoint), 1.0f);
    const glm::vec3 p(toFrame * world);
    setStatus(m_lblMousePos, tr(kMousePosition).arg(number(p.x), number(p.y), number(p.z)));
}

void CutterPathDesignArea::onSelectionChanged()
{
    // Nothing left to move: the board's top-objects move is over.
    if (m_pPcbWorkflow && DesignAreaController::instance()->scene()->selection.empty())
        if (const QWidget *dialog = moveDialog();
            dialog && dialog->property(kPcbMoveTarget).toInt() == 2)
            m_pPcbWorkflow->exitTopObjectsMoveMode();
    refreshSelectionBox();
}

void CutterPathDesignArea::showSelectionStatus()
{
    if (!m_lblGraphPos)
        return;
    if (DesignAreaController::instance()->scene()->selection.empty()) {
        showModeHelp();
        return;
    }
    const glm::vec3 &p = m_ptSelectionPos;
    setStatus(m_lblGraphPos, tr(kPosition) + QStringLiteral(" X: %1 Y: %2 Z: %3")
                                                  .arg(number(p.x), number(p.y), number(p.z)));
    const glm::vec3 &s = m_ptSelectionSize;
    setStatus(m_lblGraphSize, tr(kSizeLength) + number(s.x) + tr(kSizeWidth) + number(s.y) +
                                  tr(kSizeHeight) + number(s.z));
}
