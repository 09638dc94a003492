#pragma once

// The fixed orders in which the drill pages and the drill planning list holes and slots.
// Each sorts a list of pointers in place and is not stable: equal elements may end in any
// order. A size that is not a number sorts after every number, so a bad value read from a
// file cannot break the sort. Pure functions, any thread.

#include <project/PcbProjectState.h>

#include <QList>
#include <QString>

// One candidate group of drill features with the tool they would be drilled with.
struct PcbDrillGroupCandidate
{
    QString key;
    double nominalToolDiameterMm = -1.0;
    bool roundedSmallHoleGroup = false;
    bool slot = false;
    QList<const PcbDrillFeature *> features;
};

// Rounded small-hole groups first, then by ascending nominal diameter.
void sortPcbDrillGroupCandidates(QList<PcbDrillGroupCandidate *> &candidates);
// Ascending feature size.
void sortPcbDrillFeaturesBySize(QList<PcbDrillFeature *> &features);
// Ascending feature type, then ascending size.
void sortPcbDrillFeaturesByTypeAndSize(QList<PcbDrillFeature *> &features);

// The stored order of a group's features: by their reference's compact JSON text (so by
// graphics id as text, -1 first, then by mesh names), compared code unit by code unit.
void sortPcbDrillFeaturesByReference(QList<PcbDrillFeature> &features);
// The stored order of drill groups: by side (unassigned, Top, Bottom), then by group key
// as text.
bool pcbDrillGroupLess(const PcbDrillGroup &a, const PcbDrillGroup &b);
void sortPcbDrillGroups(QList<PcbDrillGroup> &groups);
