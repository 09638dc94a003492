#pragma once

class ProjectManager;

// Puts the program's own services behind the tool recommendation: the tool library dialog's
// lists as its library (shanks matched within 1e-4 mm; a library edit makes cached answers
// stale), `project`'s settings as the project it recommends for, the sections' warning box
// for its failures, and the library group members every tool row offers. The library dialog's
// lookups and the rows' picks take the cutting values of `project`'s material. Call on the GUI
// thread after the application object exists; `project` must outlive the services or be
// replaced by another call.
void installRecommendationUi(ProjectManager &project);
