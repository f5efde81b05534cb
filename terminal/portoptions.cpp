/*
 * Translates between the port component's enumerated properties and plain integers. The ordinal
 * setters clamp their argument with qBound before the cast, so an out-of-range number becomes the
 * nearest valid choice and never an invalid enumerator. Handshaking is spread over two properties,
 * RTSmode and Kattely, which DialogHandshake folds into one index and ApplyHandshake sets
 * together.
 */
#include "terminal/portoptions.h"

#include "serial/comm95.h"

int PortIndex(const TCommPort& port)
{
    return int(port.Portin_nro());
}

void SetPortIndex(TCommPort& port, int index)
{
    // Eight ports, 0 to 7: an index of 9 selects 7.
    port.SetPortin_nro(TCommPort::TPortnro(qBound(0, index, 7)));
}

int BaudOrdinal(const TCommPort& port)
{
    return int(port.Baudrate());
}

void SetBaudOrdinal(TCommPort& port, int ordinal)
{
    port.SetBaudrate(TCommPort::TBaudRate(qBound(0, ordinal, int(TCommPort::br256000))));
}

int ParityOrdinal(const TCommPort& port)
{
    return int(port.pariteetti());
}

void SetParityOrdinal(TCommPort& port, int ordinal)
{
    port.Setpariteetti(TCommPort::TParityBits(qBound(0, ordinal, int(TCommPort::pbSpace))));
}

int DatabitsOrdinal(const TCommPort& port)
{
    return int(port.Databits());
}

void SetDatabitsOrdinal(TCommPort& port, int ordinal)
{
    // These ordinals are not the 0 or 1 of TerminalPortSettings: eight data bits are 4 here and 1
    // there.
    port.SetDatabits(TCommPort::TDataBits(qBound(0, ordinal, int(TCommPort::db_8_Eight))));
}

int StopbitsOrdinal(const TCommPort& port)
{
    return int(port.Stopbits());
}

void SetStopbitsOrdinal(TCommPort& port, int ordinal)
{
    port.SetStopbits(TCommPort::TStopBits(qBound(0, ordinal, int(TCommPort::sbTwo))));
}

bool EightDataBits(const TCommPort& port)
{
    return port.Databits() == TCommPort::db_8_Eight;
}

bool TwoStopBits(const TCommPort& port)
{
    return port.Stopbits() == TCommPort::sbTwo;
}

bool XonXoff(const TCommPort& port)
{
    return port.Kattely() == TCommPort::fcXONXOFF;
}

bool RtsHandshake(const TCommPort& port)
{
    return port.RTSmode() == TCommPort::rtsHANDSHAKE;
}

bool RtsDisabled(const TCommPort& port)
{
    return port.RTSmode() == TCommPort::rtsDISABLE;
}

void SetRtsHandshake(TCommPort& port, bool on)
{
    port.SetRTSmode(on ? TCommPort::rtsHANDSHAKE : TCommPort::rtsDISABLE);
}

void SetXonXoff(TCommPort& port, bool on)
{
    port.SetKattely(on ? TCommPort::fcXONXOFF : TCommPort::fcNone);
}

int DialogHandshake(const TCommPort& port, bool rtsToggle)
{
    if (rtsToggle)
        return 3;
    // Any RTS mode other than disabled counts as hardware, and it wins when XON/XOFF is set as
    // well.
    if (!RtsDisabled(port))
        return 1;
    return XonXoff(port) ? 2 : 0;
}

void ApplyHandshake(TCommPort& port, int index)
{
    // Both properties are set for every index, so going from 1 to 2 also ends the RTS handshake.
    // After index 3 the port looks the same as after 0; the caller must remember the toggle and
    // pass it to DialogHandshake.
    SetRtsHandshake(port, index == 1);
    SetXonXoff(port, index == 2);
}

bool PortIsOpen(const TCommPort& port)
{
    return port.IsOpen();
}

void SetPortActive(TCommPort& port, bool on)
{
    port.SetActive(on);
}

int TxBufferSize(const TCommPort& port)
{
    return port.TX_puskurin_koko();
}

int OutputPending(TCommPort& port)
{
    return port.IsOpen() ? port.OutputQueueCount() : 0;
}

void SetTerminalFormValues(TCommPort& port)
{
    port.SetBaudrate(TCommPort::br__9600);
    port.SetRX_puskurin_koko(1024);
    // Equal to the receive buffer size above; the buffer-size dialog keeps the two equal as well.
    port.SetRX_notify(1024);
    port.SetDTRmode(TCommPort::dtrENABLE);
    port.Setvaliaika(20);
    port.Settaustaajo(true);
}
