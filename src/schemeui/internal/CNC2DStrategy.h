#pragma once

#include "../SchemeStrategy.h"

class Paths;
class Thread2DPath;
struct Thread2DScheme;

// 2D CNC projects: pocket, thread, drilling and contour steps.
class CNC2DStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *context) override;
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *context) override;
    int schemeType() const override { return Scheme2DCNC; }

private:
    std::unique_ptr<Paths> buildThreadPilotDrill(const Thread2DScheme &entry, int number);
    std::unique_ptr<Paths> buildThreadPilotPocket(const Thread2DScheme &entry, int number);
    void addSteps(ISchemeContext *context);
};

// The thread values the thread tool carries, and the thread side.
void applyThreadToolParameters(Thread2DPath *path, const Thread2DScheme &entry);
