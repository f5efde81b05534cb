#pragma once
// The terminal's choices as the port settings dialog shows them (radio-group
// indexes), their place in the program ini file, and the texts and tables
// derived from them. Plain values: no window, no port.
#include <QString>

class IniFile;

// Handshake items of the dialog.
enum TerminalHandshake {
    HandshakeNone = 0,
    HandshakeHardware = 1,
    HandshakeSoftware = 2,
    HandshakeToggle = 3
};

struct TerminalPortSettings {
    int SerialPort = 0; // 0 = COM1
    int Baudrate = 4;   // index into 300 .. 115200; a fresh installation proposes 4800
    int Databits = 1;   // 0 for 7, 1 for 8
    int Parity = 0;     // none, odd, even, mark, space
    int Stopbits = 0;   // 0 for 1, 1 for 2
    int Handshake = 0;  // TerminalHandshake
    bool LocalEcho = true;
    bool Mirror = false;
    bool CrLf = true;
    bool TimeStamp = false;
    int PacketInterval = 0; // seconds, 0 .. 50000
    int ViewType = 0;       // 0 ASCII, 1 HEX, 2 Mixed

    bool operator==(const TerminalPortSettings& o) const;
};

// Section "Terminal port" read with the defaults above; a missing key, or a
// value outside its range, gives the default. A flag is set only by exactly 1.
TerminalPortSettings ReadTerminalPortSettings(const IniFile& ini);
// Writes all thirteen keys, in their order. False when the file could not be
// written (the file then stays as it was).
bool WriteTerminalPortSettings(IniFile& ini, const TerminalPortSettings& s);

// RTS hold time in ms after a write in "1KV/2KV" mode, by baud index (0..9);
// a rate above the table gives 1.
int RtsHoldMs(int baudIndex);

// Item texts of the dialog's groups; an ordinal outside the items gives its
// rate in bit/s (baud) or an empty text.
QString BaudItemText(int baudOrdinal);
QString ParityItemText(int parity);
QString HandshakeItemText(int handshake);

// "COMn: <baud> <parity>  <8|7> <1|2> | <handshake>" followed by " | Echo",
// " | CR -> CR/LF" and " | Mirror" for the options that are on.
QString TerminalCaption(int portIndex, int baudOrdinal, int parity, bool eightBits,
                        bool twoStopBits, int handshake, bool echo, bool crLf, bool mirror);
// "COMn: Program mode default settings".
QString ProgramModeCaption(int portIndex);
