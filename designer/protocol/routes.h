#pragma once
// Route computation: turns the drawn route tree (parent pointers towards the
// master) into what the modems store. Source routing gives every modem a
// route text; virtual routing gives every path to the master its own run of
// identifiers and the modems on it their route table lines (kept in Modem).
// Plain code over the model; messages go through the one message function.
// Main thread only.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class Modem;
class ModemNetwork;

// A modem's way towards the master: the parents met (route parents, or
// mobile parents for a mobile), nearest first, the master left out.
struct RoutePathWalk {
    std::vector<Modem*> Parents;
    bool ReachedMaster = false; // ended at the master, not at a missing parent
    bool Loops = false;         // the parents lead round in a circle
};

class CRoutes
{
public:
    explicit CRoutes(ModemNetwork& network) : network_(network) {}

    // Called after a modem with an invalid address was made the active one.
    std::function<void()> Redraw;

    // Brings the routes up to date in the project's routing type (the
    // network's project record) and sets RoutesComputed.
    void Reitit1Click(); // menu "&Routes"
    // Both do nothing while RoutesStale is clear. Without a master:
    // "Network must have MASTER-modem", RouteError set, routes stay stale.
    // An invalid terminal address stops with "Invalid address in modem shown
    // as active modem" and makes that modem active. RoutesStale afterwards
    // equals RouteError.
    void MakeSourceRoutes();
    void MakeVirtualRoutes();
    // Show route on modem: computes the routes, then toggles its table
    // (virtual routing) or shows its route text (source routing).
    void ShowRoute(Modem* modem);

    // The walk from modem's parent towards the master. A circle of parents
    // (which connecting refuses, but a file may hold) ends the walk.
    RoutePathWalk WalkToMaster(const Modem* modem, bool mobileParents) const;

    // The terminal address as a number in the project's format; false (and 0)
    // when the text is no number.
    bool TerminalAddressValue(const QByteArray& text, uint32_t& value) const;

private:
    bool NeedsMaster();
    bool CheckAddress(Modem* modem, uint32_t& value);
    void SourceRouteOf(Modem* modem);
    // The modem addresses of modem's way from the master's side to modem
    // itself, each with a blank; null when its parents go round in a circle.
    const QByteArray* PathText(const Modem* modem, bool mobileParents);
    void VirtualRoutesOf(Modem* modem, uint32_t& previous, uint32_t& next);

    ModemNetwork& network_;
    size_t listSize_ = 0;                          // the list's length while a computation runs
    QHash<const Modem*, QByteArray> pathTexts_[2]; // by route and by mobile parents
};
