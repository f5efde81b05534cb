#pragma once
// Project files (kpf) and single-modem files (kof): a header with the program
// name, in project files the project block, then one modem record per modem
// in list order (full records in project files, parameters-only records in
// single-modem files). Parents are stored by number: modems are numbered 1,
// 2, 3, ... in list order, bit 31 marking the master and bit 15 a mobile.
//
// Reading never changes anything but the network it is given, which the
// caller makes for the purpose: a file that does not read whole leaves the
// caller's board as it was. No window is needed.
#include <QByteArray>
#include <QString>

class ModemNetwork;

class ProjectFile
{
public:
    // Numbers stand for parents in 15 bits.
    static constexpr int MaxModems = 32767;
    // No real project comes near; a larger file is refused unread.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    enum class Status {
        Ok,
        Damaged,       // the bytes end inside an item, or say what no file holds
        TooManyModems, // whole records, but more of them than there are numbers
        Unreadable,    // the file could not be opened or read (why says)
    };

    // The whole file for network: header with text (cut at 79 bytes),
    // project block unless single, the records. Numbers the modems
    // (FileNumber and the parent numbers). False, with why, when a text is
    // too long for its length byte or there are more modems than numbers.
    static bool Encode(ModemNetwork& network, bool single, const QByteArray& header,
                       QByteArray& out, QString* why);

    // Reads a whole file's bytes into network, which must be empty; its
    // project record is read in project mode. Files without header (older
    // versions) read too. Parents are linked by number, then made safe: a
    // parent outside the file or one that closes a cycle is dropped, only
    // the first master counts and loses its route parent. On anything but
    // Ok, network holds whatever was read and is to be thrown away.
    static Status Decode(const QByteArray& data, bool single, ModemNetwork& network);

    // Decode of the file at path; Unreadable with why when it cannot be read.
    static Status ReadFile(const QString& path, bool single, ModemNetwork& network, QString* why);
    // Writes bytes to path through a temporary file and a rename: the old
    // file stays whole when anything fails and keeps its mode; a file
    // without write bits or one that is no regular file is refused
    // (WriteWholeFile). False with why.
    static bool WriteFile(const QString& path, const QByteArray& bytes, QString* why);
    // Reads the whole file at path (at most MaxFileSize bytes); anything but
    // a regular file is refused unopened. False with why.
    static bool ReadAll(const QString& path, QByteArray& out, QString* why);

    // The message for a damaged project or single-modem file, of which
    // nothing is taken.
    static QString CorruptionMessage();
    // The same for a damaged modem data file.
    static QString ModemDataCorruptionMessage();
    // Why a network of more than MaxModems modems is neither written nor read.
    static QString TooManyModemsMessage();
};
