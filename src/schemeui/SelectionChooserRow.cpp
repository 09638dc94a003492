/*
 * Puts the object selection's chooser widget inside the row type that scheme items work with.
 * Calls on the row go down to the ChooseObjBtnWgt and its signals come back up as the row's own,
 * so an item needs to know only ObjectChooserRow. The choice is kept in the chooser alone.
 * installSelectionChooser registers the class as the one the row factory creates.
 */
#include "ObjectChooserRow.h"

#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>

#include <QHBoxLayout>

namespace {

// The scheme item's row around the object selection's chooser: the choice
// lives in the chooser, which the work area fills while the user picks.
class SelectionChooserRow final : public ObjectChooserRow
{
public:
    // Bare{} selects the base constructor for a row that brings its own content; the layout and
    // the chooser are added here.
    explicit SelectionChooserRow(QWidget *parent) : ObjectChooserRow(parent, Bare{})
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        m_chooser = new ChooseObjBtnWgt(this);
        m_chooser->setObjectName(QStringLiteral("chooseObjBtn"));
        row->addWidget(m_chooser);
        // Each connection joins signal to signal, so the row emits with the chooser's arguments
        // and no slot in between. A new chooser signal stays unheard by items until it is relayed
        // here too.
        connect(m_chooser, &ChooseObjBtnWgt::sigStartChooseObj, this,
                &ObjectChooserRow::sigStartChooseObj);
        connect(m_chooser, &ChooseObjBtnWgt::sigEndChooseObj, this,
                &ObjectChooserRow::sigEndChooseObj);
        connect(m_chooser, &ChooseObjBtnWgt::sigClearChooseObjs, this,
                &ObjectChooserRow::sigClearChooseObjs);
        connect(m_chooser, &ChooseObjBtnWgt::sigGenerateContour, this,
                &ObjectChooserRow::sigGenerateContour);
        connect(m_chooser, &ChooseObjBtnWgt::sigClearContour, this,
                &ObjectChooserRow::sigClearContour);
        connect(m_chooser, &ChooseObjBtnWgt::sigCloseChooseDlg, this,
                &ObjectChooserRow::sigCloseChooseDlg);
        connect(m_chooser, &ChooseObjBtnWgt::sigChooseResultCommitted, this,
                &ObjectChooserRow::sigChooseResultCommitted);
        connect(m_chooser, &ChooseObjBtnWgt::sigSelectionExplicitlyConfirmed, this,
                &ObjectChooserRow::sigSelectionExplicitlyConfirmed);
        connect(m_chooser, &ChooseObjBtnWgt::sigSameDiameterChanged, this,
                &ObjectChooserRow::sigSameDiameterChanged);
        connect(m_chooser, &ChooseObjBtnWgt::sigSameDepthChanged, this,
                &ObjectChooserRow::sigSameDepthChanged);
    }

    int chosenCount() const override { return m_chooser->chosenCount(); }
    std::vector<std::string> selectedObjectIds() const override
    {
        return m_chooser->selectedObjectIds();
    }
    void setChooseObjList(const std::vector<std::string> &ids, int count, bool bEnd) override
    {
        // Ids and count must agree on an empty choice: two ids with count 0, or no ids with count
        // 2, both become an empty list with 0. bEnd is passed on unchanged either way.
        if (ids.empty() || count < 1)
            m_chooser->setChooseObjList({}, 0, bEnd);
        else
            m_chooser->setChooseObjList(ids, count, bEnd);
    }
    void setChooseMode(int mode) override
    {
        // The mode goes to the base class as well as the chooser, so the two do not drift apart;
        // bindPath does the same with the record.
        ObjectChooserRow::setChooseMode(mode);
        m_chooser->setChooseMode(mode);
    }
    void setSameDiameter(bool on) override { m_chooser->setSameDiameter(on); }
    bool sameDiameterChecked() const override { return m_chooser->sameDiameterChecked(); }
    void setSameDepth(bool on) override { m_chooser->setSameDepth(on); }
    bool sameDepthChecked() const override { return m_chooser->sameDepthChecked(); }
    void startChoose() override { m_chooser->startChoose(); }
    void commitChoose() override
    {
        // A choice that has already ended is not committed again, so calling this twice is
        // harmless.
        if (!m_chooser->isChooseEnded())
            m_chooser->commitChoose(false);
    }
    void bindPath(Paths *record) override
    {
        ObjectChooserRow::bindPath(record);
        m_chooser->setPathInfo(record);
    }

private:
    ChooseObjBtnWgt *m_chooser = nullptr;
};

} // namespace

void installSelectionChooser()
{
    // Affects rows created from now on, so it has to run before the first scheme item asks the
    // factory for its row.
    ObjectChooserRow::factory() = [](QWidget *parent) -> ObjectChooserRow * {
        return new SelectionChooserRow(parent);
    };
}
