#pragma once

// Puts the program's own services behind the tool recommendation: the tool library dialog's
// lists as its library (shanks matched within 1e-4 mm; a library edit makes cached answers
// stale), the sections' warning box for its failures and the library group members every tool
// row offers. Call once on the GUI thread after the application object exists.
void installRecommendationUi();
