#include "designer/model/modemtypes.h"

#include "designer/model/modemmodel.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/message.h"

#include <QDir>

namespace
{
// One cache for the whole run: a project read in type order opens each
// definition file once.
ModemTypeInfo& Cache()
{
    static ModemTypeInfo cache;
    return cache;
}
// True when a type that has no usable file is to be reported now: always
// without a record of reported types, else the first time. Types are found
// without regard to case, so they are counted so too.
bool FirstReport(QSet<QString>* reported, const QByteArray& type)
{
    if (!reported)
        return true;
    const QString key = FromCp1252(type).toLower();
    if (reported->contains(key))
        return false;
    reported->insert(key);
    return true;
}
} // namespace

ModemTypes::ModemTypes(const QStringList& folders) : folders_(folders) {}

QString ModemTypes::DefinitionPath(const Modem& modem) const
{
    if (!IsSafeTypeName(modem.TypeFile))
        return QString();
    return FindDefinitionFile(folders_, modem.DefinitionFileName());
}

void ModemTypes::ReadModemTypeInfo(Modem& modem, bool factoryMode)
{
    ReadTypeInfo(modem, factoryMode, nullptr);
}

void ModemTypes::ReadFileTypeInfo(Modem* first, bool factoryMode)
{
    QSet<QString> reported;
    for (Modem* m = first; m; m = m->Next)
        ReadTypeInfo(*m, factoryMode, &reported);
}

void ModemTypes::ReadTypeInfo(Modem& modem, bool factoryMode, QSet<QString>* reported)
{
    const QByteArray name = modem.DefinitionFileName();
    if (name != LastDefinitionFile) {
        CheckFile(modem, factoryMode, reported);
        const QString path = DefinitionPath(modem);
        Cache() = path.isEmpty() ? ModemTypeInfo() : ReadKmfTypeInfo(IniFile(path));
    }
    modem.Settings = Cache().Settings;
    modem.Version = Cache().Version;
    modem.TypeName = Cache().TypeName;
    LastDefinitionFile = name;
}

void ModemTypes::CheckTypeFileCrc(const Modem& modem, bool factoryMode)
{
    CheckFile(modem, factoryMode, nullptr);
}

void ModemTypes::CheckFile(const Modem& modem, bool factoryMode, QSet<QString>* reported)
{
    const QByteArray name = modem.DefinitionFileName();
    if (!IsSafeTypeName(modem.TypeFile)) {
        if (FirstReport(reported, modem.TypeFile))
            ShowError(QStringLiteral("Unknown modem type \"%1\"").arg(FromCp1252(modem.TypeFile)));
        return;
    }
    const QString path = DefinitionPath(modem);
    if (path.isEmpty()) {
        if (!FirstReport(reported, modem.TypeFile))
            return;
        // Named where the user would put it: the first folder searched.
        ShowError(QStringLiteral("Cannot open file \"%1\"")
                        .arg(QDir(folders_.value(0)).filePath(FromCp1252(name))));
        return;
    }
    const KmfChecksum sum = CheckKmfChecksum(path, name);
    if (sum.Passes() || !FirstReport(reported, modem.TypeFile))
        return;
    if (factoryMode) {
        if (MessageBox(QStringLiteral("Do you want to correct CRC sum to ini file"), QString(),
                       MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes &&
            !CorrectKmfChecksum(path, name))
            ShowError(QStringLiteral("The CRC sum of ini file %1 could not be corrected")
                            .arg(FromCp1252(name)));
        return;
    }
    ShowWarning(QStringLiteral("Ini file %1 has been corrupted L %2 S %3")
                    .arg(FromCp1252(name))
                    .arg(sum.Computed)
                    .arg(sum.Stored));
}
