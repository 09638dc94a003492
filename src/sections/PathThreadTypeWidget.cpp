/*
 * Shows the thread choices as radio buttons and copies them to and from a 2D or 3D thread record.
 * fieldsOf() reduces a record and a type number to a few pointers, so loading and saving follow
 * one path for both record classes. m_type selects the record class, the visible rows and the
 * summary text, so it has to fit the record before a load or save. Between the two, the buttons
 * and the hidden combo carry the values.
 */
#include "PathThreadTypeWidget.h"

#include "internal/SectionsResources.h"

#include <project/Paths.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <widgets/CusComboBox.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Points straight into a record, so it is valid only while that record lives. A null left means
// nothing matched, and the other pointers are then null too.
struct ThreadFields
{
    bool *left = nullptr;
    bool *inside = nullptr;
    int order = 0;
    void (*setOrder)(Paths *, int) = nullptr;
};

// Number and class must agree: type 9 with a record that is no Thread2DPath gives an empty result.
// This dynamic_cast is also what makes the static_cast in setOrder valid, so setOrder must be
// called with the same record.
ThreadFields fieldsOf(Paths *r, int type)
{
    if (type == 9)
        if (auto *t = dynamic_cast<Thread2DPath *>(r))
            return {&t->zuoXuan, &t->inSide, t->getPathOrder(),
                    [](Paths *p, int v) { static_cast<Thread2DPath *>(p)->setPathOrder(v); }};
    if (type == 12)
        if (auto *t = dynamic_cast<Thread3DPath *>(r))
            return {&t->zuoXuan, &t->inSide, t->getPathOrder(),
                    [](Paths *p, int v) { static_cast<Thread3DPath *>(p)->setPathOrder(v); }};
    return {};
}
} // namespace

PathThreadTypeWidget::PathThreadTypeWidget(QWidget *parent)
    : PathSectionWidget("PathThreadTypeWidget", parent)
{
    registerSectionsResources();
    resize(302, 406);
    auto column = [this](QWidget *parentWidget, QHBoxLayout *row, const char *label,
                         const char *image, const char *button) {
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        auto *picture = new QLabel(parentWidget);
        picture->setObjectName(QString::fromLatin1(label));
        picture->setMinimumSize(137, 100);
        picture->setStyleSheet(QStringLiteral("image: url(%1);").arg(QString::fromLatin1(image)));
        col->addWidget(picture);
        auto *buttonRow = new QHBoxLayout;
        auto *radio = new QRadioButton(parentWidget);
        radio->setObjectName(QString::fromLatin1(button));
        buttonRow->addStretch();
        buttonRow->addWidget(radio);
        buttonRow->addStretch();
        col->addLayout(buttonRow);
        row->addLayout(col, 1);
        picture->installEventFilter(this);
        // Keyed by QObject so that eventFilter() can look up the watched object without a cast.
        m_labelButtons.insert(picture, radio);
        return radio;
    };
    // Radio buttons under one parent exclude each other, so each pair needs its own parent widget.
    // With a shared one, choosing Left-hand would clear Internal.
    m_inOut = new QWidget(m_body);
    m_inOut->setObjectName(QStringLiteral("widgetInOut"));
    auto *inOut = new QHBoxLayout(m_inOut);
    inOut->setContentsMargins(0, 0, 0, 0);
    m_in = column(m_inOut, inOut, "label_in", ":/images/PathInfo/ThreadTypeInternal.svg",
                  "radioButton_in");
    m_out = column(m_inOut, inOut, "label_out", ":/images/PathInfo/ThreadTypeExternal.svg",
                   "radioButton_out");
    m_in->setChecked(true);
    m_bodyLayout->addWidget(m_inOut);
    m_hand = new QWidget(m_body);
    m_hand->setObjectName(QStringLiteral("widgetLeftRight"));
    auto *hand = new QHBoxLayout(m_hand);
    hand->setContentsMargins(0, 0, 0, 0);
    m_left = column(m_hand, hand, "label_leftHand", ":/images/PathInfo/ThreadTypeLeftHand.svg",
                    "radioButton_leftHand");
    m_right = column(m_hand, hand, "label_rightHand", ":/images/PathInfo/ThreadTypeRightHand.svg",
                     "radioButton_rightHand");
    m_right->setChecked(true);
    m_bodyLayout->addWidget(m_hand);
    m_orderLabel = new QLabel(m_body);
    m_orderLabel->setObjectName(QStringLiteral("label_order"));
    m_bodyLayout->addWidget(m_orderLabel);
    m_order = new CusComboBox(m_body);
    m_order->setObjectName(QStringLiteral("comboBox_order"));
    // The item must exist before retranslate() gives index 0 its text.
    m_order->addItem(QString());
    m_bodyLayout->addWidget(m_order);
    m_orderLabel->hide();
    m_order->hide();
    retranslate();
}

void PathThreadTypeWidget::retranslate()
{
    retranslateTitle(tr("Thread Type"));
    m_in->setText(tr("Internal"));
    m_out->setText(tr("External"));
    m_left->setText(tr("Left-hand"));
    m_right->setText(tr("Right-hand"));
    m_orderLabel->setText(tr("Cutting Order"));
    m_order->setItemText(0, tr("Auto"));
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathThreadTypeWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

// For type 12 the hidden pair keeps its state, and savePathParams() still writes it back.
void PathThreadTypeWidget::selectRows(int type)
{
    if (type == 9) {
        m_inOut->show();
        m_hand->show();
    } else if (type == 12) {
        m_inOut->hide();
        m_hand->show();
    }
}

bool PathThreadTypeWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_labelButtons.contains(watched)) {
        QRadioButton *button = m_labelButtons.value(watched);
        button->setChecked(true);
        // setChecked() does not emit clicked, so listeners to that signal are told here.
        emit button->clicked(false);
        return true;
    }
    return PathSectionWidget::eventFilter(watched, event);
}

void PathThreadTypeWidget::loadPathParams(Paths *record)
{
    const ThreadFields f = record ? fieldsOf(record, m_type) : ThreadFields{};
    if (!f.left)
        return;
    // Both buttons are set because Qt ignores setChecked(false) on the checked button of an
    // exclusive group. If Left-hand is checked and *f.left is false, the first call does nothing
    // and the second moves the mark.
    m_left->setChecked(*f.left);
    m_right->setChecked(!*f.left);
    m_in->setChecked(*f.inside);
    m_out->setChecked(!*f.inside);
    // Order 0 selects the single entry; order 2 has no entry and leaves the index at -1, which the
    // save skips.
    m_order->setCurrentIndex(f.order);
}

void PathThreadTypeWidget::savePathParams(Paths *record)
{
    const ThreadFields f = record ? fieldsOf(record, m_type) : ThreadFields{};
    if (!f.left)
        return;
    *f.left = m_left->isChecked();
    *f.inside = m_in->isChecked();
    // The combo offers only "Auto": another stored order is kept, not turned into -1.
    if (m_order->currentIndex() >= 0)
        f.setOrder(record, m_order->currentIndex());
}

QString PathThreadTypeWidget::foldSummary(const QString &defaultSummary) const
{
    if (m_type != 9 && m_type != 12)
        return defaultSummary;
    QString text = tr("Thread Diameter ") + sectionNumberText(m_diameter, 2) +
                   (m_left->isChecked() ? tr(" | Left-hand") : tr(" | Right-hand"));
    if (m_type == 9)
        text += m_in->isChecked() ? tr(" | Internal") : tr(" | External");
    return text;
}
