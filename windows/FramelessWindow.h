#pragma once
// The behaviour every window of the program shares: the whole window is client area, its
// corners are rounded by a window region, a caption strip drags it, and the auxiliary
// windows end the program on Escape or the window manager's close command. Each handler
// follows the windows' message protocol: it may clear `handled` to let the message go on
// to the paint manager and default processing. UI thread only.
#include <initializer_list>

#include "platform/WinTypes.h"

class CPaintManagerUI;

namespace FramelessWindow {

// WM_SIZE: installs the rounded region from the layout's round-corner size (nothing when
// minimised or when the size is 0 by 0); always passes the message on.
LRESULT OnSize(HWND window, CPaintManagerUI& manager, bool& handled);
// WM_NCHITTEST: HTCAPTION inside the caption rectangle unless the control under the point
// is of one of the excluded classes; HTCLIENT everywhere else.
LRESULT OnNcHitTest(HWND window, CPaintManagerUI& manager, LPARAM lParam,
                    std::initializer_list<const char*> excludedClasses);
// WM_NCACTIVATE: 1 when deactivating, else 0; a minimised window passes it on.
LRESULT OnNcActivate(HWND window, WPARAM wParam, bool& handled);
// WM_SYSCOMMAND of an auxiliary window: the close command asks the program to quit; the
// message always goes on to default processing.
LRESULT OnSysCommandQuit(WPARAM wParam, bool& handled);
// WM_KILLFOCUS of a popup: closes it when the focus goes to another window.
LRESULT OnKillFocusClose(HWND window, WPARAM wParam);
// Key filter of an auxiliary window: Enter is swallowed, Escape asks the program to quit.
LRESULT AuxiliaryKeyFilter(UINT message, WPARAM wParam);

constexpr std::initializer_list<const char*> MAIN_WINDOW_DRAG_EXCLUDED = {"ButtonUI", "SliderUI", "OptionUI"};
constexpr std::initializer_list<const char*> AUXILIARY_DRAG_EXCLUDED = {"ButtonUI"};

} // namespace FramelessWindow
