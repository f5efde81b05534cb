#pragma once
// Escape in a menu opened from a menu bar closes the menu and takes the bar
// out of menu mode too: the focus goes back where it was and the title's hint
// leaves the status bar. Left alone, the bar stays in keyboard mode without
// showing any title as chosen (the desktop style draws none), keeps the
// title's hint on show and takes the next typed keys, which belong to the
// terminal or text box the user was typing into.
class QMenuBar;

void LeaveMenuBarOnEscape(QMenuBar* bar);
