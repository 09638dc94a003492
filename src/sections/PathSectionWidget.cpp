/*
 * Folds and unfolds a section, fixes its height to what its content needs and keeps it in place
 * inside a scroll area. The fold flag is flipped by onTitleClicked or replaced by bindFoldPath
 * with the state stored for another operation, and applyFoldState then brings icon, summary and
 * body in line with it. adjustHeight measures the result and passes it on to refreshScrollArea. A
 * second measurement is queued for the event loop, after the current call has finished.
 */
#include "PathSectionWidget.h"

#include <widgets/UnitDoubleSpinBox.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Dynamic property that holds the id the section is bound to; it is empty until the first
// bindFoldState.
constexpr char kFoldPathProperty[] = "_foldPathId";
constexpr char kFoldedIcon[] = ":/images/btnUpFoldRightArrow.svg";
constexpr char kUnfoldedIcon[] = ":/images/btnUpFoldArrow.svg";
constexpr int kRowHeight = 32;

// Restores the widget's updates setting when it goes out of scope.
class UpdatesOff
{
public:
    // Remembering the earlier setting makes nesting work: in onTitleClicked the guard inside
    // adjustHeight restores "off", and painting resumes when the outer guard ends.
    explicit UpdatesOff(QWidget *w) : m_w(w), m_was(w->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~UpdatesOff() { m_w->setUpdatesEnabled(m_was); }

private:
    QWidget *m_w;
    bool m_was;
};
} // namespace

QString sectionNumberText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

double sectionTextNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

PathSectionWidget::PathSectionWidget(const char *className, QWidget *parent) : QWidget(parent)
{
    // The object name is part of the fold key, so sections of one dialog need different names.
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(className));
    // Without this attribute a subclass of QWidget does not paint a background given by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowTitle(QStringLiteral("Form"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_layout->setContentsMargins(0, 0, 0, 10);
    m_title = new QPushButton(this);
    m_title->setObjectName(QStringLiteral("btnWgtTitle"));
    m_title->setMinimumHeight(kRowHeight);
    m_title->setIconSize(QSize(20, 20));
    m_layout->addWidget(m_title);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblParamDatas"));
    m_summary->setMinimumHeight(kRowHeight);
    m_summary->setWordWrap(true);
    m_layout->addWidget(m_summary);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("widgetBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setObjectName(QStringLiteral("vLayoutBody"));
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_body);
    connect(m_title, &QPushButton::clicked, this, &PathSectionWidget::onTitleClicked);
}

PathSectionWidget::~PathSectionWidget() = default;

void PathSectionWidget::loadPathParams(Paths *) {}
void PathSectionWidget::savePathParams(Paths *) {}

void PathSectionWidget::retranslateTitle(const QString &title)
{
    m_title->setText(title);
}

UnitDoubleSpinBox *PathSectionWidget::addBox(const QString &labelName, const QString &boxName,
                                             QLabel **label)
{
    auto *l = new QLabel(m_body);
    l->setObjectName(labelName);
    m_bodyLayout->addWidget(l);
    auto *box = new UnitDoubleSpinBox(m_body);
    box->setObjectName(boxName);
    box->setMinimumHeight(kRowHeight);
    m_bodyLayout->addWidget(box);
    // label may be null for callers that never need to change the text.
    if (label)
        *label = l;
    return box;
}

void PathSectionWidget::setRowVisible(QLabel *label, QWidget *box, bool visible)
{
    label->setVisible(visible);
    box->setVisible(visible);
}

void PathSectionWidget::setPathType(const int &type)
{
    // Stored before selectRows runs, because overrides read m_type, as PathStrategyWidget does.
    m_type = type;
    selectRows(type);
    onTitleClicked();
}

QHash<QString, bool> &PathSectionWidget::foldStates()
{
    static QHash<QString, bool> states;
    return states;
}

// Walks up from the section to the nearest ancestor that inherits BasePathWgt and uses its actual
// class name. The same operation thus keeps separate states in different dialogs. Without such an
// ancestor the middle part is empty: id 7 gives "7||PathSafePositionWidget".
QString PathSectionWidget::foldStateKey(const QWidget *section, const QString &pathId)
{
    QString dialogClass;
    for (const QObject *o = section; o; o = o->parent()) {
        if (o->inherits("BasePathWgt")) {
            dialogClass = QString::fromLatin1(o->metaObject()->className());
            break;
        }
    }
    return pathId + QLatin1Char('|') + dialogClass + QLatin1Char('|') +
           (section ? section->objectName() : QString());
}

