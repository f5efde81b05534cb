/*
 * Makes the bytes of one packet from text or from a whole file, and leaves sending and error
 * messages to the caller. The text path works in a fixed order, each step on the result of the one
 * before: counter, text, escape decoding, CRC, line end. The file path checks kind and size before
 * it reads.
 */
#include "terminal/transmitpacket.h"

#include "serial/crc16.h"
#include "terminal/mixedtext.h"

#include <QFile>
#include <QFileInfo>

#include <new>

int32_t NextPacketCounter(int32_t counter)
{
    if (counter < 0 || counter >= 99999)
        return 0;
    return counter + 1;
}

QByteArray BuildTextPacket(int32_t& counter, const QByteArray& text, const TransmitOptions& options)
{
    QByteArray packet;
    if (options.counter) {
        counter = NextPacketCounter(counter);
        packet = QByteArray::number(counter).rightJustified(5, '0');
    }
    packet.append(text);
    if (options.mixed)
        packet = DecodeMixedText(packet);
    // Taken after decoding, so it covers the bytes as sent; the CR LF added next lies outside it.
    if (options.crc)
        packet = AppendCrc16(packet, 0xFFFF);
    if (options.crlf && !packet.isEmpty())
        packet.append("\r\n", 2);
    return packet;
}

SendFileError ReadSendFile(const QString& path, QByteArray& bytes, QString* reason)
{
    bytes.clear();
    const QFileInfo info(path);
    // QFileInfo follows links, so a link to a regular file is a regular file.
    if (!info.exists() || info.isDir() || !info.isFile()) {
        if (reason)
            *reason = info.exists() ? QStringLiteral("Not a regular file.")
                                    : QStringLiteral("No such file or directory.");
        return info.exists() ? SendFileError::NotRegular : SendFileError::OpenFailed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return SendFileError::OpenFailed;
    }
    const qint64 size = file.size();
    if (size > kMaxSendFileSize)
        return SendFileError::TooLarge;
    // A size within the limit can still be more than memory allows; both cases give the same
    // error.
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return SendFileError::TooLarge;
    }
    const qint64 got = file.read(bytes.data(), size);
    if (got < 0) {
        if (reason)
            *reason = file.errorString();
        bytes.clear();
        return SendFileError::OpenFailed;
    }
    bytes.resize(got); // a file that shrank meanwhile is sent as it is now
    return SendFileError::None;
}
