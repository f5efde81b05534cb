#pragma once
// Motorola S-record text as the flash loader takes it: every record becomes
// one flash loader packet ('S', type, count + 1, the address and data bytes,
// Crc16 with initial 0xFFFF high byte first; the record's own checksum is
// checked here and not sent). The records end with the first S9 record.
#include <QByteArray>
#include <QList>
#include <QString>

// What ParseFlashRecords() found. result is 0 for a usable file, else the
// flash engine's code: 43 (not a valid file), 47 (no S9 record), 48 (a
// record's checksum is wrong); problem then names the record and the fault.
struct FlashRecords {
    struct Record {
        char type = 0;       // '0' to '9'
        QByteArray packet;   // the flash loader packet of the record
        int position = 0;    // position in the text after the record's last data pair
    };
    int result = 0;
    QString problem;
    QList<Record> records;
    // A record was preceded by more than 512 characters that are not 'S'.
    bool longGap = false;
};

// Parses data[begin, end) record by record. Between records, characters other
// than 'S' are skipped, at most 1024 before each record. Hex digits are 0-9
// and A-F only; a count must be 1 to 0xFE and hold the record's address. Text
// after the S9 record is not read. The data are only read.
FlashRecords ParseFlashRecords(const QByteArray& data, int begin, int end);

// The address length of a record type ('1' -> 2, '2' -> 3, ...; 0 for '4').
int SRecordAddressLength(char type);
