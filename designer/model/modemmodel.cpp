/*
 * Keeps the drawn network as a singly linked list of modems, with one set of parent pointers laid
 * over it for normal routes and another for mobile ones. Connecting, copying or deleting a modem
 * alters the list or these pointers and raises Modified and RoutesStale; no route is recomputed
 * and no signal emitted here. Each modem also carries a parameter list walked by one cursor that
 * reading and writing share, and a route table put in order only when its lines are read. Clearing
 * the table first stores its lines, and a refilled table is compared with them.
 */
#include "designer/model/modemmodel.h"

#include <algorithm>

void Modem::MoveTo(int x, int y)
{
    // The image starts 19 pixels below Y, so 6 pixels into it makes 25; 15 is half the image
    // width. MoveTo(100, 200) gives X 85 and Y 175.
    SetY(y - 25);
    SetX(x - 15);
}

QByteArray Modem::DefinitionFileName() const
{
    const qsizetype dot = TypeFile.lastIndexOf('.');
    const qsizetype slash = qMax(TypeFile.lastIndexOf('/'), TypeFile.lastIndexOf('\\'));
    // A dot in front of the last separator belongs to a folder name, not to an extension: "a.b/c"
    // becomes "a.b/c.kmf".
    if (dot < 0 || dot < slash)
        return TypeFile + ".kmf";
    return TypeFile.left(dot) + ".kmf";
}

QByteArray Modem::AddressText() const
{
    return QByteArray::number(ModemAddress) + ' ';
}

void Modem::PrependRoute(const QByteArray& text)
{
    if (text.isEmpty())
        RouteText = AddressText();
    else
        RouteText = text + RouteText;
}

void Modem::ClearParameters(bool deleteAll)
{
    if (deleteAll) {
        Nodes.clear();
        Cursor = -1;
        RestartParameters = false;
    } else {
        RestartParameters = true;
    }
}

// The cursor moves before the write and so stays on the node just written, whereas GetParameter
// leaves it on the node to read next. Both use the same cursor, so a reading pass must not be
// mixed with a writing pass.
void Modem::SetParameter(char kind, char cls, const QByteArray& value, uint8_t flags, bool setFlags)
{
    if (Nodes.empty()) {
        Nodes.emplace_back();
        Cursor = 0;
        RestartParameters = false;
    } else if (RestartParameters) {
        Cursor = 0;
        RestartParameters = false;
    } else {
        // A cursor that walked off the end stands after the last node.
        if (Cursor < 0 || Cursor + 1 >= int(Nodes.size())) {
            Nodes.emplace_back();
            Cursor = int(Nodes.size()) - 1;
        } else {
            ++Cursor;
        }
    }
    ParameterNode& node = Nodes[size_t(Cursor)];
    // The cursor has already moved, so a dropped value still uses up its node and the values after
    // it stay lined up with theirs.
    if (setFlags)
        node.Flag = flags;
    else if (node.Flag == 0)
        return;
    node.Kind = kind;
    node.Class = cls;
    node.Value = value;
}

bool Modem::GetParameter(char& kind, char& cls, QByteArray& value, uint8_t& flag, bool restart)
{
    if (restart)
        Cursor = Nodes.empty() ? -1 : 0;
    if (Cursor < 0 || Cursor >= int(Nodes.size())) {
        Cursor = -1;
        kind = ' ';
        cls = '0';
        value = "ERROR";
        return false;
    }
    const ParameterNode& node = Nodes[size_t(Cursor)];
    kind = node.Kind;
    cls = node.Class;
    value = node.Value;
    flag = node.Flag;
    ++Cursor;
    // With two nodes the third call reports the end, and so do further ones until restart. A
    // SetParameter in this state appends.
    if (Cursor >= int(Nodes.size()))
        Cursor = -1;
    return true;
}

void Modem::CopyParametersFrom(const Modem& source)
{
    Nodes = source.Nodes;
    Cursor = -1;
    RestartParameters = false;
}

ModemNetwork::~ModemNetwork()
{
    // A derived class is already destroyed at this point, so an override of ClearModems cannot run
    // from here; the qualified name makes that plain.
    ModemNetwork::ClearModems();
}

