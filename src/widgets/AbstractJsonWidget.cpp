/*
 * Builds the common card frame and the helpers that derived cards use to read machine status. The
 * constructor lays out a header above an empty contentLayout, which subclasses fill. Status
 * lookups take their key, index and type from the copied element, so a card needs only the status
 * map passed to it.
 */
#include "AbstractJsonWidget.h"

#include "internal/InfoTooltipIcon.h"
#include "internal/CardSupport.h"
#include "internal/JsonKeys.h"
#include "internal/Resources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kCardObjectName[] = "CardWidget";
const char kIconPrefix[] = "icon_";
constexpr int kCardIconSize = 18;
constexpr int kSingleRowHeight = 48;

} // namespace

AbstractJsonWidget::AbstractJsonWidget(const InterfaceElement &source, QWidget *parent)
    : QWidget(parent), element(source)
{
    initWidgetResources();
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QLatin1String(kCardObjectName));

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(20, 16, 20, 16);
    mainLayout->setSpacing(15);

    headerLayout = new QHBoxLayout();
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);

    iconLabel = new QLabel(this);
    iconLabel->setFixedSize(kCardIconSize, kCardIconSize);
    // The element id is part of the name, so each card's icon can be found by its own element.
    iconLabel->setObjectName(QLatin1String(kIconPrefix) + element.id);
    // An unknown or unsafe name leaves the place empty.
    iconLabel->setStyleSheet(CardSupport::iconStyleSheet(element.icon));
    headerLayout->addWidget(iconLabel, 0, Qt::AlignVCenter);

    auto *titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(element.title);
    titleLabel->setObjectName(QLatin1String(CardSupport::kTitlePrefix) + element.id);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    headerLayout->addWidget(titleLabel, 0, Qt::AlignVCenter);

    headerLayout->addWidget(new InfoTooltipIcon(element.description, this), 0, Qt::AlignVCenter);
    // Takes up the free width. Widgets that addHeaderWidget appends later come after it and so end
    // up at the right edge.
    headerLayout->addStretch(1);
    mainLayout->addLayout(headerLayout);

    contentLayout = new QVBoxLayout();
    contentLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addLayout(contentLayout);
}

AbstractJsonWidget::~AbstractJsonWidget() = default;

QVariant AbstractJsonWidget::currentValue() const
{
    return QVariant();
}

int AbstractJsonWidget::columnSpan() const
{
    return 1;
}

void AbstractJsonWidget::addHeaderWidget(QWidget *widget)
{
    // Adding it to the layout also makes the card its parent, so it is deleted with the card.
    if (widget)
        headerLayout->addWidget(widget, 0, Qt::AlignVCenter);
}

bool AbstractJsonWidget::isDisabledByStatus(const JsonStatusMap &status) const
{
    if (element.disabledKey.isEmpty())
        return false;
    const bool field = readStatusValue(status, element.disabledKey, element.disabledIndex,
                                       QLatin1String(JsonKeys::kValueTypeBool))
                           .toBool();
    // disabledNegated inverts the field: true with no negation disables the card, as does false
    // with negation; the other two combinations leave it enabled.
    return field != element.disabledNegated;
}

void AbstractJsonWidget::setupSingleRowCard()
{
    setFixedHeight(kSingleRowHeight);
    // Relies on the constructor's QVBoxLayout still being the card's layout.
    auto *mainLayout = qobject_cast<QVBoxLayout *>(layout());
    // The vertical margins have to go: 16 + 16 out of 48 would leave 16 pixels, less than the 18
    // pixel icon.
    mainLayout->setContentsMargins(20, 0, 20, 0);
    mainLayout->setSpacing(0);
    // Equal stretches above and below the header and content keep them centred.
    mainLayout->insertStretch(0);
    mainLayout->addStretch();
}

QVariant AbstractJsonWidget::readValue(const JsonStatusMap &status) const
{
    return readStatusValue(status, element.valueKey, element.valueIndex, element.valueType);
}
