#pragma once
// The drawn network without any window: the modems with their parameter
// lists, addresses and route parents, and the network that owns them. The
// drawing board and its figures are views of these objects; routes, the
// configuration protocol and the files work on them directly.
//
// Texts are 8-bit Windows-1252 bytes, as they travel in files and frames.
// Positions are board coordinates with the board scrolled to its origin: the
// position of a modem is the top-left corner of its name label, its image
// stands 19 pixels lower.
#include "designer/model/projectrecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <vector>

// One line of a virtual route table: an address entry (32-bit terminal
// address <-> identifier) or a hop entry (identifier <-> identifier).
struct RouteEntry {
    uint32_t First = 0;
    uint32_t Second = 0;
    bool Address = false;
    // "00000064 <-> 0001" or "0003 <-> 0002", upper-case hexadecimal; an
    // identifier above FFFF gets the digits it needs, so that the senders
    // see it and refuse the line.
    QByteArray Text() const;
    bool operator==(const RouteEntry& o) const
    {
        return First == o.First && Second == o.Second && Address == o.Address;
    }
};

// One modem parameter, in the order of the modem type's definition file.
struct ParameterNode {
    char Kind = 0;    // 'B', 'W', 'M', 'R' or 'S'
    char Class = 0;   // '0'..'9'; '9' is a factory parameter
    uint8_t Flag = 0; // 1: a value received from the modem may replace Value
    QByteArray Value;
};

class Modem
{
public:
    static constexpr int ImageWidth = 30;
    static constexpr int ImageHeight = 50;
    static constexpr int ImageOffset = 19; // image top below the label top

    Modem() = default;
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    // Position of the name label; the image is at (X, Y + 19).
    int GetX() const { return X; }
    int GetY() const { return Y; }
    void SetX(int x) { X = x; }
    void SetY(int y) { Y = y; }
    // Puts the figure so that (x, y) lies 15 pixels right of its left edge and
    // 6 pixels below the top of its image.
    void MoveTo(int x, int y);

    // TypeFile with its extension replaced by ".kmf" (appended when it has none).
    QByteArray DefinitionFileName() const;
    // ModemAddress in decimal followed by one blank.
    QByteArray AddressText() const;
    // Empty text: RouteText starts afresh as AddressText; otherwise text is put
    // in front of RouteText.
    void PrependRoute(const QByteArray& text);

    // deleteAll frees every node; false keeps them and makes the next
    // SetParameter start again at the first node.
    void ClearParameters(bool deleteAll);
    // Writes one parameter into the next node, appending one when the list
    // ends. setFlags false leaves a node whose flag is 0 as it is (the value is
    // dropped) but still moves on.
    void SetParameter(char kind, char cls, const QByteArray& value, uint8_t flags, bool setFlags);
    // The next node's fields and true; at the end kind ' ', class '0', value
    // "ERROR" and false, flag left untouched. restart begins at the first node.
    bool GetParameter(char& kind, char& cls, QByteArray& value, uint8_t& flag, bool restart);
    const std::vector<ParameterNode>& Parameters() const { return Nodes; }
    // The copy's nodes become those of source, kinds, classes, flags and values.
    void CopyParametersFrom(const Modem& source);

    // The virtual route table. Its first entry makes it: a table made by an
    // address entry is hidden and keeps the order of adding, one made by a
    // hop entry is shown and keeps its lines sorted by their text.
    void AddRouteLine(uint32_t address, uint32_t identifier);
    void AddSortedRouteLine(uint32_t first, uint32_t second);
    // The lines one by one, from the first when restart is true; an empty
    // text after the last.
    QByteArray NextRouteLine(bool restart);
    bool HasRouteList() const { return HasTable; }
    bool RouteListVisible() const { return HasTable && RouteListShown; }
    // Shows a hidden table or hides a shown one; nothing without a table.
    void ToggleRouteList();
    // Keeps the present lines as the snapshot (none without a table); then
    // a shown table is emptied and stays, a hidden one goes.
    void ClearRouteList();
    // The table differs from its snapshot. A modem that had no table and
    // still has none has not changed.
    bool RouteListChanged() const;
    // The entries in the table's order, and its text: every line with CR LF.
    const std::vector<RouteEntry>& RouteLines() const;
    QByteArray RouteListText() const;
    // Marks a changed table until its routes are saved in the modem.
    void SetHighlight(bool flag) { Highlight = flag; }

    QByteArray Name = "Noname"; // caption of the name label
    bool RestartParameters = false;
    QByteArray RouteText;
    QByteArray TypeFile; // the type's base name, as the type menus show it
    int RouteLineIndex = 0;
    std::vector<RouteEntry> RouteSnapshot;
    bool HasRouteSnapshot = false;
    bool Highlight = false;
    bool RouteListShown = false;
    bool RouteListSorted = false;
    bool Dragging = false;
    bool IsMobile = false;
    uint32_t FileNumber = 0;
    uint32_t RouteParentNumber = 0;
    uint32_t MobileParentNumber = 0;
    Modem* Next = nullptr;
    Modem* RouteParent = nullptr;
    Modem* MobileParent = nullptr;
    QByteArray TerminalAddress; // "No address" marks a repeater in files
    uint16_t ModemAddress = 0;
    QByteArray Settings; // "9600,8,N,1" once the type is read
    int32_t Version = 0;
    QByteArray TypeName; // "ERROR" when the type file lacks it
    uint32_t TableMark = 0;
    bool NoAddress = false;
    bool IsNew = false;

private:
    int X = 0;
    int Y = 0;
    std::vector<ParameterNode> Nodes;
    int Cursor = -1; // index of the cursor node, -1 when there is none
    void MakeTable(bool sorted);
    bool HasTable = false;
    // A sorted table is sorted when it is read, not at every line: a long
    // chain gives the modems near the master thousands of hop entries.
    mutable std::vector<RouteEntry> Lines;
    mutable bool Unsorted = false;
};

