#include "support/formfit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>

namespace
{
bool IsControl(const QWidget* w)
{
    // The editors inside spin boxes and drop-down lists belong to those.
    const QWidget* p = w->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
        return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w);
}
} // namespace

QStringList UnfitControls(const QWidget* root)
{
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        // Visibility is judged relative to root, so root itself need not be on screen.
        if (!IsControl(w) || !w->isVisibleTo(root))
            continue;
        const QSize hint = w->sizeHint();
        // One short dimension is enough: 80x20 against a hint of 90x20 is listed.
        if (w->width() < hint.width() || w->height() < hint.height())
            out << QStringLiteral("%1 %2 %3x%4 < %5x%6")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(hint.width())
                       .arg(hint.height());
    }
    return out;
}

namespace
{
bool IsInput(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
        return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Whether the whole of w shows within room: every widget between them,
// room included, holds the part of w that its own parent let through.
bool ShownWhole(const QWidget* w, const QWidget* room)
{
    QRect r(QPoint(0, 0), w->size());
    for (const QWidget* at = w; at != room; at = at->parentWidget()) {
        if (!at->parentWidget())
            return false;
        r.translate(at->pos());
        if (!at->parentWidget()->rect().contains(r))
            return false;
    }
    return true;
}
} // namespace

QStringList UnreachableControls(QWidget* window, QWidget* room)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsInput(w) || !w->isVisibleTo(window) || w->isWindow())
            continue;
        // Innermost scroll area first, as a user scrolls to it.
        for (QWidget* p = w->parentWidget(); p && p != room; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget()) {
                // The whole control, not only a text field's cursor as
                // ensureWidgetVisible() would.
                const QRect r(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
                area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1,
                                    r.height() / 2 + 1);
            }
        if (!ShownWhole(w, room))
            out << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(w->mapTo(room, QPoint(0, 0)).x())
                       .arg(w->mapTo(room, QPoint(0, 0)).y())
                       .arg(w->width())
                       .arg(w->height());
    }
    return out;
}
