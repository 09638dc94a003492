#pragma once

// Which of a board's layers the view shows: all of them, one side's, the files chosen for a
// process, or all but the files the mapping page keeps out. A layer's own show flag (the
// object list's switch) is the user's and always wins. Also pointing a file's layer out and
// deleting a file with its scene objects. GUI thread only; without a controller nothing
// happens.

#include <QSet>
#include <QString>
#include <QStringList>

class PcbSceneHost;
class Graphics;
class ProjectData;
class ProjectManager;

// Every layer entry shown by its own flag and, with a set, only when in the set; a shown one
// is pickable. On the strategy page editable registration pins are never picked.
void applyPcbGraphicsVisibility(const ProjectData &project, const QSet<Graphics *> *only,
                                PcbSceneHost *controller);
// The layers of every file but the hidden ones.
void applyHiddenPcbSources(const ProjectData &project, const QSet<QString> &hiddenSourceIds,
                           PcbSceneHost *controller);
// The layers of the listed files as seen from the side (a shared outline's Bottom copy on 2).
void showSelectedPcbLayers(const ProjectData &project, int side, const QStringList &sourceIds,
                           PcbSceneHost *controller);
// 0: every layer; 1 or 2: that side's files and the shared ones (outline, drills). The
// hidden files stay out either way.
void showPcbSideLayers(const ProjectData &project, int side, PcbSceneHost *controller,
                       const QSet<QString> &hiddenSourceIds = {});
void showAllPcbGraphics(const ProjectData &project, PcbSceneHost *controller);
// Clears the highlight, then selects the file's scene objects; an unknown id only clears.
void highlightPcbSource(const ProjectData &project, const QString &sourceId,
                        PcbSceneHost *controller);
// The file, its entries (its Bottom outline copy too) with their meshes, and its place in
// every layer strategy; false for an unknown id or a read-only document.
bool removePcbSource(ProjectManager &manager, const QString &sourceId, PcbSceneHost *controller);
