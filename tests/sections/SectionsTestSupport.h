/*
 * Replaces the sections' message box, question, tool chooser and list of project paths with
 * scripted answers while a SectionsFixture lives. The constructor puts lambdas into static hooks
 * and the destructor resets them. The lambdas capture the fixture, so it has to outlive the
 * sections that call them, and a second fixture alive at the same time would take over the hooks.
 * Tests fill the answers and records beforehand and read the collected texts afterwards.
 */
#pragma once

#include <project/Paths.h>
#include <project/Tool.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Tool type codes.
inline constexpr int kBall = 0, kFlat = 1, kVBit = 2, kEngraving = 3, kThread = 6,
                     kTaperedBall = 7;

// Answers the sections' modal boxes and tool library, and holds the records standing for
// the project's operations.
class SectionsFixture
{
public:
    SectionsFixture()
    {
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &title,
                                           const QString &text) {
            messages << title + QStringLiteral(": ") + text;
        };
        SectionModals::question() = [this](QWidget *, const QString &, const QString &text) {
            questions << text;
            return answerYes;
        };
        // An empty queue acts as a cancelled choice and leaves chosen untouched; otherwise tools
        // are handed out in queue order.
        SectionModals::chooseTool() = [this](QWidget *, const Tool *, Tool &chosen) {
            if (nextTools.isEmpty())
                return false;
            chosen = nextTools.takeFirst();
            return true;
        };
        // Builds the list anew on each call, so records added or erased after construction are
        // seen.
        PathToolWidget::projectPathsHook() = [this] {
            QList<Paths *> out;
            for (const auto &r : records)
                out.append(r.get());
            return out;
        };
    }
    ~SectionsFixture()
    {
        SectionModals::reset();
        PathToolWidget::projectPathsHook() = nullptr;
    }

    static Tool tool(const QString &name, int type, int number = 0, double diameter = 6.0)
    {
        Tool t;
        // The id comes from the name alone: "Flat" gives "flat-id" each time, so two tools made
        // under one name share an id even when their numbers differ.
        t.setId(name.toLower() + QStringLiteral("-id"));
        t.setToolName(name);
        t.setToolType(type);
        t.setToolNumber(number);
        t.setDiameter(diameter);
        return t;
    }

    Paths *addRecord(int type, const QString &name, const QList<Tool> &tools)
    {
        // The returned pointer survives later additions, because the vector moves the owning
        // pointers and not the records; erasing the record ends it.
        records.push_back(Paths::createForType(type));
        Paths *p = records.back().get();
        p->setPathName(name);
        for (const Tool &t : tools)
            p->addTool(new Tool(t));
        return p;
    }

    QStringList messages;
    QStringList questions;
    bool answerYes = true;
    QList<Tool> nextTools;
    std::vector<std::unique_ptr<Paths>> records;
};
