/*
 * Keeps English message sources as compile-time constants and turns them into the user's language
 * only when one is asked for. Each constant is marked for Qt's translation extraction and stays a
 * plain pointer; text() looks it up under the shared context, and sideLabel() picks a side's name
 * and goes the same way. Nothing is cached, so a translator installed later applies from the next
 * call.
 */
#pragma once

// The user's texts of the copper analyses, in one place for the clearance, suitability and
// coverage analyses and the tool recommendation.

#include <QCoreApplication>
#include <QString>

namespace pcbanalysis {

// Must stay equal to the literal context in every QT_TRANSLATE_NOOP below: the lookup goes by
// context and source together, so a mismatch would leave the texts in English.
inline constexpr char kContext[] = "PcbCopperAnalysis";

inline constexpr const char *kNoSide =
    QT_TRANSLATE_NOOP("PcbCopperAnalysis", "Select a Top or Bottom side for PCB clearance analysis.");
inline constexpr const char *kNoCoverageSide =
    QT_TRANSLATE_NOOP("PcbCopperAnalysis", "Select a Top or Bottom side for PCB coverage analysis.");
inline constexpr const char *kNoMaximum =
    QT_TRANSLATE_NOOP("PcbCopperAnalysis", "Set a valid maximum relevant PCB tool width.");
inline constexpr const char *kNoTrigger = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "Set a valid minimum-tool trigger width below the maximum relevant width.");
// The %1 survives translation, so whoever shows the text has to fill it with arg().
inline constexpr const char *kNoCopper = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "No valid %1 copper geometry is available for clearance analysis.");
inline constexpr const char *kNoOutline = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "No valid PCB outline is available for %1 clearance analysis.");
inline constexpr const char *kNoRegion = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "The %1 PCB copper geometry leaves no machinable clearance region.");
inline constexpr const char *kNotMeasured = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "The %1 PCB copper isolation route widths could not be measured.");
inline constexpr const char *kNoCoverageTool =
    QT_TRANSLATE_NOOP("PcbCopperAnalysis", "Set a valid PCB coverage tool diameter.");
inline constexpr const char *kNoCoverageCopper = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "No valid %1 copper geometry is available for coverage analysis.");
inline constexpr const char *kNoCoverageOutline = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "No valid PCB outline is available for %1 coverage analysis.");
inline constexpr const char *kNoBoardArea = QT_TRANSLATE_NOOP(
    "PcbCopperAnalysis", "The %1 PCB outline does not contain a measurable board area.");
inline constexpr const char *kTop = QT_TRANSLATE_NOOP("PcbCopperAnalysis", "Top");
inline constexpr const char *kBottom = QT_TRANSLATE_NOOP("PcbCopperAnalysis", "Bottom");

// Without a matching translation Qt hands back the source text itself.
inline QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

// Only 2 gives Bottom; any other value, 0 included, reads as Top, so an unset side has to be ruled
// out beforehand.
inline QString sideLabel(int side)
{
    return text(side == 2 ? kBottom : kTop);
}

} // namespace pcbanalysis
