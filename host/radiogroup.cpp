#include "host/radiogroup.h"

#include <QAbstractButton>
#include <QPointer>

namespace
{
void PlaceTabStop(const QList<QPointer<QAbstractButton>>& buttons)
{
    QAbstractButton* stop = nullptr;
    for (QAbstractButton* b : buttons)
        if (b && (b->isChecked() || !stop))
            stop = b;
    for (QAbstractButton* b : buttons)
        if (b)
            // Still taken by a click; the arrow keys reach it because the
            // group is exclusive, whatever its policy.
            b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}
} // namespace

void MakeOneTabStop(const QList<QAbstractButton*>& buttons)
{
    QList<QPointer<QAbstractButton>> members;
    for (QAbstractButton* b : buttons)
        members.append(b);
    for (QAbstractButton* b : buttons)
        QObject::connect(b, &QAbstractButton::toggled, b, [members] { PlaceTabStop(members); });
    PlaceTabStop(members);
}
