#pragma once
// Fixtures of the flash dialog tests: synthetic loaders and the installation
// settings that name them, S-record text built from bytes, the COM port map
// of the program ini file, the interrupt question and a wait for a window
// that closes.
#include "support/pty.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <cstdint>

namespace flashfixture
{

// The image magic and initialisation text the tests install.
extern const QByteArray kMagic;
extern const QByteArray kInit;
// The question a flash dialog asks before a close interrupts its run.
extern const QString kInterruptQuestion;

// A synthetic 1466-byte loader: byte 1 is 0x03 (fast) or 0x0B (slow).
QByteArray Loader(bool fast);
// Writes both loaders into folder and an installation file (returned) that
// names them with the magic and initialisation text; extra is appended.
QString InstallFlash(const QString& folder, const QByteArray& extra = QByteArray());
// count pseudo-random bytes, the same for the same seed.
QByteArray Bytes(int count, uint32_t seed);
// Motorola S-record text for data at address 0: an S0 header, S1 records of
// 32 bytes, an S9 end record, lines ended by CR LF.
QByteArray Srec(const QByteArray& data);
// Points KELVAT_INI at "kelvat3.ini" in folder and KELVAT_INSTALL at an empty
// installation file there (no loader installed); returns the ini path.
QString UseTestFolder(const QString& folder);
// Sets "COMn" to device in [Ports] of the ini file at iniPath.
bool MapPort(const QString& iniPath, int n, const QString& device);

// Waits until the window closed and freed itself; false if it has not
// within 10 s.
template <typename T> bool Deleted(const QPointer<T>& window)
{
    return SpinUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        },
        10000);
}

} // namespace flashfixture
