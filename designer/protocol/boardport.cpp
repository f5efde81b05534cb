/*
 * Puts a modem type's settings text onto the board's serial port and warns about fields it cannot
 * use. SetUpBoardPort gives the port its standing values, SetPortNumber chooses the COM port while
 * it is closed, and SetPortSettings replaces rate, data bits, parity and stop bits. Each Apply
 * helper handles one field and leaves the port's earlier value when the field does not fit, so one
 * bad field does not keep the others from being set.
 */
#include "designer/protocol/boardport.h"

#include "platform/codepage.h"
#include "platform/message.h"

namespace
{
struct BaudEntry {
    int Value;
    TCommPort::TBaudRate Rate;
};

const BaudEntry kBaudRates[] = {
    {300, TCommPort::br___300},    {1200, TCommPort::br__1200},   {2400, TCommPort::br__2400},
    {4800, TCommPort::br__4800},   {9600, TCommPort::br__9600},   {19200, TCommPort::br_19200},
    {38400, TCommPort::br_38400},  {57600, TCommPort::br_57600},  {115200, TCommPort::br115200},
    {128000, TCommPort::br128000}, {256000, TCommPort::br256000},
};

// A decimal integer, or 1 when the text is none (no such rate exists).
int BaudValue(const QByteArray& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 1;
}

void Invalid(const char* what, const QByteArray& value)
{
    ShowWarning(QString::fromLatin1(what) + QStringLiteral("\r\n") + FromCp1252(value) +
                QStringLiteral(" is invalid value"));
}

void ApplyBaudRate(TCommPort& port, const QByteArray& text)
{
    const int value = BaudValue(text);
    // Only an exact table value is taken: 9600 is set, while 9601 runs through the loop to the
    // warning.
    for (const BaudEntry& e : kBaudRates) {
        if (e.Value == value) {
            port.SetBaudrate(e.Rate);
            return;
        }
    }
    Invalid("Check serial port baudrate !!", text);
}

// '8' becomes db_4_Four + 4, so the enumerators for 4 to 8 bits must stay consecutive.
void ApplyDataBits(TCommPort& port, char c)
{
    // Other characters are not reported; the width stays as it was.
    if (c >= '4' && c <= '8')
        port.SetDatabits(TCommPort::TDataBits(TCommPort::db_4_Four + (c - '4')));
}

void ApplyParity(TCommPort& port, char c)
{
    switch (c) {
    case 'N':
        port.Setpariteetti(TCommPort::_pbNone);
        break;
    case 'O':
        port.Setpariteetti(TCommPort::pbOdd);
        break;
    case 'E':
        port.Setpariteetti(TCommPort::pbEven);
        break;
    case 'M':
        port.Setpariteetti(TCommPort::pbMark);
        break;
    case 'S':
        port.Setpariteetti(TCommPort::pbSpace);
        break;
    default:
        Invalid("Check serial port parity !!", QByteArray(1, c));
    }
}

// last says that the character ends the settings text. A '1' at the end is one stop bit; a '1'
// with more behind it, as in "1.5", is taken as one and a half without reading the rest.
void ApplyStopBits(TCommPort& port, char c, bool last)
{
    if (c == '1')
        port.SetStopbits(last ? TCommPort::sbOne : TCommPort::sbOnePointFive);
    else if (c == '2')
        port.SetStopbits(TCommPort::sbTwo);
    else
        Invalid("Check serial port stopbits !!", QByteArray(1, c));
}
} // namespace

void SetUpBoardPort(TCommPort& port)
{
    port.SetBaudrate(TCommPort::br__9600);
    port.SetRX_puskurin_koko(1024);
    port.SetRX_notify(1024);
    port.SetDTRmode(TCommPort::dtrENABLE);
    port.Setvaliaika(20);
    port.Settaustaajo(true);
}

bool SetPortNumber(TCommPort& port, int number)
{
    if (port.IsOpen()) {
        ShowWarning(QStringLiteral("Close serial port before changing port nummber !!"));
        return false;
    }
    if (number < 1 || number > 8) {
        ShowWarning(QStringLiteral("Check serial port number !!. Allowed values 1..8"));
        return false;
    }
    // Number 3 becomes COM1 + 2, which relies on consecutive enumerators.
    port.SetPortin_nro(TCommPort::TPortnro(TCommPort::COM1 + (number - 1)));
    return true;
}

bool SetPortSettings(TCommPort& port, const QByteArray& settings)
{
    // c is the index of the first comma; the fields stand at c+1, c+3, c+5.
    const qsizetype c = settings.indexOf(',');
    // In "9600,8,N,1" c is 4, so the single-character fields stand at 5, 7 and 9, and the size of
    // 10 is just enough.
    if (c < 0 || settings.size() <= c + 5) {
        ShowWarning(QStringLiteral("The modem type's serial settings \"%1\" are incomplete: "
                                   "they must name baud rate, data bits, parity and stop "
                                   "bits, such as 9600,8,N,1.")
                        .arg(FromCp1252(settings)));
        return false;
    }
    ApplyBaudRate(port, settings.left(c));
    ApplyDataBits(port, settings[c + 1]);
    ApplyParity(port, settings[c + 3]);
    ApplyStopBits(port, settings[c + 5], c + 5 == settings.size() - 1);
    port.SetDTRline(false);
    port.SetDTRmode(TCommPort::dtrENABLE);
    port.SetKattely(TCommPort::fcNone);
    port.SetRTSline(false);
    port.SetRTSmode(TCommPort::rtsDISABLE);
    // A field reported as invalid still ends in true; false is kept for a text rejected before
    // anything was set.
    return true;
}
