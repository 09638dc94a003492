#pragma once

// Puts the program's own services behind the tool recommendation: the tool library dialog's
// lists as its library (shanks matched within 1e-4 mm; a library edit makes cached answers
// stale) and the sections' warning box for its failures. Call once on the GUI thread after
// the application object exists.
void installRecommendationUi();
