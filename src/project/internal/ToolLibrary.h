#pragma once

#include "../ToolGroup.h"

#include <QList>

// A collection of tool groups with two integer settings, as the tool library
// dialog keeps them. A plain value: copies share the group list until one of
// them changes it.
class ToolLibrary
{
public:
    QList<ToolGroup> getGroups() const { return groups; }
    void setGroups(const QList<ToolGroup> &value) { groups = value; }
    int getFirstSetting() const { return nFirstSetting; }
    void setFirstSetting(int value) { nFirstSetting = value; }
    int getSecondSetting() const { return nSecondSetting; }
    void setSecondSetting(int value) { nSecondSetting = value; }

private:
    QList<ToolGroup> groups;
    int nFirstSetting = 0;
    int nSecondSetting = 0;
};
