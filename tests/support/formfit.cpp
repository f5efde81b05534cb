/*
 * Finds controls that were given less room than they ask for. UnfitControls walks all descendants
 * of root and IsControl picks those to measure. Sizes are read as they stand, so the layout must
 * be applied before the call.
 */
#include "support/formfit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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
