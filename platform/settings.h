#pragma once
// Where the program keeps its files and what the installation says.
//
// The program ini file is next to the executable, named after it with ".ini",
// when that folder is writable; otherwise in $XDG_CONFIG_HOME/kelvat3 (default
// ~/.config/kelvat3). The environment variable KELVAT_INI names another file
// (tests use it).
//
// Installation settings live in a file the user does not change by accident:
// KELVAT_INSTALL if set, else "kelvat3-install.ini" beside the executable if it
// exists, else /etc/kelvat3/install.ini. Missing settings read as empty.
#include <QByteArray>
#include <QString>

QString ProgramIniPath();
QString InstallSettingsPath();
QString ExecutableFolder();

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

// The device behind "COMn": [Ports] COMn=<path> of the program ini file, else
// /dev/ttyS<n-1>.
QString ComDevicePath(int n);
