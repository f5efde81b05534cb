#pragma once
// The drawing board's use of the definition files: a modem's type
// information with the program-wide cache, and the checksum test with its
// report and, in factory mode, the correction. Messages go through the
// program's message function; no window is needed.
#include "designer/model/kmffile.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class Modem;

class ModemTypes
{
public:
    // folders: where the *.kmf files are, searched in order
    // (DefinitionFolders() in the program).
    explicit ModemTypes(const QStringList& folders);

    const QStringList& Folders() const { return folders_; }

    // The type names for the type menus.
    QList<QByteArray> BuildCatalogue() const { return ListModemTypes(folders_); }

    // Path of the modem's definition file; empty when the type name is not
    // safe or no such file exists.
    QString DefinitionPath(const Modem& modem) const;

    // Sets the modem's Settings, Version and TypeName. When its definition
    // file is another than the one read last, the checksum test runs and the
    // values are read into the cache; otherwise they come from the cache.
    void ReadModemTypeInfo(Modem& modem, bool factoryMode);

    // ReadModemTypeInfo for every modem of a file just read (first and the
    // modems after it). A type whose definition file is missing or fails its
    // checksum, or whose name can name no file, is reported once, however
    // many of the file's modems have it and in whatever order.
    void ReadFileTypeInfo(Modem* first, bool factoryMode);

    // Checks the modem's definition file; reports a mismatch (or a missing
    // file or an unusable type name) once through the message function. In
    // factory mode it offers to write the correct checksum into the file.
    void CheckTypeFileCrc(const Modem& modem, bool factoryMode);

    // The definition file name read last; empty when the board starts.
    QByteArray LastDefinitionFile;

private:
    // reported: the types whose file was already reported (missing, unusable
    // name, failed checksum); null to report every time.
    void ReadTypeInfo(Modem& modem, bool factoryMode, QSet<QString>* reported);
    void CheckFile(const Modem& modem, bool factoryMode, QSet<QString>* reported);

    QStringList folders_;
};
