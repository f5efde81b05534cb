#pragma once
// The drawing board's side of the configuration transfer: the board's
// serial port CommPort1 as the transfer's port, and the board's popup,
// dialogs and figures as its listener. The conversation itself is ConfigTransfer.
#include "designer/protocol/configtransfer.h"

#include <memory>

class Tpiirtopohja;

class BoardTransfer : public TransferPort, public TransferListener
{
public:
    explicit BoardTransfer(Tpiirtopohja& board);
    ~BoardTransfer() override;

    ConfigTransfer& Transfer() { return *transfer_; }

    bool Open(const QByteArray& settings) override;
    void Close() override;
    void Write(const QByteArray& frame) override;

    void ShowStatus(const QString& text, int mode) override;
    bool UpdateRoutes() override;
    void ShowProperties(Modem* modem, bool rebuild) override;
    void HideProperties() override;
    void ShowReceivedValue(char type, char cls, const QByteArray& value, int index) override;
    void ModemChanged(Modem* modem) override;
    void TestAnswer(const QByteArray& frame) override;

private:
    Tpiirtopohja& board_;
    std::unique_ptr<ConfigTransfer> transfer_;
};
