/*
 * Turns widget events into calls on Board, with positions in canvas coordinates except for the
 * popup's, which is global. While Board is null nothing is painted, a press only takes the focus
 * and keys go to QWidget.
 */
#include "designer/board/kuvacanvas.h"

#include "designer/board/piirtopohja.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

KuvaCanvas::KuvaCanvas(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void KuvaCanvas::paintEvent(QPaintEvent*)
{
    if (!Board)
        return;
    QPainter painter(this);
    Board->FormPaint(painter);
}

void KuvaCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    if (Board)
        Board->FormMouseDown(e->button(), e->position().toPoint());
}

void KuvaCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (Board)
        Board->FormMouseMove(e->position().toPoint());
}

void KuvaCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (Board)
        Board->FormMouseUp(e->button(), e->position().toPoint());
}

void KuvaCanvas::contextMenuEvent(QContextMenuEvent* e)
{
    if (Board && e->reason() != QContextMenuEvent::Keyboard)
        Board->ShowBoardPopup(e->globalPos());
}

void KuvaCanvas::keyPressEvent(QKeyEvent* e)
{
    if (!Board || !Board->FormKeyDown(e->key()))
        QWidget::keyPressEvent(e);
}
