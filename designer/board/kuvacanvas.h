#pragma once
// The drawing board's drawing area: the scrolled client area on which the
// routes are drawn and on which the modem figures stand. It passes its
// paint, mouse, key and context-menu events to its board.
#include <QWidget>

class Tpiirtopohja;

class KuvaCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit KuvaCanvas(QWidget* parent = nullptr);

    // Set once by the board that holds the canvas.
    Tpiirtopohja* Board = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
