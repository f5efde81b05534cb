#pragma once
// What every MDI child does with the frame it sits in: close it, let it be
// freed once closed, bring it forward, centre it. A child standing on its own
// (no frame, as in some tests) gets the same done to itself.
class QMdiArea;
class QMdiSubWindow;
class QSize;
class QWidget;

// The MDI frame child sits in, or null.
QMdiSubWindow* MdiFrame(const QWidget* child);

// Closes child's frame, or child when it has none.
void CloseMdiWindow(QWidget* child);

// Child's frame (or child) is deleted once it has closed.
void FreeOnClose(QWidget* child);

// Brings window forward: in an MDI area its frame is restored when
// minimised and made the active one; otherwise it is raised and activated.
// False for null, true otherwise.
bool BringToFront(QWidget* window);

// Keeps frame (an MDI sub-window, normal state) within its area: no larger
// than the area's view, as far as the frame's minimum size allows, and moved
// in so that the whole of it can be reached. What the window holds then
// scrolls or shrinks. Nothing for a frame outside an area, maximised or
// minimised.
void FitInArea(QMdiSubWindow* frame);

// Moves child's frame (or child) so that its centre is that of an area of
// size over, whose top left corner is the frame's origin. In an area smaller
// than the frame its left and top edges stay within reach (never below 0).
void CentreIn(QWidget* child, const QSize& over);

// Cascades area's windows in the order they were last active, from the top
// left, each one over the one before it and one title bar below and right of
// it, so that the title bar of every window behind stays in view; the active
// window comes last, in front, and stays the active one. Each keeps its size
// as far as the area allows.
void CascadeWindows(QMdiArea* area);
