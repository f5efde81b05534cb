/*
 * Holds the list in memory between two ini accesses: Read fills the slots, Update reorders them
 * without touching the ini, and Write stores them.
 */
#include "designer/files/recentfiles.h"

#include "platform/ini.h"

#include <QFile>
#include <QFileInfo>

namespace
{
QByteArray Key(int slot)
{
    return slot == 0 ? QByteArray("Latest") : "File" + QByteArray::number(slot);
}
} // namespace

void RecentFiles::Read(const IniFile& ini)
{
    for (int i = 0; i < Slots; ++i)
        slots_[size_t(i)] = QFile::decodeName(ini.ReadString(section_, Key(i), QByteArray()));
}

bool RecentFiles::Update(const QString& path)
{
    const QString current = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    if (current == slots_[0])
        return false;
    // An unknown path pushes out the last slot. One found in slot 2 moves only slots 0 and 1 down,
    // and slots 3 to 5 stay.
    int from = Slots - 1;
    for (int i = 0; i < Slots; ++i)
        if (slots_[size_t(i)] == current) {
            from = i;
            break;
        }
    // Runs from the far end so that each slot is copied before it is overwritten.
    for (int i = from; i > 0; --i)
        slots_[size_t(i)] = slots_[size_t(i - 1)];
    slots_[0] = current;
    return true;
}

bool RecentFiles::Write(IniFile& ini) const
{
    // One write of the program ini file for the whole list, so that it is
    // never left half moved down.
    QList<QPair<QByteArray, QByteArray>> values;
    for (int i = 0; i < Slots; ++i)
        values.append({Key(i), QFile::encodeName(slots_[size_t(i)])});
    return ini.WriteStrings(section_, values);
}
