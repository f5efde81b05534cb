/*
 * Derives the routes from the parent links that lead from each modem up to the master, and stores
 * them in the modems themselves. The project's routing kind decides the result: source routing
 * gives a modem one text of addresses, virtual routing spreads numbered table lines over the
 * modems along the way. Nothing is computed unless the routes are stale, and an error leaves them
 * stale so that the next call tries again. During a run listSize_ holds the number of modems,
 * which bounds each climb in case the parents form a circle.
 */
#include "designer/protocol/routes.h"

#include "designer/model/modemmodel.h"
#include "platform/message.h"

namespace
{
const char* const kNoMaster = "Network must have MASTER-modem";
const char* const kInvalidAddress = "Invalid address in modem shown as active modem";
} // namespace

bool CRoutes::TerminalAddressValue(const QByteArray& text, uint32_t& value) const
{
    return TerminalAddress32(text, network_.Project, value);
}

// Lists the modems between modem and the master, nearest first and without either end: for C under
// B under A under the master it gives B, A. A chain that ends without the master sets neither
// flag.
RoutePathWalk CRoutes::WalkToMaster(const Modem* modem, bool mobileParents) const
{
    RoutePathWalk walk;
    // Without a circle no walk meets more modems than the list holds.
    const size_t bound = listSize_ ? listSize_ : size_t(network_.Count());
    const Modem* p = modem;
    for (;;) {
        p = mobileParents ? p->MobileParent : p->RouteParent;
        if (!p)
            return walk;
        if (p == network_.Master) {
            walk.ReachedMaster = true;
            return walk;
        }
        // The first test finds a circle through the starting modem. The bound is for one further
        // up, such as C to B to A to B, where C is never met again.
        if (p == modem || walk.Parents.size() >= bound) {
            walk.Loops = true;
            return walk;
        }
        walk.Parents.push_back(const_cast<Modem*>(p));
    }
}

void CRoutes::Reitit1Click()
{
    if (IsVirtualRouting(network_.Project))
        MakeVirtualRoutes();
    else
        MakeSourceRoutes();
    // Set after the computation, because MakeVirtualRoutes reads it to tell the first run from
    // later ones.
    network_.RoutesComputed = true;
}

bool CRoutes::NeedsMaster()
{
    if (network_.Master)
        return false;
    ShowWarning(QString::fromLatin1(kNoMaster));
    network_.RouteError = true;
    return true;
}

bool CRoutes::CheckAddress(Modem* modem, uint32_t& value)
{
    if (TerminalAddressValue(modem->TerminalAddress, value))
        return true;
    // The user's text stays as typed; the message and the frame show where.
    ShowWarning(QString::fromLatin1(kInvalidAddress));
    // The modem at fault becomes the active one, and RouteError then stops the loop over the
    // modems.
    network_.ActiveModem = modem;
    if (Redraw)
        Redraw();
    network_.RouteError = true;
    return false;
}

// For C under B under A under the master the text is that of A, B and C in this order; if B's is
// already known, only C's is added. The result points into the cache, so use it before the next
// call inserts.
const QByteArray* CRoutes::PathText(const Modem* modem, bool mobileParents)
{
    // Each modem's text is its parent's with its own address behind, so the
    // texts are made once per modem, front to back, and shared down the tree.
    QHash<const Modem*, QByteArray>& cache = pathTexts_[mobileParents ? 1 : 0];
    std::vector<const Modem*> up;
    QByteArray text;
    for (const Modem* p = modem;;) {
        const auto it = cache.constFind(p);
        if (it != cache.constEnd()) {
            text = *it;
            break;
        }
        up.push_back(p);
        const Modem* parent = mobileParents ? p->MobileParent : p->RouteParent;
        if (!parent || parent == network_.Master)
            break;
        // Relies on listSize_ being set by the running computation; at zero, any modem below
        // another non-master modem would be taken for a circle.
        if (up.size() > listSize_)
            return nullptr; // a circle of parents: never reaches an end
        p = parent;
    }
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
        text += (*it)->AddressText();
        cache.insert(*it, text);
    }
    return &*cache.constFind(modem);
}

