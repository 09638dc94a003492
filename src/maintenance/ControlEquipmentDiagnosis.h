#pragma once

#include <widgets/InterfaceElement.h>

#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class AbstractJsonWidget;
class MachineController;
class QLabel;
class QVBoxLayout;

// The last diagnose report: key to its values.
using DiagnoseStateMap = QMap<QString, QStringList>;

// One section of the machine interface description.
struct InterfaceSection
{
    QString id;
    QString title;
    QList<InterfaceElement> elements;
};

// The Equipment Diagnosis page: cards for the connected model's controls and lamps, built from
// the machine interface description (config/interface_config.json beside the program), fed by
// the machine's diagnose reports and sending the console commands the cards ask for.
class ControlEquipmentDiagnosis : public QWidget
{
    Q_OBJECT

public:
    // Empty: the description installed with the program.
    explicit ControlEquipmentDiagnosis(QWidget *parent = nullptr,
                                       const QString &descriptionPath = QString());
    ~ControlEquipmentDiagnosis() override;

    void setMachineController(MachineController *controller) { m_pMachineControl = controller; }
    void buildForModel(int model);
    void updateDiagnoseState(const QString &report);

    const QList<InterfaceSection> &sections() const { return m_sections; }
    const QList<AbstractJsonWidget *> &cards() const { return m_cards; }
    // Grid cell of each card of the last build, in creation order.
    const QList<QPoint> &placements() const { return m_placements; }

    static DiagnoseStateMap parseDiagnoseReport(const QString &text);
    static QList<InterfaceSection> loadInterfaceDescription(const QString &path);
    // Cells for cards of the given column spans in a two-column grid, filled row by row.
    static QList<QPoint> placeCards(const QList<int> &columnSpans);
    static bool machineMatches(const QString &machine, const QString &modelName);

protected:
    void changeEvent(QEvent *event) override;

private:
    void clearContent();
    void buildSection(int n, const QString &title, const QList<InterfaceElement> &elements);
    void retranslate();

    MachineController *m_pMachineControl = nullptr;
    DiagnoseStateMap m_state;
    QList<InterfaceSection> m_sections;
    QList<AbstractJsonWidget *> m_cards;
    QList<QPoint> m_placements;
    int m_nCurrentModel = -1;
    bool m_bBuilt = false;
    QLabel *m_pTitle = nullptr;
    QVBoxLayout *m_pContent = nullptr;
};
