#pragma once
// A simulated modem for flash tests: plays the boot code and the flash
// loader on the master side of a pseudo-terminal, in a thread of its own.
// It echoes the loader and checks its size and CRC, switches speed as the
// loader's byte 1 says, checks every packet's CRC and rebuilds the image
// that the accepted records program. Faults are chosen in the config.
#include "ptysim.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

struct ModemSimConfig {
    enum class Fault {
        None,
        NoFlashOk,        // no answer to QXFLASH
        FlashNo,          // answers QXFLASH with "FLASH NO"
        FlashOkExtra,     // "FLASH OK" followed by more text
        NoSync,           // never answers a synchronisation byte
        SyncOnNth,        // answers only the count-th synchronisation byte
        WrongSizeEcho,    // echoes the size's high byte wrongly
        NoLoaderEcho,     // stops echoing at loader byte `atByte`
        WrongLoaderEcho,  // echoes loader byte `atByte` wrongly
        GoneAtLoaderByte, // the device vanishes at loader byte `atByte`
        NoEraseStatus,    // never reports the erase
        EraseFailed,      // reports 0xFF and four more bytes
        AckOnNthEnq,      // answers only the count-th ENQ
        NoEnqAck,         // never answers ENQ
        CrcOneByte,       // sends only the high byte of the loader CRC
        CrcSplit,         // sends the loader CRC's low byte 150 ms after the rest
        WrongCrc,         // reports a loader CRC one off
        GoneAtRecord,     // the device vanishes when record `atRecord` arrives
    };
    Fault fault = Fault::None;
    int count = 0;
    int atByte = 0;
    int atRecord = 0;
    // The answers to the sends of record `atRecord` (counted from 0), one per
    // send ("" is silence); once used up, the record is acknowledged. An
    // answer that ends in ACK programs the record.
    QList<QByteArray> answers;
    int answerDelayMs = 0;  // the answers to record `atRecord` come this late
    int eraseMs = 5;        // time the erase takes
    bool pace = false;      // hold every byte for its wire time at the current speed
};

class ModemSim : public PtySim
{
public:
    explicit ModemSim(const ModemSimConfig& config = ModemSimConfig());
    ~ModemSim() override;  // stops the thread

    // What the simulator saw; safe to call while it runs.
    struct Report {
        int received = 0;            // bytes received from the PC in all
        bool flashRequest = false;   // QXFLASH arrived
        int syncBytes = 0;           // synchronisation bytes received
        int announcedLength = -1;    // loader length from the size bytes
        QByteArray loader;           // loader bytes received
        bool loaderComplete = false;
        int loaderBaud = 0;          // speed after the erase, from loader byte 1
        int pcBaudAtEnq = 0;         // the line speed the PC had set at the first ENQ
        int enqCount = 0;
        int packets = 0;             // packets received (all sends)
        int badPackets = 0;          // packets with a wrong CRC
        QByteArray recordTypes;      // type of every acknowledged record, in order
        QByteArray header;           // data of the S0 record
        QMap<uint32_t, uint8_t> memory;  // programmed bytes
        bool endRecord = false;      // the S9 record was acknowledged
        bool endByte = false;        // 0xFE came after the S9 record
        QByteArray afterEnd;         // other bytes after the S9 record
        bool gone = false;           // the simulated device was removed
    };
    Report Snapshot() const;
    // The programmed bytes as a binary image from address 0 (gaps are 0).
    QByteArray Image() const;

private:
    enum class Phase { Sync, Size, Loader, Enq, Records, End, Dead };

    void Run() override;
    void Handle(uint8_t byte);
    void HandleSync(uint8_t byte);
    void HandleSize(uint8_t byte);
    void HandleLoader(uint8_t byte);
    void FinishLoader();
    void HandleEnq(uint8_t byte);
    void HandleRecordByte(uint8_t byte);
    void HandlePacket();
    void Accept(const QByteArray& packet);
    void Send(const QByteArray& bytes);
    void Gone();

    ModemSimConfig config_;
    mutable std::mutex mutex_;
    Report report_;

    Phase phase_ = Phase::Sync;
    int baud_ = 9600;
    QByteArray text_;      // recent bytes before synchronisation (QXFLASH)
    QByteArray sizeBytes_;
    QByteArray packet_;
    int recordIndex_ = 0;  // records acknowledged so far
    int sendsOfRecord_ = 0;
};
