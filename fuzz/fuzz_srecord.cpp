// S-record files as the flash engine parses them, whole and in part.
#include "flash/srecord.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ParseFlashRecords(bytes, 0, int(bytes.size()));
    if (bytes.size() > 2)
        ParseFlashRecords(bytes, 1, int(bytes.size()) - 1);
    return 0;
}
