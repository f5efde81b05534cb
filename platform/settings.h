#pragma once
// Where the program keeps its files and what the installation says.
//
// The program ini file, named after the executable with ".ini", is kept in
// $XDG_CONFIG_HOME/kelvat3 (default ~/.config/kelvat3), where a new build or
// an update does not lose it. One that already stands next to the executable
// (an installation carried over from before) is read and kept there. The
// environment variable KELVAT_INI names another file (tests use it).
//
// Installation settings live in a file the user does not change by accident:
// KELVAT_INSTALL if set, else "kelvat3-install.ini" beside the executable if it
// exists, else /etc/kelvat3/install.ini. Missing settings read as empty.
#include <QByteArray>
#include <QString>
#include <QStringList>

QString ProgramIniPath();
QString InstallSettingsPath();
QString ExecutableFolder();

// The program's data folders in the order they are searched: the user's
// ($XDG_DATA_HOME/kelvat3, default ~/.local/share/kelvat3), then the system's
// (../share/kelvat3 beside the executable, then <dir>/kelvat3 for each folder
// of $XDG_DATA_DIRS, default /usr/local/share:/usr/share). A folder named
// twice comes once, at its first place; folders need not exist.
QStringList DataFolders();

// The first of folders that the user can write, made when it is missing
// (so the user's own folder comes into being when first written); empty
// when none can be.
QString FirstWritableFolder(const QStringList& folders);

// A value of the installation file ("" when missing).
QString InstallSetting(const QString& section, const QString& key);

// True when word equals (without regard to case) the access word whose salted
// hash the installation file keeps under [Access] key, written as
// "sha256:<salt>:<hex of sha256(salt + lower-case word)>". An unset or
// malformed entry matches nothing.
bool MatchesAccessWord(const QString& key, const QString& word);

// The same for a security level's password, compared exactly (letter case
// counts): the entry holds the hash of salt + the password as typed. An
// empty password, an unset entry and a password with characters outside
// Windows-1252 match nothing.
bool MatchesLevelPassword(const QString& key, const QString& password);

// The [Access] keys the installation file keeps words under.
QStringList AccessKeys();

// The entry for word under an [Access] key, with a fresh random salt, as the
// two functions above compare it: the word in lower case for FactoryWord and
// RemoteWord, as typed (at most 8 characters) for Level5Password and
// Level9Password. Empty with why for an unknown key, an empty word, a level
// password that is too long and a word with characters outside Windows-1252.
QString MakeAccessEntry(const QString& key, const QString& word, QString* why);

// The folder a file dialog for one kind of file starts in: the folder last
// used for that kind ([Folders] kind of the program ini file) while it still
// is one, else the home folder; never the program's or the definition
// files' folder, where a user usually cannot write.
QString LastFileFolder(const QString& kind);
// Keeps the folder of path (a file chosen in such a dialog) for kind.
void KeepFileFolder(const QString& kind, const QString& path);

// The device behind "COMn": [Ports] COMn=<path> of the program ini file, else
// /dev/ttyS<n-1>.
QString ComDevicePath(int n);
