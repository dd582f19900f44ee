#pragma once
// Exposes skinned windows to assistive technology. The paint manager calls
// InstallUIAccessibility once; from then on Qt's accessibility layer sees every window
// widget of the toolkit with its control tree as children. UI thread only.
class CControlUI;
class QAccessibleInterface;

// Installs the accessibility factory for the toolkit's window widgets. Calling it again
// does nothing.
void InstallUIAccessibility();

// The interface Qt's accessibility layer uses for one control. CControlUI::Accessible
// creates it on first use and registers it with Qt, which owns it from then on; the
// control has Qt delete it when the control itself is deleted.
QAccessibleInterface* CreateControlAccessible(CControlUI* control);

enum class UIAccessibleChange { Name, State, Value, Focus };
// Tells assistive technology about a change; does nothing unless accessibility is active
// and the control's interface exists, so controls can call it freely.
void NotifyAccessibleChange(CControlUI* control, UIAccessibleChange change);
