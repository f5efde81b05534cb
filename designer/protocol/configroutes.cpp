// The route senders of the configuration transfer: the source route entries
// for the master and the virtual route table of one modem, one entry per
// request, each confirmed before the next.
#include "designer/protocol/configtransfer.h"

#include "designer/model/modemmodel.h"
#include "platform/message.h"

#include <cctype>

using namespace ConfigFrame;

namespace
{
// Exactly `digits` hexadecimal digits.
bool Hex(const QByteArray& text, int digits, uint32_t& value)
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (!std::isxdigit(uint8_t(c)))
            return false;
    value = text.toUInt(nullptr, 16);
    return true;
}
} // namespace

bool ConfigTransfer::EncodeSourceRoute(const QByteArray& text, QByteArray& items) const
{
    // The terminal address at its front was checked by the route computation
    // with the same blanks and the same conversion, so what passed there
    // goes out here.
    const QList<QByteArray> words = BlankSeparatedWords(text);
    uint32_t terminal = 0;
    if (words.isEmpty() || !TerminalAddress32(words.first(), model_.Project, terminal))
        return false;
    QList<uint16_t> modems;
    for (int i = 1; i < words.size(); ++i) {
        bool ok = false;
        const uint value = words[i].toUInt(&ok, 10);
        if (!ok || value > 0xFFFF)
            return false;
        modems.append(uint16_t(value));
    }
    items = ItemN('0', terminal, modems);
    return !items.isEmpty(); // empty: more hops than the length byte can hold
}

bool ConfigTransfer::EncodeVirtualRoute(const QByteArray& line, QByteArray& items)
{
    const QByteArray t = line.trimmed();
    const int arrow = t.indexOf("<->") + 1; // 1 for the first character
    if (arrow <= 0)
        return false;
    uint32_t first = 0, second = 0;
    // The whole line must have its form: an identifier of five digits
    // (beyond 0xFFFF) would otherwise be read as its first four.
    if (arrow >= 8) {
        if (t.size() != 17 || t.mid(8, 5) != " <-> " || !Hex(t.left(8), 8, first)
            || !Hex(t.mid(13, 4), 4, second))
            return false;
        items = ItemA('0', first) + ItemJ('0', uint16_t(second));
    } else {
        if (t.size() != 13 || t.mid(4, 5) != " <-> " || !Hex(t.left(4), 4, first)
            || !Hex(t.mid(9, 4), 4, second))
            return false;
        items = ItemJ('0', uint16_t(first)) + ItemJ('0', uint16_t(second));
    }
    return true;
}

void ConfigTransfer::RouteTransmitError(bool isVirtual)
{
    Status(isVirtual ? QStringLiteral("Send virtual route error")
                     : QStringLiteral("Send source route error"), 1);
    ShowError(isVirtual ? QStringLiteral("Virtual route transmit error")
                        : QStringLiteral("Source route transmit error"));
    EndWithNormalState();
}

void ConfigTransfer::SendSourceRoutes(bool first)
{
    if (first) {
        RouteIndex = 0;
        RouteQueue.clear();
        const bool mobiles = model_.MobileRoutes;
        for (const Modem* m : model_.ModemList()) {
            if (m == model_.Master || (m->IsMobile && !mobiles))
                continue;
            if (m->RouteText == "tyhja" || m->RouteText == "toistin")
                continue;
            RouteQueue.append(m->RouteText);
        }
    }
    if (RouteIndex < RouteQueue.size()) {
        QByteArray items;
        if (!EncodeSourceRoute(RouteQueue[RouteIndex], items))
            return RouteTransmitError(false);
        model_.TransferPhase = 5;
        Queue(Build(first ? FirstSourceRoute : NextSourceRoute, items));
        Status(QStringLiteral("Send source routeinfo to modem ") + QString::number(RouteIndex));
        ++RouteIndex;
        return;
    }
    const bool none = RouteQueue.isEmpty();
    model_.TransferPhase = 0;
    RouteQueue.clear();
    Queue(SaveRoutesRequest());
    Status(none ? QStringLiteral("No source route to send")
                : QStringLiteral("Send source route saving command"));
}

void ConfigTransfer::SendVirtualRoutes(bool first)
{
    if (first) {
        RouteIndex = 0;
        RouteQueue.clear();
        if (!modem_->IsMobile || model_.MobileRoutes)
            for (const RouteEntry& entry : modem_->RouteLines())
                RouteQueue.append(entry.Text());
    }
    if (RouteIndex < RouteQueue.size()) {
        QByteArray items;
        if (!EncodeVirtualRoute(RouteQueue[RouteIndex], items))
            return RouteTransmitError(true);
        model_.TransferPhase = 5;
        Queue(Build(first ? FirstVirtualRoute : NextVirtualRoute, items));
        Status(QStringLiteral("Send virtual routeinfo to modem ") + QString::number(RouteIndex));
        ++RouteIndex;
        return;
    }
    model_.TransferPhase = 0;
    RouteQueue.clear();
    Queue(SaveRoutesRequest());
    Status(QStringLiteral("Send virtual route saving command"));
}