// What a connection attempt did (ModemNetwork::Connect).
enum class ConnectResult {
    Connected,
    SameModem,    // released on the source itself
    ToMaster,     // "Route can't direct to master !!"
    WouldCycle,   // the target lies on the source's own way to the master
    NeedsReplace, // the target has a parent of that kind; ask before replacing
};

// What changed in a network, for the windows that show it (the board with
// its figures, the property table, the project properties), as Qt's model
// classes tell their views. The code that made the change tells it here.
class NetworkEvents : public QObject
{
    Q_OBJECT

signals:
    // The properties dialog wrote modem's name, addresses and parameters.
    void ModemEdited(Modem* modem);
    // The network took the modems (and, in project mode, the project) of a
    // file.
    void FileRead();
    // Anything else that changes what a list of the modems shows: modems
    // came or went (new, copied, deleted, the board emptied), a modem took
    // values from the modem or a modem data file, or the security level
    // changed which parameters are shown.
    void NetworkChanged();
};

// The modem list and the references into it. Owns its modems.
class ModemNetwork
{
public:
    ModemNetwork() = default;
    ModemNetwork(const ModemNetwork&) = delete;
    ModemNetwork& operator=(const ModemNetwork&) = delete;
    virtual ~ModemNetwork();

    // Appends modem (taking ownership) at the tail of the list.
    void Append(Modem* modem);
    // The modems in list order.
    QList<Modem*> ModemList() const;
    int Count() const;
    bool Contains(const Modem* modem) const;
    // Increments ModemCounter and gives its low 16 bits as the next address.
    uint16_t NextAddress();

    // Unlinks and frees modem: parents that named it are cleared, and so are
    // Master, ActiveModem and CurrentModem; sets Modified and RoutesStale.
    void DeleteModem(Modem* modem);
    // Frees all modems; clears the list, Master, ActiveModem and CurrentModem.
    virtual void ClearModems();
    // A new modem that takes over source's type and parameters but not its
    // name, addresses, routes or position; appended, with the next address.
    Modem* CopyModem(const Modem& source);

    // Makes source the target's route parent (mobile: its mobile parent).
    // replace false refuses a target that already has such a parent with
    // NeedsReplace and changes nothing; every refusal changes nothing.
    ConnectResult Connect(Modem* source, Modem* target, bool mobile, bool replace);
    // True when walking the links of that kind from source reaches target.
    bool WouldMakeCycle(const Modem* source, const Modem* target, bool mobile) const;
    // Clears the modem's mobile parent (mobile) or route parent.
    void DeleteConnection(Modem* modem, bool mobile);
    // Makes modem the master: NoAddress and its route parent cleared. Gives
    // the previous master (null when none or the same modem).
    Modem* MakeMaster(Modem* modem);

    // The parameter of visibility mask is shown: always in factory mode, in
    // project mode with bit 0 set, in single-modem mode with bit 1 set.
    bool PropertyVisible(int mask, bool factoryMode) const;

    Modem* Modems = nullptr;
    Modem* Master = nullptr;
    Modem* ActiveModem = nullptr;
    Modem* CurrentModem = nullptr;
    bool Modified = false;
    bool RoutesStale = false;
    bool RoutesComputed = false;
    bool RouteError = false;
    bool SingleMode = false;
    int ModemCounter = 0;
    // The level in force, 0, 5 or 9: the only one that counts. The security
    // level dialog's OK alone writes it; a new board starts at 0.
    int SecurityLevel = 0;
    // The project's shared values (project mode).
    ProjectRecord Project;
    // Mobile routes are shown and edited instead of the normal routes.
    bool MobileRoutes = false;
    // A configuration transfer or network test runs: modems may not be
    // moved or deleted meanwhile. The phase says what the next remote-state
    // answer starts: 0 idle, 2 receive, 3 transmit, 5 route entries being
    // sent, 9 test message, 13 transmit with factory parameters.
    bool TransferActive = false;
    int TransferPhase = 0;

    // Where the network's changes are told; it goes with the network.
    NetworkEvents& Events() { return events_; }

private:
    NetworkEvents events_;
};

// A window's reference to a network that may go before the window: null
// once the network has gone.
class NetworkRef
{
public:
    explicit NetworkRef(ModemNetwork* network)
        : network_(network), alive_(network ? &network->Events() : nullptr)
    {
    }
    ModemNetwork* get() const { return alive_ ? network_ : nullptr; }
    ModemNetwork* operator->() const { return get(); }
    explicit operator bool() const { return !alive_.isNull(); }

private:
    ModemNetwork* network_;
    QPointer<NetworkEvents> alive_;
};
