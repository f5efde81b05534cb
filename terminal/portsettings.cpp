/*
 * Loads and stores the terminal's settings in one ini section and derives captions and RTS timing
 * from them. Reading checks each number against its range, so a TerminalPortSettings that comes
 * from ReadTerminalPortSettings holds valid indexes; writing stores the values as they are. The
 * text functions work on plain numbers and check their own bounds, as they may be given port
 * ordinals that the settings cannot hold.
 */
#include "terminal/portsettings.h"

#include "platform/ini.h"

#include <QStringList>

#include <iterator>

namespace
{
const QString kSection = QStringLiteral("Terminal port");

int ReadIndex(const IniFile& ini, const char* key, int def, int max)
{
    const int v = ini.ReadInteger(kSection, QLatin1String(key), def);
    // An out-of-range value falls back to the default, not to the nearest limit: a stored baud
    // index of 12 reads as 4, not 9.
    return v >= 0 && v <= max ? v : def;
}

bool ReadFlag(const IniFile& ini, const char* key, bool def)
{
    // The default counts when the key is missing; a stored 2 reads as false even where the default
    // is true.
    return ini.ReadInteger(kSection, QLatin1String(key), def ? 1 : 0) == 1;
}

// Indexed by baud ordinal, so the order must follow TBaudRate: entry 5 is 9600. The settings reach
// only the first ten entries, up to 115200.
const int kBaudRates[] = {300,   600,   1200,  2400,   4800,   9600,
                          19200, 38400, 57600, 115200, 128000, 256000};
} // namespace

bool TerminalPortSettings::operator==(const TerminalPortSettings& o) const
{
    // A field added to the struct must be added here too, or a change to it alone would compare as
    // equal.
    return SerialPort == o.SerialPort && Baudrate == o.Baudrate && Databits == o.Databits &&
           Parity == o.Parity && Stopbits == o.Stopbits && Handshake == o.Handshake &&
           LocalEcho == o.LocalEcho && Mirror == o.Mirror && CrLf == o.CrLf &&
           TimeStamp == o.TimeStamp && PacketInterval == o.PacketInterval && ViewType == o.ViewType;
}

TerminalPortSettings ReadTerminalPortSettings(const IniFile& ini)
{
    TerminalPortSettings s;
    s.SerialPort = ReadIndex(ini, "Serial port", 0, 7);
    s.Baudrate = ReadIndex(ini, "Baudrate", 4, 9);
    s.Databits = ReadIndex(ini, "Databits", 1, 1);
    s.Parity = ReadIndex(ini, "Parity", 0, 4);
    s.Stopbits = ReadIndex(ini, "Stopbits", 0, 1);
    s.Handshake = ReadIndex(ini, "Handshake", 0, 3);
    s.LocalEcho = ReadFlag(ini, "Local Echo", true);
    s.Mirror = ReadFlag(ini, "Mirror", false);
    s.CrLf = ReadFlag(ini, "CR LF", true);
    s.TimeStamp = ReadFlag(ini, "Time stamp", false);
    s.PacketInterval = ReadIndex(ini, "Packet Interval", 0, 50000);
    s.ViewType = ReadIndex(ini, "View Type", 0, 2);
    return s;
}

bool WriteTerminalPortSettings(IniFile& ini, const TerminalPortSettings& s)
{
    // "CR interval" has no field of its own: it is 1 when the packet interval is not zero, and
    // ReadTerminalPortSettings does not read it back.
    const QList<QPair<const char*, int>> keys = {
        {"Serial port", s.SerialPort},
        {"Baudrate", s.Baudrate},
        {"Databits", s.Databits},
        {"Parity", s.Parity},
        {"Stopbits", s.Stopbits},
        {"Handshake", s.Handshake},
        {"Local Echo", s.LocalEcho},
        {"Mirror", s.Mirror},
        {"CR LF", s.CrLf},
        {"Time stamp", s.TimeStamp},
        {"CR interval", s.PacketInterval != 0 ? 1 : 0},
        {"Packet Interval", s.PacketInterval},
        {"View Type", s.ViewType},
    };
    bool ok = true;
    // The write stands before ok in the condition, so a failed key does not keep the later ones
    // from being tried, yet one failure makes the result false.
    for (const auto& k : keys)
        ok = ini.WriteInteger(kSection, QLatin1String(k.first), k.second) && ok;
    return ok;
}

int RtsHoldMs(int baudIndex)
{
    // Slower rates hold longer: index 0 (300 bit/s) gives 220 ms, index 4 (4800 bit/s) gives 12
    // ms. A negative index is treated as the slowest rate.
    static const int kHold[] = {220, 100, 60, 25, 12, 6, 3, 3, 1, 1};
    if (baudIndex < 0)
        return kHold[0];
    return baudIndex < 10 ? kHold[baudIndex] : 1;
}

QString BaudItemText(int baudOrdinal)
{
    if (baudOrdinal < 0 || baudOrdinal >= int(std::size(kBaudRates)))
        return QString();
    return QString::number(kBaudRates[baudOrdinal]);
}

QString ParityItemText(int parity)
{
    static const QStringList items = {"None", "Odd", "Even", "Mark", "Space"};
    return parity >= 0 && parity < items.size() ? items[parity] : QString();
}

QString HandshakeItemText(int handshake)
{
    static const QStringList items = {"None", "Hardware", "Software", "1KV/2KV"};
    return handshake >= 0 && handshake < items.size() ? items[handshake] : QString();
}

QString TerminalCaption(int portIndex, int baudOrdinal, int parity, bool eightBits,
                        bool twoStopBits, int handshake, bool echo, bool crLf, bool mirror)
{
    // Port 0 with ordinal 5, no parity, eight bits, one stop bit, no handshake and echo on gives
    // "COM1: 9600 None  8 1 | None | Echo". The double blank comes from the separator plus the
    // blank inside " 8".
    QString c = QStringLiteral("COM%1: ").arg(portIndex + 1) + BaudItemText(baudOrdinal) +
                QLatin1Char(' ') + ParityItemText(parity) + QLatin1Char(' ') +
                (eightBits ? QLatin1String(" 8") : QLatin1String(" 7")) +
                (twoStopBits ? QLatin1String(" 2 | ") : QLatin1String(" 1 | ")) +
                HandshakeItemText(handshake);
    if (echo)
        c += QLatin1String(" | Echo");
    if (crLf)
        c += QLatin1String(" | CR -> CR/LF");
    if (mirror)
        c += QLatin1String(" | Mirror");
    return c;
}

QString ProgramModeCaption(int portIndex)
{
    return QStringLiteral("COM%1: Program mode default settings").arg(portIndex + 1);
}
