#include "host/menubarescape.h"

#include <QActionEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace
{
class EscapeWatcher : public QObject
{
public:
    explicit EscapeWatcher(QMenuBar* bar) : QObject(bar), bar_(bar)
    {
        bar->installEventFilter(this);
        // Where the user was before the menus took the keys: the bar itself
        // knows it only when it took them from the keyboard.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now != bar_ && !qobject_cast<QMenu*>(now) && now->window() == bar_->window())
                before_ = now;
        });
        for (QAction* a : bar->actions())
            Watch(a);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The main window rebuilds its bar with the active child's menus.
        if (watched == bar_ && e->type() == QEvent::ActionAdded)
            Watch(static_cast<QActionEvent*>(e)->action());
        else if (e->type() == QEvent::KeyPress
                 && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && watched != bar_)
            // The menu handles the key first and hands the bar its title.
            QTimer::singleShot(0, this, &EscapeWatcher::LeaveMenuMode);
        return false;
    }

private:
    void Watch(QAction* a)
    {
        if (QMenu* menu = a->menu()) {
            menu->removeEventFilter(this); // a menu added again is watched once
            menu->installEventFilter(this);
        }
    }

    void LeaveMenuMode()
    {
        // Another title's menu open (keys moved along the bar) or the keys
        // already elsewhere: the bar shows what it does. The window's own
        // focus child is asked, as the window may not be active yet again.
        for (QAction* a : bar_->actions())
            if (a->menu() && a->menu()->isVisible())
                return;
        if (bar_->window()->focusWidget() != bar_)
            return;
        if (bar_->activeAction()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(bar_, &escape);
        }
        if (bar_->window()->focusWidget() != bar_)
            return;
        if (before_ && before_->isVisible() && before_->isEnabled())
            before_->setFocus(Qt::MenuBarFocusReason);
        else
            bar_->clearFocus();
    }

    QMenuBar* bar_;
    QPointer<QWidget> before_;
};
} // namespace

void LeaveMenuBarOnEscape(QMenuBar* bar)
{
    new EscapeWatcher(bar);
}
