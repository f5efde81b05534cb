#pragma once
// The packets of the transmit window, built without any window: a text packet
// from the counter, the text and the options, and a file read whole.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct TransmitOptions {
    bool counter = false; // "&Counter": five digits in front
    bool mixed = false;   // "&Mixed text": decode escapes of counter and text
    bool crc = false;     // "CRC": Crc16 (0xFFFF) of the packet, high byte first
    bool crlf = false;    // "&Put CR/LF to end", only on a packet that is not empty
};

// The counter value after counter: one more, and 0 again after 99999. A
// counter below 0 (the value after a click on Send) gives 0.
int32_t NextPacketCounter(int32_t counter);

// One text packet. With options.counter, counter is advanced first and its
// value written as "%05ld"; without it counter is left as it is. text is the
// editor's text as 8-bit bytes with CR LF line breaks.
QByteArray BuildTextPacket(int32_t& counter, const QByteArray& text,
                           const TransmitOptions& options);

// Why a file could not be read into a packet.
enum class SendFileError { None, NotRegular, TooLarge, OpenFailed };

// Files larger than this are refused as not fitting in memory.
constexpr qint64 kMaxSendFileSize = qint64(256) * 1024 * 1024;

// Reads the regular file path whole into bytes. A FIFO, device or directory is
// refused before it is opened for reading (so nothing can block), and the size
// is checked before the bytes are read. On failure bytes is empty and
// *reason (when given) holds the system's words for an open or read failure.
SendFileError ReadSendFile(const QString& path, QByteArray& bytes, QString* reason = nullptr);