void ModemNetwork::Append(Modem* modem)
{
    // The modem must not be null or already in the list: clearing its Next would cut off the
    // modems behind it.
    modem->Next = nullptr;
    if (!Modems) {
        Modems = modem;
        return;
    }
    Modem* tail = Modems;
    while (tail->Next)
        tail = tail->Next;
    tail->Next = modem;
}

QList<Modem*> ModemNetwork::ModemList() const
{
    QList<Modem*> out;
    for (Modem* m = Modems; m; m = m->Next)
        out.append(m);
    return out;
}

int ModemNetwork::Count() const
{
    int n = 0;
    for (Modem* m = Modems; m; m = m->Next)
        ++n;
    return n;
}

bool ModemNetwork::Contains(const Modem* modem) const
{
    for (Modem* m = Modems; m; m = m->Next)
        if (m == modem)
            return true;
    return false;
}

uint16_t ModemNetwork::NextAddress()
{
    ++ModemCounter;
    return uint16_t(ModemCounter & 0xFFFF);
}

void ModemNetwork::DeleteModem(Modem* modem)
{
    // Contains compares pointers without following modem, and its success guarantees that the
    // search for prev below ends.
    if (!modem || !Contains(modem))
        return;
    if (Modems == modem) {
        Modems = modem->Next;
    } else {
        Modem* prev = Modems;
        while (prev->Next != modem)
            prev = prev->Next;
        prev->Next = modem->Next;
    }
    // References go before the modem does; a parent pointer left behind would lead later walks
    // into freed memory.
    for (Modem* m = Modems; m; m = m->Next) {
        if (m->RouteParent == modem)
            m->RouteParent = nullptr;
        if (m->MobileParent == modem)
            m->MobileParent = nullptr;
    }
    if (Master == modem)
        Master = nullptr;
    if (ActiveModem == modem)
        ActiveModem = nullptr;
    CurrentModem = nullptr;
    delete modem;
    Modified = true;
    RoutesStale = true;
}

void ModemNetwork::ClearModems()
{
    Modem* m = Modems;
    while (m) {
        Modem* next = m->Next;
        delete m;
        m = next;
    }
    Modems = nullptr;
    Master = nullptr;
    ActiveModem = nullptr;
    CurrentModem = nullptr;
}

Modem* ModemNetwork::CopyModem(const Modem& source)
{
    auto* copy = new Modem;
    copy->TypeFile = source.TypeFile;
    copy->TypeName = source.TypeName;
    copy->IsMobile = source.IsMobile;
    copy->Settings = source.Settings;
    copy->Version = source.Version;
    copy->CopyParametersFrom(source);
    Append(copy);
    Modified = true;
    RoutesStale = true;
    copy->ModemAddress = NextAddress();
    return copy;
}

bool ModemNetwork::WouldMakeCycle(const Modem* source, const Modem* target, bool mobile) const
{
    // Bounded by the list length, so a cycle read from a file cannot hang us.
    int steps = Count() + 1;
    // With A the parent of B and B the parent of C, making C the parent of A walks C, B, A and
    // finds the target.
    for (const Modem* p = source; p && steps > 0; --steps) {
        if (p == target)
            return true;
        p = mobile ? p->MobileParent : p->RouteParent;
    }
    return false;
}

ConnectResult ModemNetwork::Connect(Modem* source, Modem* target, bool mobile, bool replace)
{
    if (source == target)
        return ConnectResult::SameModem;
    if (target == Master)
        return ConnectResult::ToMaster;
    if (WouldMakeCycle(source, target, mobile))
        return ConnectResult::WouldCycle;
    Modem*& parent = mobile ? target->MobileParent : target->RouteParent;
    // Tested last, so NeedsReplace means that only the present parent stands in the way and the
    // same call with replace true will connect.
    if (parent && !replace)
        return ConnectResult::NeedsReplace;
    parent = source;
    Modified = true;
    RoutesStale = true;
    return ConnectResult::Connected;
}

void ModemNetwork::DeleteConnection(Modem* modem, bool mobile)
{
    if (!modem)
        return;
    if (mobile)
        modem->MobileParent = nullptr;
    else
        modem->RouteParent = nullptr;
    Modified = true;
    RoutesStale = true;
}

