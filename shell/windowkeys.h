// The window's keyboard: on a desktop, or a car kiosk with a keyboard, everything the pen reaches
// is also a key away. Ctrl+Q quits, Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+1..4 switch pages,
// Alt+G/L/N/T open the menus, + and - zoom, F11 switches full screen.
#pragma once

class CMainFrame;

// Shortcuts of the window, made children of frame.
void InstallWindowKeys(CMainFrame& frame);
