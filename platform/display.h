#pragma once
// Whether this start has a window system to draw on. Without one Qt's usual
// platform plugin aborts the process, so the program decides before its
// application object is made.
//
// True when the environment names an X display ($DISPLAY), a Wayland display
// ($WAYLAND_DISPLAY) or a platform plugin of its own ($QT_QPA_PLATFORM, which
// the user then answers for). No application object is needed.
bool DisplayNamed();

// Makes the application object made next draw into memory only (Qt's
// offscreen platform), for a run that needs no window.
void UseOffscreenPlatform();
