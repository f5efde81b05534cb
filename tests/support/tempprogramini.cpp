/*
 * Points the process at an ini file in a temporary folder for the lifetime of one object, and
 * writes or edits that file for the test.
 */
#include "support/tempprogramini.h"

#include "platform/ini.h"

#include <QFile>

namespace
{
const char kVariable[] = "KELVAT_INI";
}

// The old value is read here, before the body overwrites it; hadOld_ tells a variable set to
// nothing from an unset one.
TempProgramIni::TempProgramIni(const QString& fileName)
    : path_(dir_.filePath(fileName)), hadOld_(qEnvironmentVariableIsSet(kVariable)),
      old_(qgetenv(kVariable))
{
    qputenv(kVariable, QFile::encodeName(path_));
}

TempProgramIni::~TempProgramIni()
{
    if (hadOld_)
        qputenv(kVariable, old_);
    else
        qunsetenv(kVariable);
}

bool TempProgramIni::WritePorts(const QStringList& devices, const QByteArray& extra) const
{
    QByteArray text = "[Ports]\r\n";
    // Ports count from 1, so devices[0] becomes COM1.
    for (int i = 0; i < devices.size(); ++i)
        text += "COM" + QByteArray::number(i + 1) + '=' + QFile::encodeName(devices[i]) + "\r\n";
    text += extra;
    QFile f(path_);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

bool TempProgramIni::MapCom(int n, const QString& device) const
{
    return IniFile(path_).WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n),
                                      device);
}

void TempProgramIni::Remove() const
{
    QFile::remove(path_);
}
