#pragma once
// The port component's line settings in the terms of the port settings dialog:
// radio-group indexes in and out. The one place where the terminal and the
// dialog touch TCommPort's properties; each setter applies at once to an open
// port (the component reports a refusal itself).
class TCommPort;

int PortIndex(const TCommPort& port); // 0 = COM1
void SetPortIndex(TCommPort& port, int index);
int BaudOrdinal(const TCommPort& port); // TBaudRate ordinal, 5 = 9600
void SetBaudOrdinal(TCommPort& port, int ordinal);
int ParityOrdinal(const TCommPort& port);
void SetParityOrdinal(TCommPort& port, int ordinal);
int DatabitsOrdinal(const TCommPort& port); // TDataBits ordinal, 4 = eight
void SetDatabitsOrdinal(TCommPort& port, int ordinal);
int StopbitsOrdinal(const TCommPort& port); // TStopBits ordinal, 2 = two
void SetStopbitsOrdinal(TCommPort& port, int ordinal);
bool EightDataBits(const TCommPort& port);
bool TwoStopBits(const TCommPort& port);
bool XonXoff(const TCommPort& port);      // Kattely fcXONXOFF
bool RtsHandshake(const TCommPort& port); // RTSmode rtsHANDSHAKE
bool RtsDisabled(const TCommPort& port);  // RTSmode rtsDISABLE
// RTSmode rtsHANDSHAKE (true) or rtsDISABLE (false).
void SetRtsHandshake(TCommPort& port, bool on);
// Kattely fcXONXOFF (true) or fcNone.
void SetXonXoff(TCommPort& port, bool on);

// The dialog's handshake index for a port: 3 with the terminal's RTS toggle,
// else 1 when RTSmode is not rtsDISABLE, else 2 with XON/XOFF, else 0.
int DialogHandshake(const TCommPort& port, bool rtsToggle);
// Sets RTSmode and Kattely by the handshake table (3 as 0: the terminal
// raises RTS itself around each write).
void ApplyHandshake(TCommPort& port, int index);

bool PortIsOpen(const TCommPort& port);
void SetPortActive(TCommPort& port, bool on);
int TxBufferSize(const TCommPort& port);
// Bytes written but not yet sent by the driver (0 when unknown or closed).
int OutputPending(TCommPort& port);
// The values the terminal's form gives its port: 9600 bit/s, 1024-byte
// receive buffer and reads, DTR enabled, 20 ms ticks, background mode.
void SetTerminalFormValues(TCommPort& port);
