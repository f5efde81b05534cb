// Definition files through the ini class: the parameter walk, the type
// information and the checksum text of any bytes.
#include "designer/model/kmffile.h"
#include "platform/ini.h"
#include "serial/crc16.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini = IniFile::FromBytes(bytes);
    ReadKmfParameters(ini);
    ReadKmfTypeInfo(ini);
    Crc16(0xFFFF, KmfChecksumText(ini.RawLines(), "type.kmf"));
    ini.ReadSections();
    StampKmfChecksum(ini, "type.kmf", nullptr);
    return 0;
}
