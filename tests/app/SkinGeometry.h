#pragma once
#include <QPoint>

// The centre of a named control of a layout from the built skin, in client coordinates of
// a window laid out at the layout's own size; (-1, -1) when the control is missing.
QPoint ControlCentre(const char* layoutFile, const char* controlName);
