/*
 * Builds the plain chooser row, whose single button asks for a choice, and stores the ids and
 * count it is handed. The button text is derived from the count, so showChoice runs after each
 * change.
 */
#include "ObjectChooserRow.h"

#include <QHBoxLayout>
#include <QPushButton>

ObjectChooserRow::ObjectChooserRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wgtChooseObj"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("btnChooseObj"));
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this,
            [this] { emit sigStartChooseObj(m_ids, this, m_mode); });
    showChoice();
}

// Leaves m_button null, which makes showChoice return early for such a row.
ObjectChooserRow::ObjectChooserRow(QWidget *parent, Bare) : QWidget(parent)
{
    setObjectName(QStringLiteral("wgtChooseObj"));
}

ObjectChooserRow::~ObjectChooserRow() = default;

ObjectChooserRow::Factory &ObjectChooserRow::factory()
{
    // Handed out by reference, so an assignment to it changes the maker for rows built later.
    static Factory make = [](QWidget *parent) { return new ObjectChooserRow(parent); };
    return make;
}

void ObjectChooserRow::setChooseObjList(const std::vector<std::string> &lstObjID, int nCount,
                                        bool bEnd)
{
    // Three ids with count 0 and no ids with count 3 both end as an empty choice.
    if (lstObjID.empty() || nCount < 1) {
        m_ids.clear();
        m_count = 0;
    } else {
        m_ids = lstObjID;
        m_count = nCount;
    }
    // Nothing is chosen interactively here, so there is no choice under way to end.
    Q_UNUSED(bEnd)
    showChoice();
}

void ObjectChooserRow::showChoice()
{
    if (!m_button)
        return;
    m_button->setText(m_count > 0 ? tr("%n object(s) chosen", nullptr, m_count)
                                  : tr("Choose Objects"));
}
