#pragma once

#include "../SchemeStrategy.h"

// Laser projects: a vector step, an image step or both, by the kinds of the
// imported files.
class LaserStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *context) override;
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *context) override;
    int schemeType() const override { return Scheme2DLaser; }
};
