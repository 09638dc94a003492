#pragma once

#include <QWidget>

#include <string>
#include <vector>

class Paths;
class QPushButton;

// Installs the object selection's chooser (ChooseObjBtnWgt) as the row of every
// scheme item made afterwards.
void installSelectionChooser();

// The object chooser row of a scheme item ("wgtChooseObj"): the chosen ids
// and count, the choose mode, and the requests to start, end or clear a
// choice. The object selection subsystem provides the full chooser through
// factory(); this plain row keeps the choice and asks for it by button.
// GUI thread only.
class ObjectChooserRow : public QWidget
{
    Q_OBJECT

public:
    explicit ObjectChooserRow(QWidget *parent = nullptr);
    ~ObjectChooserRow() override;

    // Makes the chooser a scheme item shows; the selection subsystem replaces it.
    using Factory = ObjectChooserRow *(*)(QWidget *parent);
    static Factory &factory();

    virtual int chosenCount() const { return m_count; }
    virtual std::vector<std::string> selectedObjectIds() const { return m_ids; }
    // Stores ids and count (count 0 and no ids for an empty list or a count
    // below 1); bEnd ends a choice under way.
    virtual void setChooseObjList(const std::vector<std::string> &lstObjID, int nCount, bool bEnd);
    virtual void setChooseMode(int mode) { m_mode = mode; }
    int chooseMode() const { return m_mode; }
    // Starts a choice of the row's objects.
    virtual void startChoose() { emit sigStartChooseObj(m_ids, this, m_mode); }
    // Ends a choice under way, keeping what was picked; nothing when none is.
    virtual void commitChoose() {}
    // The same-size (same-diameter) option of the choice.
    virtual void setSameDiameter(bool on) { m_sameDiameter = on; }
    virtual bool sameDiameterChecked() const { return m_sameDiameter; }
    // The operation record a 3D item's choice works on (not owned; null unbinds).
    virtual void bindPath(Paths *record) { m_record = record; }
    Paths *boundPath() const { return m_record; }
    // The same-depth option of a hole choice.
    virtual void setSameDepth(bool on) { m_sameDepth = on; }
    virtual bool sameDepthChecked() const { return m_sameDepth; }

protected:
    // A row without its own button, for a chooser that brings its own.
    struct Bare
    {
    };
    ObjectChooserRow(QWidget *parent, Bare);

signals:
    void sigStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget, int emChooseType);
    void sigEndChooseObj(bool bContour);
    void sigClearChooseObjs();
    void sigGenerateContour();
    void sigClearContour();
    void sigCloseChooseDlg();
    // A choice handed its result to the record, and the user confirmed it.
    void sigChooseResultCommitted(std::vector<std::string> lstObjID, int nCount);
    void sigSelectionExplicitlyConfirmed(std::vector<std::string> lstObjID, int nCount);
    // The user switched a match option of a hole choice.
    void sigSameDiameterChanged(bool checked);
    void sigSameDepthChanged(bool checked);

private:
    void showChoice();

    QPushButton *m_button = nullptr;
    std::vector<std::string> m_ids;
    int m_count = 0;
    int m_mode = 0;
    bool m_sameDiameter = false;
    Paths *m_record = nullptr;
    bool m_sameDepth = false;
};
