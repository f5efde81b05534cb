#include "support/modemvalues.h"

#include "designer/model/modemmodel.h"

QByteArray ParameterValues(const Modem& modem)
{
    QByteArray out;
    for (const ParameterNode& n : modem.Parameters())
        out += n.Kind + QByteArray(1, n.Class) + '=' + n.Value + ';';
    return out;
}
