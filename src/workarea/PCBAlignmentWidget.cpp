/*
 * Builds either alignment page from one class: the kind fixed at construction decides which action
 * buttons exist, and the pointers of the other page's buttons stay null. Clicks leave as signals,
 * while the setters of the checkable buttons block those signals, so a state pushed in from
 * outside does not come back as a request. Every visible text but the outcome message is written
 * by retranslateUi from the kind and the prompt step, so it can be run again at any time once the
 * widgets exist.
 */
#include "PCBAlignmentWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Any kind but 2 becomes the Top page, so m_kind is 1 or 2 and pcbAlignmentPageMode can use 0 for
// a widget that is no alignment page.
PCBAlignmentWidget::PCBAlignmentWidget(int kind, QWidget *parent)
    : QWidget(parent), m_kind(kind == 2 ? 2 : 1)
{
    setObjectName(m_kind == 1 ? QStringLiteral("pcbTopAlignmentPage")
                              : QStringLiteral("pcbBottomAlignmentPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    // The labels and buttons are children of the page, which deletes them with itself.
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblAlignmentTitle"));
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    column->addWidget(m_title);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("lblAlignmentHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    if (m_kind == 1) {
        btnMoveTopObjects = new QPushButton(this);
        btnMoveTopObjects->setObjectName(QStringLiteral("btnMoveTopObjects"));
        btnMoveTopObjects->setCheckable(true);
        column->addWidget(btnMoveTopObjects);
        // toggled also fires when code changes the checked state, unlike clicked, which is why
        // setMoveTopObjectsActive and its like need a signal blocker.
        connect(btnMoveTopObjects, &QPushButton::toggled, this,
                &PCBAlignmentWidget::sigTopObjectsMoveRequested);
        btnPickRegistrationPinPosition = new QPushButton(this);
        btnPickRegistrationPinPosition->setObjectName(
            QStringLiteral("btnPickRegistrationPinPosition"));
        btnPickRegistrationPinPosition->setCheckable(true);
        column->addWidget(btnPickRegistrationPinPosition);
        connect(btnPickRegistrationPinPosition, &QPushButton::toggled, this,
                &PCBAlignmentWidget::sigRegistrationPinPlacementRequested);
    } else {
        btnAutoAlignBottom = new QPushButton(this);
        btnAutoAlignBottom->setObjectName(QStringLiteral("btnAutoAlignBottom"));
        column->addWidget(btnAutoAlignBottom);
        // This button is a single request with no state to keep, so it is not checkable and the
        // checked argument of clicked is dropped.
        connect(btnAutoAlignBottom, &QPushButton::clicked, this,
                &PCBAlignmentWidget::sigAutoAlignmentRequested);
        btnCenterAlignBottom = new QPushButton(this);
        btnCenterAlignBottom->setObjectName(QStringLiteral("btnCenterAlignBottom"));
        btnCenterAlignBottom->setCheckable(true);
        column->addWidget(btnCenterAlignBottom);
        connect(btnCenterAlignBottom, &QPushButton::toggled, this,
                &PCBAlignmentWidget::sigCenterAlignmentRequested);
    }
    // Both pages have the prompt label; it stays empty until a step is set.
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("lblCenterAlignmentPrompt"));
    m_prompt->setWordWrap(true);
    column->addWidget(m_prompt);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblAlignmentMessage"));
    m_message->setWordWrap(true);
    // The messages name the board's files: a file name is never markup.
    m_message->setTextFormat(Qt::PlainText);
    column->addWidget(m_message);
    // The stretch takes the spare height, keeping Previous and Next at the bottom of the page.
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    btnPrevious = new QPushButton(this);
    btnPrevious->setObjectName(QStringLiteral("btnAlignmentPrevious"));
    btnPrevious->setMinimumHeight(32);
    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnAlignmentNext"));
    btnNext->setMinimumHeight(32);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    column->addLayout(buttons);
    connect(btnPrevious, &QPushButton::clicked, this, &PCBAlignmentWidget::sigPreviousRequested);
    connect(btnNext, &QPushButton::clicked, this, &PCBAlignmentWidget::sigNextRequested);
    // This has to come after all widgets are made, since it writes to them without null checks.
    retranslateUi();
}

// The ids are not translated, so they stay the same in every language, unlike the titles.
QString PCBAlignmentWidget::pageId() const
{
    return m_kind == 2 ? QStringLiteral("alignment_bottom") : QStringLiteral("alignment_top");
}

void PCBAlignmentWidget::setNextEnabled(bool enabled)
{
    btnNext->setEnabled(enabled);
}

bool PCBAlignmentWidget::isNextEnabled() const
{
    // Qt also reports a button as disabled while one of its parents is, so this can be false after
    // setNextEnabled(true) if the page itself is disabled.
    return btnNext->isEnabled();
}

void PCBAlignmentWidget::setCenterAlignmentActive(bool active)
{
    if (!btnCenterAlignBottom)
        return;
    // The blocker lasts until the method returns and keeps setChecked from emitting toggled, which
    // is wired to sigCenterAlignmentRequested.
    const QSignalBlocker quiet(btnCenterAlignBottom);
    btnCenterAlignBottom->setChecked(active);
    // Switching off takes the prompt away too, while switching on leaves the step for the caller
    // to set. A click that unchecks the button only emits the signal, so the prompt stays until
    // one of the two setters is called.
    if (!active)
        setCenterAlignmentPrompt(0);
}

bool PCBAlignmentWidget::isCenterAlignmentActive() const
{
    return btnCenterAlignBottom && btnCenterAlignBottom->isChecked();
}

void PCBAlignmentWidget::setCenterAlignmentPrompt(int step)
{
    // The step is stored rather than its text, so the prompt can be rebuilt in a new language; a
    // step such as 3 or -1 counts as 0.
    m_promptStep = step == 1 || step == 2 ? step : 0;
    retranslateUi();
}

QString PCBAlignmentWidget::centerAlignmentPrompt() const
{
    return m_prompt->text();
}

void PCBAlignmentWidget::setMoveTopObjectsActive(bool active)
{
    if (!btnMoveTopObjects)
        return;
    const QSignalBlocker quiet(btnMoveTopObjects);
    btnMoveTopObjects->setChecked(active);
}

bool PCBAlignmentWidget::isMoveTopObjectsChecked() const
{
    // On the Bottom page the button does not exist, and the answer is false.
    return btnMoveTopObjects && btnMoveTopObjects->isChecked();
}

void PCBAlignmentWidget::setRegistrationPinPlacementActive(bool active)
{
    if (!btnPickRegistrationPinPosition)
        return;
    const QSignalBlocker quiet(btnPickRegistrationPinPosition);
    btnPickRegistrationPinPosition->setChecked(active);
}

bool PCBAlignmentWidget::isRegistrationPinPlacementChecked() const
{
    return btnPickRegistrationPinPosition && btnPickRegistrationPinPosition->isChecked();
}

void PCBAlignmentWidget::setAlignmentMessage(const QString &text)
{
    // The text is shown as given and is not rebuilt on a language change, so it keeps its old
    // language until the caller sets it again.
    m_message->setText(text);
}

void PCBAlignmentWidget::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed; the base class still gets it,
    // like every other event.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void PCBAlignmentWidget::retranslateUi()
{
    // The test on the kind keeps the null buttons of the other page from being used.
    if (m_kind == 1) {
        m_title->setText(tr("Top Side Alignment"));
        m_hint->setText(tr("Move the Top side's objects to where the board lies on the stock."));
        btnMoveTopObjects->setText(tr("Move Top Objects"));
        btnPickRegistrationPinPosition->setText(tr("Place Registration Pins"));
    } else {
        m_title->setText(tr("Bottom Side Alignment"));
        m_hint->setText(
            tr("Pick an object of the Bottom side, then the Top object it must lie on."));
        btnAutoAlignBottom->setText(tr("Auto Align Bottom"));
        btnCenterAlignBottom->setText(tr("Center Align Bottom"));
    }
    btnPrevious->setText(tr("Previous"));
    btnNext->setText(tr("Next"));
    switch (m_promptStep) {
    case 2:
        m_prompt->setText(tr("Select a Bottom reference object."));
        break;
    case 1:
        m_prompt->setText(tr("Select a Top reference object."));
        break;
    default:
        m_prompt->clear();
        break;
    }
}

bool isPCBAlignmentPage(const QWidget *widget)
{
    // qobject_cast gives null for a null pointer as well as for another class, so callers may pass
    // either.
    return qobject_cast<const PCBAlignmentWidget *>(widget) != nullptr;
}

int pcbAlignmentPageMode(const QWidget *widget)
{
    const auto *page = qobject_cast<const PCBAlignmentWidget *>(widget);
    return page ? page->pageKind() : 0;
}
