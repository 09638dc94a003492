// The status bar under the 3D view: where the mouse points, where the selection stands and how
// large it is, or which keys switch the left button's mode while nothing is selected.

#include "CutterPathDesignArea.h"

#include "DexelReplay.h"

#include "board/PcbWorkflowHooks.h"

#include "DesignAreaController.h"

#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <widgets/MenuListWidget.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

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
    // No room at all for no text: the bar gives it to the others.
    QSize sizeHint() const override
    {
        const int width =
            m_full.isEmpty() ? 0 : fontMetrics().horizontalAdvance(m_full) + 2 * margin() + 4;
        return QSize(width, QLabel::sizeHint().height());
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

// The point under the pointer. Its width is that of a read-out of usual numbers, so the texts
// beside it do not shift as the digits change.
class MouseLabel : public StatusLabel
{
public:
    explicit MouseLabel(QWidget *parent) : StatusLabel(parent) {}
    QSize sizeHint() const override
    {
        const QString usual = QCoreApplication::translate("CutterPathDesignArea", kMousePosition)
                                  .arg(QStringLiteral("-888.888"), QStringLiteral("-888.888"),
                                       QStringLiteral("-888.888"));
        const QSize shown = StatusLabel::sizeHint();
        return QSize(std::max(shown.width(), fontMetrics().horizontalAdvance(usual) + 4),
                     shown.height());
    }
    QSize minimumSizeHint() const override
    {
        return QSize(std::max(100, sizeHint().width()), StatusLabel::minimumSizeHint().height());
    }
};

// The read-out is shown while the pointer moves over the view and put away when it leaves:
// a point off the view means nothing, and the bar's other texts get its room back.
class PointerWatch : public QObject
{
public:
    PointerWatch(QWidget *view, QLabel *readOut) : QObject(view), m_readOut(readOut)
    {
        view->installEventFilter(this);
    }
    static void putAway(QLabel *readOut)
    {
        static_cast<StatusLabel *>(readOut)->setFullText(QString());
        readOut->hide();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove && m_readOut->isHidden())
            m_readOut->show();
        else if (event->type() == QEvent::Leave && !m_readOut->isHidden())
            putAway(m_readOut);
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_readOut;
};

// The bar's texts side by side at its right end, those that ask for no room left out. Where the bar
// is too narrow for all of them whole, the one of the lowest rank keeps its whole width longest and
// the highest yields first (each cut text shows whole as its tooltip). The bar's own smallest width
// is that of the texts' smallest, so a long text never widens the window.
class StatusRow : public QLayout
{
public:
    explicit StatusRow(QWidget *bar) : QLayout(bar) {}
    ~StatusRow() override
    {
        for (const Entry &entry : m_entries)
            delete entry.item;
    }
    StatusRow(const StatusRow &) = delete;
    StatusRow &operator=(const StatusRow &) = delete;

    // Right of the texts added before it.
    void addText(QWidget *label, int rank)
    {
        addChildWidget(label);
        m_entries.push_back({new QWidgetItem(label), rank});
        invalidate();
    }
    void addItem(QLayoutItem *item) override
    {
        m_entries.push_back({item, std::numeric_limits<int>::max()});
        invalidate();
    }
    int count() const override { return static_cast<int>(m_entries.size()); }
    QLayoutItem *itemAt(int index) const override
    {
        return index >= 0 && index < count() ? m_entries[std::size_t(index)].item : nullptr;
    }
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem *item = m_entries[std::size_t(index)].item;
        m_entries.erase(m_entries.begin() + index);
        invalidate();
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override { return total(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return total(&QLayoutItem::minimumSize); }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const QRect room = contentsRect();
        std::vector<const Entry *> shown;
        for (const Entry &entry : m_entries)
            if (takesRoom(*entry.item))
                shown.push_back(&entry);
        if (shown.empty())
            return;
        // Each gets its smallest width, then what is left goes to them whole by rank.
        std::vector<int> widths(shown.size());
        int left = room.width() - gap() * (static_cast<int>(shown.size()) - 1);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            widths[i] = shown[i]->item->minimumSize().width();
            left -= widths[i];
        }
        std::vector<std::size_t> byRank(shown.size());
        for (std::size_t i = 0; i < byRank.size(); ++i)
            byRank[i] = i;
        std::stable_sort(byRank.begin(), byRank.end(), [&shown](std::size_t a, std::size_t b) {
            return shown[a]->rank < shown[b]->rank;
        });
        for (const std::size_t i : byRank) {
            const int more =
                std::clamp(shown[i]->item->sizeHint().width() - widths[i], 0, std::max(left, 0));
            widths[i] += more;
            left -= more;
        }
        int right = room.right() + 1;
        for (std::size_t i = shown.size(); i-- > 0;) {
            right -= widths[i];
            shown[i]->item->setGeometry(QRect(right, room.top(), widths[i], room.height()));
            right -= gap();
        }
    }

private:
    struct Entry
    {
        QLayoutItem *item;
        int rank;
    };

    int gap() const { return std::max(spacing(), 0); }
    static bool takesRoom(const QLayoutItem &item)
    {
        return !item.isEmpty() && item.sizeHint().width() > 0;
    }

    QSize total(QSize (QLayoutItem::*size)() const) const
    {
        int width = 0;
        int height = 0;
        int shown = 0;
        for (const Entry &entry : m_entries) {
            if (!takesRoom(*entry.item))
                continue;
            const QSize s = (entry.item->*size)();
            width += s.width();
            height = std::max(height, s.height());
            ++shown;
        }
        width += gap() * std::max(shown - 1, 0);
        const QMargins margins = contentsMargins();
        return QSize(width + margins.left() + margins.right(),
                     height + margins.top() + margins.bottom());
    }

    std::vector<Entry> m_entries;
};

