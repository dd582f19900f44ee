#pragma once
// Window regions: the shape a window is cut to (rounded corners). UI thread only.
#include "platform/WinTypes.h"

// A rounded rectangle with corner ellipses of cx by cy. As with the system call this
// mirrors, the region leaves out the rectangle's last column and row, so a window of
// w by h is covered by CreateRoundRectRgn(0, 0, w + 1, h + 1, cx, cy). Never null; the
// caller owns it until SetWindowRgn takes it.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int cx, int cy);
// Cuts the window to the region (null: the whole window again). The window takes the
// region in every case, also when the handle names no window (then it is freed and 0 is
// returned), so a caller never keeps a region it passed here.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Frees a region that was never passed to SetWindowRgn.
BOOL DeleteObject(HRGN region);
