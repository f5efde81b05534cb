#include "support/flashfixture.h"
#include "support/testfiles.h"

#include "platform/ini.h"

#include <QFile>

namespace flashfixture
{

const QByteArray kMagic = "KELVATIMG1";
const QByteArray kInit = "Kv3i";
const QString kInterruptQuestion =
    QStringLiteral("Do you really want to interrupt FLASH-memory programming ??");

QByteArray Loader(bool fast)
{
    // The fixed seed makes both loaders the same except for byte 1.
    QByteArray out = Bytes(1466, 1466);
    out[1] = char(fast ? 0x03 : 0x0B);
    return out;
}

QString InstallFlash(const QString& folder, const QByteArray& extra)
{
    const QString fast = folder + QStringLiteral("/fast.ldr");
    const QString slow = folder + QStringLiteral("/slow.ldr");
    const QString install = folder + QStringLiteral("/install.ini");
    WriteFile(fast, Loader(true));
    WriteFile(slow, Loader(false));
    WriteFile(install, "[Flash]\r\nFastLoader=" + QFile::encodeName(fast) +
                           "\r\nSlowLoader=" + QFile::encodeName(slow) +
                           "\r\nImageMagic=" + kMagic + "\r\nInitText=" + kInit + "\r\n" + extra);
    return install;
}

QByteArray Bytes(int count, uint32_t seed)
{
    QByteArray out(count, '\0');
    uint32_t s = seed;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32. The byte comes from bits 16 to 23, since the low
        // bits of such a generator repeat after few steps.
        s = s * 1103515245u + 12345u;
        out[i] = char(s >> 16);
    }
    return out;
}

namespace
{
QByteArray Record(char type, const QByteArray& addressAndData)
{
    // The count covers address, data and checksum: a full S1 record has 2 + 32 + 1 = 35, written
    // as 23 in hex.
    QByteArray body(1, char(addressAndData.size() + 1));
    body += addressAndData;
    uint8_t sum = 0;
    for (char c : body)
        sum = uint8_t(sum + uint8_t(c));
    // The checksum is the inverted low byte of the sum. For the end record the sum is 3, which
    // gives S9030000FC.
    body.append(char(~sum));
    return QByteArray("S") + type + body.toHex().toUpper() + "\r\n";
}
} // namespace

QByteArray Srec(const QByteArray& data)
{
    QByteArray out = Record('0', QByteArray(2, '\0') + "KELVAT");
    for (int at = 0; at < data.size(); at += 32) {
        QByteArray part;
        // High byte first: offset 288 becomes 01 20. Two bytes address at most 64 KiB of data.
        part.append(char(at >> 8)).append(char(at & 0xFF));
        out += Record('1', part + data.mid(at, 32));
    }
    return out + Record('9', QByteArray(2, '\0'));
}

QString UseTestFolder(const QString& folder)
{
    const QString ini = folder + QStringLiteral("/kelvat3.ini");
    qputenv("KELVAT_INI", ini.toLocal8Bit());
    const QString install = folder + QStringLiteral("/install.ini");
    WriteFile(install, QByteArray());
    qputenv("KELVAT_INSTALL", install.toLocal8Bit());
    return ini;
}

bool MapPort(const QString& iniPath, int n, const QString& device)
{
    IniFile ini(iniPath);
    return ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), device);
}


} // namespace flashfixture
