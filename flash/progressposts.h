#pragma once
// Lets a progress bar take the positions that a flash worker posts to it
// (PBM_SETPOS, wParam the new value), so the worker never calls the widget.
class QProgressBar;

// Installs a filter on bar that applies posted PBM_SETPOS messages in the
// main thread; the filter lives as long as the bar.
void AcceptProgressPosts(QProgressBar* bar);
