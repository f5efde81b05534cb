#pragma once
// Networks for tests that need no board: modems appended by type and name.
#include "designer/model/modemmodel.h"

// A modem of type named name at the tail of network, with its next address.
inline Modem* AddModem(ModemNetwork& network, const QByteArray& type, const QByteArray& name)
{
    auto* m = new Modem;
    m->TypeFile = type;
    m->Name = name;
    network.Append(m);
    m->ModemAddress = network.NextAddress();
    return m;
}
