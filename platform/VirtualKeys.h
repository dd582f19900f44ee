#pragma once
// Keyboard keys in the window-message vocabulary. Any thread.
#include "platform/WinTypes.h"

// The virtual-key code (VK_*) for a Qt::Key; 0 for keys without one.
WPARAM VirtualKeyFromQtKey(int qtKey);
