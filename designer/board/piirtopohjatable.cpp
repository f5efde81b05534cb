// The board's property table command; the table itself is Tarvotaulu's.
#include "designer/dialogs/arvotaulu.h"
#include "designer/board/piirtopohja.h"

#include <QMdiSubWindow>

void Tpiirtopohja::Arvotaulu1Click()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showNormal();
    if (!arvotaulu)
        new Tarvotaulu(this, &Types, this);
    QWidget* shown = arvotaulu->parentWidget() ? arvotaulu->parentWidget() : arvotaulu.data();
    shown->show();
    shown->raise();
    arvotaulu->show();
}

void Tpiirtopohja::Maximize()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->showMaximized();
}

void Tpiirtopohja::CloseTable()
{
    if (arvotaulu)
        arvotaulu->Closeprotable1Click();
}
