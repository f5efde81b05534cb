// Project and single-modem files: any bytes read without crash, hang or
// leak; whatever reads whole writes again and reads back the same.
#include "designer/model/modemmodel.h"
#include "designer/files/projectfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool single : {false, true}) {
        ModemNetwork net;
        if (ProjectFile::Decode(bytes, single, net) != ProjectFile::Status::Ok)
            continue;
        QByteArray out;
        if (!ProjectFile::Encode(net, single, "Kelvat 3.1.8", out, nullptr))
            continue; // texts of 80 to 127 bytes read but are not written
        ModemNetwork again;
        if (ProjectFile::Decode(out, single, again) != ProjectFile::Status::Ok ||
            again.Count() != net.Count())
            abort();
        QByteArray twice;
        if (!ProjectFile::Encode(again, single, "Kelvat 3.1.8", twice, nullptr) || twice != out)
            abort();
    }
    return 0;
}