bool PathSectionWidget::bindFoldState(QWidget *section, bool &folded, const QString &pathId)
{
    if (!section || pathId.isEmpty())
        return false;
    const QString current = section->property(kFoldPathProperty).toString();
    // Binding the same id again must not overwrite what the user has folded since.
    if (current == pathId)
        return false;
    // The old id's state is stored before the property changes, because the key is built from that
    // id.
    if (!current.isEmpty())
        foldStates().insert(foldStateKey(section, current), folded);
    section->setProperty(kFoldPathProperty, pathId);
    // An id that was never stored starts unfolded.
    folded = foldStates().value(foldStateKey(section, pathId), false);
    return true;
}

void PathSectionWidget::bindFoldPath(const QString &pathId)
{
    if (!bindFoldState(this, m_folded, pathId))
        return;
    {
        UpdatesOff off(this);
        applyFoldState();
    }
    scheduleAdjustHeight();
}

void PathSectionWidget::onTitleClicked()
{
    {
        UpdatesOff off(this);
        m_folded = !m_folded;
        const QString id = property(kFoldPathProperty).toString();
        // Without a bound id the state lives in m_folded alone.
        if (!id.isEmpty())
            foldStates().insert(foldStateKey(this, id), m_folded);
        applyFoldState();
    }
    scheduleAdjustHeight();
}

QString PathSectionWidget::foldSummary(const QString &defaultSummary) const
{
    return defaultSummary;
}

void PathSectionWidget::applyFoldState()
{
    if (m_folded) {
        m_title->setIcon(QIcon(QString::fromLatin1(kFoldedIcon)));
        // Built at the moment of folding, so it shows the values the controls have now.
        m_summary->setText(foldSummary(m_defaultSummary));
        m_summary->show();
        m_body->hide();
    } else {
        m_title->setIcon(QIcon(QString::fromLatin1(kUnfoldedIcon)));
        m_summary->hide();
        m_body->show();
    }
    adjustHeight();
}

void PathSectionWidget::scheduleAdjustHeight()
{
    // The context object drops the call when the section is gone first.
    QTimer::singleShot(0, this, [this] { adjustHeight(); });
}

void PathSectionWidget::adjustHeight()
{
    UpdatesOff off(this);
    // The previous run fixed both heights. Those limits have to be lifted first, or the old height
    // would enter the new measurement.
    for (QWidget *w : {static_cast<QWidget *>(this), m_body}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Preferred);
        w->setSizePolicy(policy);
        w->setMinimumHeight(0);
        w->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    m_bodyLayout->invalidate();
    m_layout->invalidate();
    int bodyHeight = 0;
    if (!m_folded) {
        // Comes before activate and sizeHint so that an override can still change what they
        // measure.
        prepareBodyHeight();
        m_bodyLayout->activate();
        bodyHeight = m_bodyLayout->sizeHint().height();
    }
    // The body is fixed before the outer layout is asked, because the section's height includes
    // it; when folded the body counts as 0.
    m_body->setFixedHeight(bodyHeight);
    m_layout->activate();
    setFixedHeight(m_layout->sizeHint().height());
    refreshScrollArea(this);
}

// The section's distance from the top of the view is taken before the new layout and restored
// after it. The static flag stops a nested call, since the layout request below is handled at once
// and may lead back here.
void PathSectionWidget::refreshScrollArea(QWidget *section)
{
    static bool running = false;
    if (!section || running)
        return;
    QScrollArea *area = nullptr;
    for (QWidget *w = section->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    if (!area || !area->isVisible() || !area->widget())
        return;
    QWidget *content = area->widget();
    QLayout *layout = content->layout();
    // Such a layout sizes the content by itself.
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        return;
    running = true;
    QScrollBar *bar = area->verticalScrollBar();
    // With the section at 500 in the content and the bar at 300, y1 is 200. If it moves to 460,
    // the bar is set to 460 - 200 = 260 and the section stays at 200 in the view.
    const int y1 = section->mapTo(area->viewport(), QPoint(0, 0)).y();
    int height = 0;
    if (layout) {
        layout->invalidate();
        int width = content->width();
        if (width <= 0)
            width = area->viewport()->width();
        const int forWidth =
            width > 0 && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : 0;
        // The largest of the three measures wins, so that wrapped text is not cut off at the
        // current width.
        height = qMax(forWidth,
                      qMax(layout->totalSizeHint().height(), layout->totalMinimumSize().height()));
    }
    content->setMinimumHeight(qMax(0, height));
    content->updateGeometry();
    // Sent rather than posted: the scroll bar's range has to be up to date before the value below
    // is bounded by it.
    QEvent request(QEvent::LayoutRequest);
    QApplication::sendEvent(area, &request);
    if (bar) {
        const int y2 = section->mapTo(content, QPoint(0, 0)).y();
        const int value = qBound(bar->minimum(), y2 - y1, bar->maximum());
        if (bar->value() != value)
            bar->setValue(value);
    }
    // Every path after the flag is set has to reach this line, or later calls would return at
    // once.
    running = false;
}