// The tool column floats over the view's left edge; on a page lower than the column it
// reaches over the bar as well, and the bar's texts then begin right of it.
class ColumnClearance : public QObject
{
public:
    ColumnClearance(QWidget *page, QWidget *bar, QLayout *row)
        : QObject(bar), m_page(page), m_bar(bar), m_row(row)
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
            refit();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void refit()
    {
        if (!m_column) {
            m_column = m_page->findChild<MenuListWidget *>();
            if (m_column)
                m_column->installEventFilter(this);
        }
        int left = kMargin;
        if (m_column && m_column->isVisible() && m_bar->isVisible()) {
            const QRect over(m_bar->mapFromGlobal(m_column->mapToGlobal(QPoint(0, 0))),
                             m_column->size());
            if (over.intersects(m_bar->rect()))
                left = std::max(kMargin, over.right() + 1 + kMargin);
        }
        if (m_row->contentsMargins().left() != left)
            m_row->setContentsMargins(left, 0, kMargin, 0);
    }

    static constexpr int kMargin = 8;
    QWidget *m_page;
    QWidget *m_bar;
    QLayout *m_row;
    QPointer<QWidget> m_column;
};

QLabel *statusLabel(QLabel *label, const char *name)
{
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
    auto *row = new StatusRow(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(24);
    m_lblGraphPos = statusLabel(new StatusLabel(bar), "lblGraphPos");
    m_lblGraphSize = statusLabel(new StatusLabel(bar), "lblGraphSize");
    m_lblMousePos = statusLabel(new MouseLabel(bar), "lblMousePos");
    // Where the selection stands is read first; the point under the pointer next, as it
    // follows the hand; the selection's size or the modes' keys yield first.
    row->addText(m_lblGraphPos, 0);
    row->addText(m_lblGraphSize, 2);
    row->addText(m_lblMousePos, 1);
    m_lblMousePos->hide();
    new PointerWatch(m_view, m_lblMousePos);
    new ColumnClearance(this, bar, row);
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
    PointerWatch::putAway(m_lblMousePos);
    showModeHelp();
}

void CutterPathDesignArea::showMousePosition()
{
    Application *app = m_view->app();
    if (!app || !app->mouseWorldPointValid || m_lblMousePos->isHidden())
        return;
    // The view keeps the point in the current frame's coordinates already.
    const glm::vec3 p(app->mouseWorldPoint);
    setStatus(m_lblMousePos, tr(kMousePosition).arg(number(p.x), number(p.y), number(p.z)));
}

void CutterPathDesignArea::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (m_dexelReplay)
            m_dexelReplay->retranslate();
        // The status texts are set when the selection changes; a new language redoes them.
        showSelectionStatus();
    }
    QWidget::changeEvent(event);
}

void CutterPathDesignArea::onSelectionChanged()
{
    // Nothing left to move: the board's top-objects move is over.
    if (boardWorkflow() && DesignAreaController::instance()->scene()->selection.empty())
        if (const QWidget *dialog = m_pcb->moveDialog();
            dialog && dialog->property(PcbPageBridge::kPcbMoveTarget).toInt() == 2)
            boardWorkflow()->exitTopObjectsMoveMode();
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
