#pragma once
// Which part of this program holds which serial device open, in the
// program's own words ("terminal COM1", "flash COM3"), so that a port refused
// because this same program has it names the window or job that has it
// instead of "another program". The serial device fills it at each open and
// empties it at each close; any thread may call these.
#include <QString>

namespace PortUsers
{

// Records that `user` holds the character device `device` (its device
// number, st_rdev) open. Returns a ticket for Remove(), never 0.
quint64 Add(quint64 device, const QString& user);
// Drops the record of ticket; 0 and unknown tickets are ignored.
void Remove(quint64 ticket);
// The user of device recorded first, or empty when no part holds it.
QString Find(quint64 device);

} // namespace PortUsers

// One record of the registry, dropped when the object goes or is cleared.
class PortUserRecord
{
public:
    PortUserRecord() = default;
    ~PortUserRecord() { Clear(); }
    PortUserRecord(const PortUserRecord&) = delete;
    PortUserRecord& operator=(const PortUserRecord&) = delete;

    // Replaces any earlier record by one of user holding device.
    void Set(quint64 device, const QString& user)
    {
        Clear();
        ticket_ = PortUsers::Add(device, user);
    }
    void Clear()
    {
        PortUsers::Remove(ticket_);
        ticket_ = 0;
    }

private:
    quint64 ticket_ = 0;
};
