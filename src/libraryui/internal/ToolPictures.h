#pragma once

#include <QString>

// The side view of tool type `type` (0 to 7) in the area's resources; empty for any other type.
QString toolPicturePath(int type);
// A label style sheet showing that picture scaled into the label; empty for any other type.
QString toolPictureStyleSheet(int type);
