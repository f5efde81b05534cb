#pragma once
// Modem type definition files (*.kmf): an ini file per modem type with its
// serial settings, version, the name the modem reports, its parameters in
// order, their help texts, and a checksum over the file's own lines.
//
// Everything here reads and writes through IniFile and works on the raw bytes
// of the file; nothing needs a window.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class IniFile;

// One parameter of [Properties], as the parameter walk gives it.
struct KmfParameter {
    char Kind = 0;           // first character of the upper-cased key
    char Class = 0;          // second character
    QByteArray Key;          // upper-cased
    QByteArray Label;        // the key's value
    int Visibility = 0;      // the key + "_v" value, 0 when absent
    QByteArray Hint;         // [help text] key + "_h", "ERROR" when absent
    QList<QByteArray> Items; // kind R only: the list items in file order
};

// [Version] values a modem takes from its type, with their defaults.
struct ModemTypeInfo {
    QByteArray Settings = "9600,8,N,1";
    int Version = 0;
    QByteArray TypeName = "ERROR";
};

// Result of the checksum test of one file.
struct KmfChecksum {
    uint16_t Computed = 0;   // over the checksum text
    int Stored = -1;         // [Version] "Number", -1 when absent or no number
    bool NumberLine = false; // the file has a line named "Number"
    bool ShortFile = false;  // no "Number" line and fewer than five lines
    bool Passes() const { return Stored == int(Computed); }
};

// Where definition files are looked for, in order: $KELVAT_KMF_DIR alone when
// set; otherwise the user's data folder, the folder of the executable, and
// the system's data folders (see DataFolders()). A type in more than one is
// taken from the first. Folders need not exist.
QStringList DefinitionFolders();

// Where "make kmf" writes: the first of folders the user can write (made
// when missing); empty when there is none.
QString DefinitionWriteFolder(const QStringList& folders);

// A type name from a menu or a file may become part of a path only when it is
// non-empty and holds no "/", "\\", dot, NUL or other control character.
bool IsSafeTypeName(const QByteArray& name);

// Path of fileName (bytes, Windows-1252) in folder, found without regard to
// case when no file has exactly that name; empty when there is none.
QString FindDefinitionFile(const QString& folder, const QByteArray& fileName);
// The same in the first of folders that has it.
QString FindDefinitionFile(const QStringList& folders, const QByteArray& fileName);

// Type names of the *.kmf files in folder that carry [Version] "Kelvat ini",
// sorted without regard to case. Files whose names are no safe type name are
// left out.
QList<QByteArray> ListModemTypes(const QString& folder);
// The types of all folders, each once (names compared without regard to
// case, the first folder's spelling kept), sorted without regard to case.
QList<QByteArray> ListModemTypes(const QStringList& folders);

// Files in folder other than keep whose names differ from keep's only in
// letter case: what a type rebuilt under such a name replaces.
QStringList CaseVariants(const QString& folder, const QString& keep);

// [Version] values of an open definition file, defaults for what is missing.
ModemTypeInfo ReadKmfTypeInfo(const IniFile& ini);

// The parameters of [Properties] in file order, by the walk that every user
// of the file shares: K, K_v, for kind R the keys containing K, and keys of
// unknown kinds passed over.
QList<KmfParameter> ReadKmfParameters(const IniFile& ini);

// The text the checksum covers: the lower-cased fileName, then every line,
// the first line named "Number" (any letter case; named as the ini reader
// names keys, so "Number =5" counts) with the text after its first "="
// replaced by "0000" or, without one, "Number=0000" inserted as the seventh line (at the
// end of a shorter list); each line followed by CR LF.
QByteArray KmfChecksumText(const QList<QByteArray>& lines, const QByteArray& fileName,
                           bool* numberLine = nullptr, bool* shortFile = nullptr);

// Checksum test of the file at path, whose name as the modem gives it is
// fileName. A missing file reads as empty.
KmfChecksum CheckKmfChecksum(const QString& path, const QByteArray& fileName);

// Stamps ini (a file or a document in memory) with the checksum its text
// should carry as fileName, computed over the lines as the one write of the
// value leaves them (a document without "Number" gets it at the end of
// [Version]). Gives the value; false in ok when the write failed.
uint16_t StampKmfChecksum(IniFile& ini, const QByteArray& fileName, bool* ok);

// Writes the checksum the file's text should carry into [Version] "Number".
// A file without the key first gets a placeholder, so the value is computed
// over the lines as they finally stand. True when the file then passes the
// test; false when it could not be written or still fails.
bool CorrectKmfChecksum(const QString& path, const QByteArray& fileName);
