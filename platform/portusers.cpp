/*
 * Keeps a mutex-guarded map from ticket to device number and user name; Add hands out the ticket
 * that Remove later needs, and Find scans the map under the same lock.
 */
#include "platform/portusers.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <utility>

namespace
{

struct Registry {
    QMutex lock;
    quint64 lastTicket = 0;
    // By ticket, so the first record of a device is the one found.
    std::map<quint64, std::pair<quint64, QString>> users;
};

Registry& Users()
{
    static Registry registry;
    return registry;
}

} // namespace

namespace PortUsers
{

quint64 Add(quint64 device, const QString& user)
{
    Registry& r = Users();
    QMutexLocker g(&r.lock);
    // Counting up before use makes the first ticket 1, so the 0 of an empty PortUserRecord matches
    // no entry.
    const quint64 ticket = ++r.lastTicket;
    r.users.emplace(ticket, std::make_pair(device, user));
    return ticket;
}

void Remove(quint64 ticket)
{
    Registry& r = Users();
    QMutexLocker g(&r.lock);
    r.users.erase(ticket);
}

QString Find(quint64 device)
{
    Registry& r = Users();
    QMutexLocker g(&r.lock);
    for (const auto& entry : r.users) {
        if (entry.second.first == device)
            return entry.second.second;
    }
    return QString();
}

} // namespace PortUsers
