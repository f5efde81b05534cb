#pragma once
// The scripts file "scripts.txt": twelve records one after the other, for
// Shift+F1 to Shift+F12, each a signed 32-bit little-endian length L and L
// bytes of text, with nothing before, between or after them. The Mixed flags
// live apart, in the program ini file's section "Script texts".
#include <QByteArray>
#include <QString>

#include <array>

constexpr int kScriptCount = 12;
using ScriptTexts = std::array<QByteArray, kScriptCount>;
using ScriptFlags = std::array<bool, kScriptCount>;

struct ScriptsFileContent {
    bool exists = false; // false: no file, every script empty
    int damagedAt = 0;   // 0: whole; n: record n (1..12) and the rest unreadable
    ScriptTexts texts;   // each up to its first zero byte
};

// "scripts.txt" in the folder of the program ini file.
QString ScriptsFilePath();

// Reads the file at path. A record whose length is negative, larger than the
// bytes left, or cut off by the end of the file ends the reading: the scripts
// before it stay as read, it and all after it are empty, and damagedAt names
// it. Nothing outside the file is ever read. A missing file gives exists false.
ScriptsFileContent ReadScriptsFile(const QString& path);

// The file's bytes for texts (each written whole, zero bytes included).
QByteArray EncodeScriptsFile(const ScriptTexts& texts);

// Writes texts to path through a temporary file that replaces the old file
// only once it is complete. Returns false, with the system's words in *error,
// when it could not be written; the old file then stays as it was.
bool WriteScriptsFile(const QString& path, const ScriptTexts& texts, QString* error);

// The Mixed flags from "Script texts" of the ini file at iniPath: key
// "SHIFT F"n is ticked when its value begins with "1".
ScriptFlags ReadScriptFlags(const QString& iniPath);

// Writes "1" or "0" for every key "SHIFT F1".."SHIFT F12"; false when the ini
// file could not be written.
bool WriteScriptFlags(const QString& iniPath, const ScriptFlags& flags);
