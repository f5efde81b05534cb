// Route benchmark: networks of 1,000 modems, a chain (every modem the parent
// of the next) and a wide tree (ten modems under the master, ten under each
// of those, the rest under the third row). Prints the time of each route
// computation on the plain model, and on a board the time of the computation
// with its tables put under the figures plus the painting of the whole
// canvas (routes, figures, shown tables). Target: under 50 ms each.
#include "designer/board/kuvacanvas.h"
#include "designer/board/piirtopohja.h"
#include "designer/protocol/routes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

#include <cstdio>
#include <functional>

namespace
{
constexpr int kModems = 1000;

// Parent of modem i (1..kModems-1); modem 0 is the master.
int ChainParent(int i)
{
    return i - 1;
}
int TreeParent(int i)
{
    if (i <= 10)
        return 0;
    if (i <= 110)
        return 1 + (i - 11) / 10;
    return 11 + (i - 111) % 100;
}

// Fills net with the modems; add makes one at a position.
void Build(ModemNetwork& net, const std::function<Modem*(int, int)>& add, int (*parentOf)(int))
{
    std::vector<Modem*> modems;
    for (int i = 0; i < kModems; ++i) {
        Modem* m = add(40 + (i % 40) * 60, 20 + (i / 40) * 90);
        m->ModemAddress = uint16_t(i + 1);
        m->TerminalAddress = QByteArray::number(1000 + i);
        if (i > 0)
            m->RouteParent = modems[size_t(parentOf(i))];
        net.Append(m);
        modems.push_back(m);
    }
    net.MakeMaster(modems[0]);
}

double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void PlainModel(const char* name, int (*parentOf)(int))
{
    for (bool virtualRouting : {false, true}) {
        ModemNetwork net;
        Build(
            net,
            [](int x, int y) {
                auto* m = new Modem;
                m->SetX(x);
                m->SetY(y);
                return m;
            },
            parentOf);
        CRoutes routes(net);
        net.Project.RoutingType = virtualRouting ? 1 : 0;
        double worst = 0;
        size_t lines = 0;
        for (int round = 0; round < 5; ++round) {
            net.RoutesStale = true;
            QElapsedTimer t;
            t.start();
            routes.Reitit1Click();
            worst = std::max(worst, Ms(t));
        }
        for (Modem* m = net.Modems; m; m = m->Next)
            lines += virtualRouting ? m->RouteLines().size() : size_t(m->RouteText.size());
        std::printf("%-5s %-7s computation: worst of 5 %.2f ms (%zu %s)\n", name,
                    virtualRouting ? "virtual" : "source", worst, lines,
                    virtualRouting ? "table lines" : "route text bytes");
    }
}

void Board(const char* name, int (*parentOf)(int))
{
    for (bool virtualRouting : {false, true}) {
        Tpiirtopohja board(false);
        board.resize(1280, 1024);
        board.show();
        QCoreApplication::processEvents();
        Build(
            board, [&](int x, int y) { return board.MakeModem(x, y); }, parentOf);
        board.Project.RoutingType = virtualRouting ? 1 : 0;
        board.DrawNetwork();
        QCoreApplication::processEvents();
        double compute = 0;
        double show = 0;
        double view = 0;
        double routes = 0;
        for (int round = 0; round < 3; ++round) {
            board.RoutesStale = true;
            QElapsedTimer t;
            t.start();
            board.Routes.Reitit1Click();
            compute = std::max(compute, Ms(t));
            t.restart();
            board.DrawNetwork();
            show = std::max(show, Ms(t));
            // What one screen of the board paints: routes, figures, tables.
            QWidget* viewport = board.Scroller()->viewport();
            QImage screen(viewport->size(), QImage::Format_RGB32);
            t.restart();
            viewport->render(&screen);
            view = std::max(view, Ms(t));
            // Every route of the network at once, as printing draws them.
            QImage all(board.Canvas()->size(), QImage::Format_RGB32);
            QPainter painter(&all);
            t.restart();
            board.PaintNetwork(painter);
            routes = std::max(routes, Ms(t));
        }
        std::printf("%-5s %-7s board: compute %.2f ms, tables and figures %.2f ms, "
                    "paint %dx%d screen %.2f ms, all %d routes %.2f ms\n",
                    name, virtualRouting ? "virtual" : "source", compute, show,
                    board.Scroller()->viewport()->width(), board.Scroller()->viewport()->height(),
                    view, kModems - 1, routes);
        board.Modified = false;
    }
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("networks of %d modems; target under 50 ms each\n", kModems);
    PlainModel("chain", ChainParent);
    PlainModel("tree", TreeParent);
    Board("chain", ChainParent);
    Board("tree", TreeParent);
    return 0;
}
