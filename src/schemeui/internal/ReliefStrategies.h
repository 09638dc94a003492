#pragma once

#include "../SchemeStrategy.h"

#include <functional>

// 3-axis relief projects: relief roughing, relief finishing and contour cut-out.
class Relief3DStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *context) override;
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *context) override;
    int schemeType() const override { return Scheme3DRelief; }
};

// Rotary (four-axis) relief projects: one rotary relief page.
class Relief4DStrategy : public SchemeStrategy
{
public:
    using SchemeStrategy::SchemeStrategy;
    void restoreSchemeSteps(ISchemeContext *context) override;
    void applyScheme(ISchemeContext *context, QList<QString> modelFiles) override;
    QList<Paths *> buildPaths(ISchemeContext *context) override;
    int schemeType() const override { return Scheme4DRelief; }

    // Makes the rotary relief page (no parent) on the project; the rotary relief form sets
    // it once it exists. Until then an empty page of that name stands in.
    static std::function<QWidget *(ProjectManager &)> &pageFactory();
};