void CRoutes::SourceRouteOf(Modem* modem)
{
    if (modem->NoAddress) {
        modem->RouteText = "toistin";
        return;
    }
    const bool master = modem == network_.Master;
    if (!master && !modem->RouteParent && !modem->MobileParent) {
        modem->RouteText = "tyhja";
        return;
    }
    const QByteArray* path = PathText(modem, modem->IsMobile);
    if (!path) {
        modem->RouteText = "tyhja";
        return;
    }
    // The terminal address goes first, then the path from the master's side down to the modem
    // itself, as in "2000 2 5 9".
    modem->RouteText = (master ? QByteArray("tyhja") : modem->TerminalAddress + ' ') + *path;
    uint32_t value = 0;
    // Checked last, so a modem with an invalid address has its text before the run stops. The
    // value itself is not needed.
    CheckAddress(modem, value);
}

void CRoutes::MakeSourceRoutes()
{
    // Staleness is tested first, so a missing master is reported only when there is something to
    // compute.
    if (!network_.RoutesStale || NeedsMaster())
        return;
    network_.RouteError = false;
    listSize_ = size_t(network_.Count());
    pathTexts_[0].clear();
    pathTexts_[1].clear();
    Modem* m = network_.Modems;
    for (; m && !network_.RouteError; m = m->Next)
        SourceRouteOf(m);
    // The repeaters right behind a modem with an invalid address still get
    // their text before the computation stops.
    for (; m && m->NoAddress; m = m->Next)
        m->RouteText = "toistin";
    listSize_ = 0;
    // The texts are keyed by modem pointer and hold only for the present parents, so they must not
    // outlive the run.
    pathTexts_[0].clear();
    pathTexts_[1].clear();
    network_.RoutesStale = network_.RouteError;
}

// Numbers the links of one route. For B under A under the master, starting at 1 and 1: B gets the
// master's address with 1, A gets 2 with 1, and the master gets B's address with 2. Both counters
// end at 3, so the next route shares no number with this one.
void CRoutes::VirtualRoutesOf(Modem* m, uint32_t& previous, uint32_t& next)
{
    Modem* master = network_.Master;
    // The route text is made afresh: the terminal address alone.
    m->RouteText = m->TerminalAddress + ' ';
    const RoutePathWalk walk = WalkToMaster(m, false);
    if (walk.Loops)
        return;
    uint32_t value = 0;
    if (!master->NoAddress) {
        if (!CheckAddress(master, value))
            return;
        m->AddRouteLine(value, previous);
    }
    for (Modem* p : walk.Parents) {
        ++next;
        p->AddSortedRouteLine(next, previous);
        previous = next;
    }
    ++next;
    if (walk.ReachedMaster && !m->NoAddress) {
        if (!CheckAddress(m, value))
            return;
        master->AddRouteLine(value, previous);
    }
    previous = next;
}

void CRoutes::MakeVirtualRoutes()
{
    if (!network_.RoutesStale || NeedsMaster())
        return;
    network_.RouteError = false;
    listSize_ = size_t(network_.Count());
    // All lists are emptied before the first route is made, since a route also writes lines into
    // the modems it passes.
    for (Modem* m = network_.Modems; m; m = m->Next) {
        m->ClearRouteList();
        m->RouteText.clear();
    }
    uint32_t previous = 1;
    uint32_t next = 1;
    Modem* m = network_.Modems;
    if (m && (m == network_.Master || m->IsMobile))
        m = m->Next;
    for (; m && !network_.RouteError; m = m->Next) {
        if (m == network_.Master)
            continue;
        if (m->RouteParent || m->MobileParent)
            VirtualRoutesOf(m, previous, next);
    }
    // The first computation marks nothing; later ones highlight the modems whose list has changed.
    if (network_.RoutesComputed) {
        for (Modem* n = network_.Modems; n; n = n->Next)
            if (n->RouteListChanged())
                n->SetHighlight(true);
    }
    listSize_ = 0;
    network_.RoutesStale = network_.RouteError;
}

void CRoutes::ShowRoute(Modem* modem)
{
    // Brings the routes up to date before any are shown; without a modem this is all that happens.
    Reitit1Click();
    if (!modem)
        return;
    if (IsVirtualRouting(network_.Project)) {
        modem->ToggleRouteList();
        return;
    }
    if (modem == network_.Master)
        ShowMessage(QStringLiteral("Master. No route"));
    else if (modem->RouteText == "toistin")
        ShowMessage(QStringLiteral("Repeater. No route"));
    else
        ShowMessage(QStringLiteral("Route ") + QString::fromLatin1(modem->RouteText));
}