Modem* ModemNetwork::MakeMaster(Modem* modem)
{
    Modem* previous = (Master == modem) ? nullptr : Master;
    modem->NoAddress = false;
    // The master is where the normal routes end, so it has no route parent; Connect refuses to
    // give it one later.
    modem->RouteParent = nullptr;
    Master = modem;
    Modified = true;
    RoutesStale = true;
    return previous;
}

bool ModemNetwork::PropertyVisible(int mask, bool factoryMode) const
{
    if (factoryMode)
        return true;
    // Mask 1 shows in project mode only, 2 in single-modem mode only, 3 in both, and 0 in factory
    // mode alone.
    return SingleMode ? (mask & 2) != 0 : (mask & 1) != 0;
}

// ------------------------------------------------------------- route tables

namespace
{
void AppendHex(QByteArray& out, uint32_t value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    // 0x12345 with 4 digits widens to 5 and prints "12345". The test against 8 comes first because
    // shifting a 32-bit value by 32 is undefined.
    while (digits < 8 && (value >> (digits * 4)) != 0)
        ++digits;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.append(hex[(value >> shift) & 0xF]);
}

bool FixedWidth(const RouteEntry& e)
{
    return e.Second <= 0xFFFF && (e.Address || e.First <= 0xFFFF);
}

bool TextLess(const RouteEntry& a, const RouteEntry& b)
{
    // Fixed-width upper-case hexadecimal sorts as its numbers do; entries of
    // other widths need their texts compared.
    if (a.Address == b.Address && FixedWidth(a) && FixedWidth(b))
        return a.First != b.First ? a.First < b.First : a.Second < b.Second;
    // Here text order and number order part: "10000" sorts before "FFFF" although its number is
    // larger.
    return a.Text() < b.Text();
}
} // namespace

QByteArray RouteEntry::Text() const
{
    QByteArray out;
    out.reserve(17);
    AppendHex(out, First, Address ? 8 : 4);
    out.append(" <-> ");
    AppendHex(out, Second, 4);
    return out;
}

void Modem::MakeTable(bool sorted)
{
    if (HasTable)
        return;
    HasTable = true;
    RouteListSorted = sorted;
    RouteListShown = sorted;
    Lines.clear();
    Unsorted = false;
}

void Modem::AddRouteLine(uint32_t address, uint32_t identifier)
{
    MakeTable(false);
    Lines.push_back({address, identifier, true});
    // An address entry added to a table that a hop entry made is sorted in with the rest.
    Unsorted = RouteListSorted;
}

void Modem::AddSortedRouteLine(uint32_t first, uint32_t second)
{
    MakeTable(true);
    Lines.push_back({first, second, false});
    Unsorted = RouteListSorted;
}

const std::vector<RouteEntry>& Modem::RouteLines() const
{
    // Reading may reorder Lines although the method is const. The reference returned shows later
    // changes to the table, and iterators into it do not outlast an added line.
    if (Unsorted) {
        std::stable_sort(Lines.begin(), Lines.end(), TextLess);
        Unsorted = false;
    }
    return Lines;
}

QByteArray Modem::NextRouteLine(bool restart)
{
    if (restart)
        RouteLineIndex = 0;
    const std::vector<RouteEntry>& lines = RouteLines();
    if (RouteLineIndex < 0 || size_t(RouteLineIndex) >= lines.size())
        return QByteArray();
    return lines[size_t(RouteLineIndex++)].Text();
}

QByteArray Modem::RouteListText() const
{
    QByteArray out;
    for (const RouteEntry& e : RouteLines())
        out += e.Text() + "\r\n";
    return out;
}

void Modem::ToggleRouteList()
{
    if (HasTable)
        RouteListShown = !RouteListShown;
}

void Modem::ClearRouteList()
{
    HasRouteSnapshot = HasTable;
    RouteSnapshot.clear();
    if (!HasTable)
        return;
    // Taken through RouteLines, so a sorted table is stored in its final order and can be compared
    // line by line with a refilled one.
    RouteSnapshot = RouteLines();
    Lines.clear();
    Unsorted = false;
    RouteLineIndex = 0;
    // Without its table the modem is open again: the next entry decides anew whether the table is
    // sorted and shown.
    if (!RouteListShown)
        HasTable = false;
}

bool Modem::RouteListChanged() const
{
    if (!HasRouteSnapshot)
        return HasTable && !Lines.empty();
    return RouteSnapshot != RouteLines();
}
