// The board's route commands: they pass through to the route computation
// and then let the figures show what it left in the model.
#include "designer/kuvio.h"
#include "designer/piirtopohja.h"
#include "ui_kuva.h"

bool Tpiirtopohja::VirtualRoutingMode() const
{
    return Routes.VirtualRouting;
}

void Tpiirtopohja::SyncRouteViews()
{
    for (Modem* m = Modems; m; m = m->Next)
        if (TKuvio* figure = FigureOf(m))
            figure->SyncRouteList();
}

void Tpiirtopohja::Reitit1Click()
{
    Routes.Redraw = [this] { DrawNetwork(); };
    Routes.Reitit1Click();
    DrawNetwork();
}

void Tpiirtopohja::Nytreitti1Click()
{
    Modem* modem = CurrentModem;
    Routes.Redraw = [this] { DrawNetwork(); };
    Routes.ShowRoute(modem);
    DrawNetwork();
    CurrentModem = nullptr;
}

void Tpiirtopohja::NytReitti2Click()
{
    CurrentModem = ActiveModem;
    Nytreitti1Click();
}
