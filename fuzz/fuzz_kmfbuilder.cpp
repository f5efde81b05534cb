// The builder's input, the tab-separated export: whatever it accepts must
// be a file whose checksum test passes.
#include "designer/files/kmfbuilder.h"
#include "designer/model/kmffile.h"
#include "platform/ini.h"
#include "serial/crc16.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray base, kmf;
    QString why;
    if (!KmfBuilder::Build(bytes, base, kmf, &why))
        return 0;
    const IniFile ini = IniFile::FromBytes(kmf);
    const uint16_t sum = Crc16(0xFFFF, KmfChecksumText(ini.RawLines(), base + ".kmf"));
    if (ini.ReadString("Version", "Number", "") != QByteArray::number(sum))
        abort();
    ReadKmfParameters(ini);
    return 0;
}
