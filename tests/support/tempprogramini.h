#pragma once
// A program ini file of one test's own: a temporary folder, KELVAT_INI naming
// a file in it, and the [Ports] map that sends the program's COM ports to
// pseudo-terminals, so no test ever reaches a real serial port.
#include "support/pty.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>

class TempProgramIni
{
public:
    // Makes the folder and points KELVAT_INI at fileName in it; the file
    // itself is not made.
    explicit TempProgramIni(const QString& fileName = QStringLiteral("prog.ini"));
    // Gives KELVAT_INI back the value it had before (or unsets it).
    ~TempProgramIni();
    TempProgramIni(const TempProgramIni&) = delete;
    TempProgramIni& operator=(const TempProgramIni&) = delete;

    bool IsValid() const { return dir_.isValid(); } // false: no folder could be made
    QString Path() const { return path_; }          // the ini file
    QString FilePath(const QString& name) const { return dir_.filePath(name); }
    QString Folder() const { return dir_.path(); }

    // Writes the file anew: "[Ports]", then COM1, COM2, ... =devices in
    // order, lines ended by CR LF, then extra as it stands. False when the
    // file could not be written.
    bool WritePorts(const QStringList& devices, const QByteArray& extra = QByteArray()) const;
    // The same with the slave paths of ptys as COM1, COM2, ...
    template <std::size_t N>
    bool WritePorts(const PtyPair (&ptys)[N], const QByteArray& extra = QByteArray()) const
    {
        QStringList devices;
        for (const PtyPair& p : ptys)
            devices.append(p.SlavePath());
        return WritePorts(devices, extra);
    }
    // Sets [Ports] COMn=device through IniFile, keeping the rest of the file.
    bool MapCom(int n, const QString& device) const;
    // Deletes the file: the program finds no settings.
    void Remove() const;

private:
    QTemporaryDir dir_;
    QString path_;
    bool hadOld_ = false;
    QByteArray old_;
};
