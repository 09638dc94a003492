/*
 * Builds a hidden strip with a warning icon, a text and two buttons, which showNotice fills and
 * brings up. Both buttons hide it, but only the placing one also emits placeRequested, so the work
 * itself is left to whoever listens. The strip can be shown again any number of times.
 */
#include "internal/StockPlacementNotice.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// The texts are only marked here and are translated when the buttons are built, so both places
// must name the same context.
const char *const kPlaceOnStock = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Place on the Stock");
const char *const kLeaveAsIs = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Leave As Is");
const char *const kWarningIcon = ":/images/Basic/msgWarning.svg";
constexpr int kIconSize = 24;

} // namespace

StockPlacementNotice::StockPlacementNotice(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("stockNotice"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The rule selects by object name, which keeps the border and background off the labels
    // inside; it must match the name set above.
    setStyleSheet(QStringLiteral("#stockNotice { background: rgba(255, 248, 225, 240); "
                                 "border: 1px solid #F0B400; border-radius: 8px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon(QLatin1String(kWarningIcon)).pixmap(kIconSize, kIconSize));
    icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon, 0, Qt::AlignTop);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("lblStockNotice"));
    m_pText->setTextFormat(Qt::PlainText);
    m_pText->setWordWrap(true);
    row->addWidget(m_pText, 1);
    m_pPlace =
        new QPushButton(QCoreApplication::translate("CutterPathDesignArea", kPlaceOnStock), this);
    m_pPlace->setObjectName(QStringLiteral("btnPlaceOnStock"));
    // The view keeps the keyboard: its keys go on working while the notice shows.
    m_pPlace->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_pPlace, 0, Qt::AlignVCenter);
    auto *leave =
        new QPushButton(QCoreApplication::translate("CutterPathDesignArea", kLeaveAsIs), this);
    leave->setObjectName(QStringLiteral("btnLeaveOffStock"));
    leave->setFocusPolicy(Qt::NoFocus);
    row->addWidget(leave, 0, Qt::AlignVCenter);
    // Hidden before the signal goes out, so a listener that shows the notice again is not undone.
    connect(m_pPlace, &QPushButton::clicked, this, [this] {
        hide();
        emit placeRequested();
    });
    connect(leave, &QPushButton::clicked, this, &QWidget::hide);
    // A child that is not hidden explicitly would appear together with its parent.
    hide();
}

StockPlacementNotice::~StockPlacementNotice() = default;

void StockPlacementNotice::showNotice(const QString &text, bool canPlace)
{
    m_pText->setText(text);
    // Without a possible placement only the leave button remains.
    m_pPlace->setVisible(canPlace);
    show();
    // Brought above its siblings, which might otherwise cover it.
    raise();
}
