// Modem data files (one parameters-only record), read into a modem of a
// type as Load... and New modem do.
#include "designer/model/modemmodel.h"
#include "designer/files/modemrecord.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* type : {"", "RM100"}) {
        Modem m;
        m.TypeFile = type;
        ByteReader in(bytes);
        ModemRecord::Load(in, m, true);
        Modem full;
        ByteReader in2(bytes);
        ModemRecord::Load(in2, full, false);
    }
    return 0;
}
