#pragma once

#include "../SchemeStrategy.h"

#include <memory>

class PcbGenerationContext;

// Custom projects are built operation by operation: no scheme steps.
class Custom3DStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *) override {}
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *) override { return {}; }
    int schemeType() const override { return SchemeCustom3D; }
};

class Custom4DStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *) override {}
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *) override { return {}; }
    int schemeType() const override { return SchemeCustom4D; }
};

// Any kind without a strategy of its own: sets nothing up, builds nothing.
class DefaultSchemeStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *) override {}
    void applyScheme(ISchemeContext *, QList<QString>) override {}
    QList<Paths *> buildPaths(ISchemeContext *) override { return {}; }
    int schemeType() const override { return -1; }
};

// PCB projects: the board's layers imported, then every enabled process of both sides made
// into operations on the side's machining coordinate.
class PCBStrategy : public SchemeStrategy
{
public:
    explicit PCBStrategy(ProjectManager &project);
    ~PCBStrategy() override;
    // The library's stock size a new board starts on.
    static constexpr const char *kInitialPcbStockId = "1511001150100002";
    // The copper-clad board of the library this program ships, taken when the library has no
    // stock of the id above: its rows are only ever added to, so the shipped id stays.
    static constexpr const char *kShippedPcbStockId = "fenrik-starter-stock-fr4";
    // Unless the user's board defaults give one, the stock becomes the library's initial
    // board stock with its material; true when it did. A library without either leaves the
    // stock.
    static bool loadInitialPcbStock(StockInfo &stock);
    void restoreSchemeSteps(ISchemeContext *) override {}
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *) override;
    int schemeType() const override { return SchemePCB; }

    bool prepareGeneration(ISchemeContext *context, DesignAreaController *controller) override;
    bool storesPathsItself() const override { return true; }
    bool preparePath(Paths *path, DesignAreaController *controller) override;
    bool commitPaths(const QList<Paths *> &paths, DesignAreaController *controller) override;
    void abortGeneration(ISchemeContext *context, DesignAreaController *controller) override;
    // The side (1 Top, 2 Bottom) and process of an operation of this run; false for one the
    // run did not make, and after the run.
    bool lookupToolpathExecution(const Paths *path, int &side, int &layerType) const;
    PcbGenerationContext &generationContext() { return *m_generation; }

private:
    std::unique_ptr<PcbGenerationContext> m_generation;
};
