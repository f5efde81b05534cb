// The drawing board's serial link: its port, the port number with its menu
// and ini key, the status popup and the configuration transfer on the port.
#include "designer/protocol/boardport.h"
#include "designer/board/boardtransfer.h"
#include "designer/board/piirtopohja.h"
#include "designer/board/status.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "ui_kuva.h"

#include <QActionGroup>

namespace
{
const QString kSection = QStringLiteral("Properties");
const QString kPortKey = QStringLiteral("Port number");
} // namespace

void Tpiirtopohja::CreatePort()
{
    CommPort1 = new TCommPort(this);
    CommPort1->SetUser(QStringLiteral("drawing board"));
    SetUpBoardPort(*CommPort1);
    auto* ports = new QActionGroup(this);
    const QList<QAction*> items = ui->Porttinumero1->actions();
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setData(i + 1);
        ports->addAction(items[i]);
    }
    connect(ports, &QActionGroup::triggered, this, &Tpiirtopohja::COM11Click);
    PortNumber = IniFile(ProgramIniPath()).ReadInteger(kSection, kPortKey, 1);
    // A number outside the menu checks no item; the next transfer refuses it.
    if (PortNumber >= 1 && PortNumber <= items.size())
        items[PortNumber - 1]->setChecked(true);
}

void Tpiirtopohja::COM11Click(QAction* item)
{
    item->setChecked(true);
    PortNumber = item->data().toInt();
    IniFile(ProgramIniPath()).WriteInteger(kSection, kPortKey, PortNumber);
}

bool Tpiirtopohja::SetPortNumber(int number)
{
    return ::SetPortNumber(*CommPort1, number);
}

bool Tpiirtopohja::SetPortSettings(const QByteArray& settings)
{
    return ::SetPortSettings(*CommPort1, settings);
}

void Tpiirtopohja::ShowStatus(const QString& text, int mode)
{
    if (info)
        info->ShowStatus(text, mode);
}

void Tpiirtopohja::TransmitValues()
{
    Transfer().TransmitValues();
}

void Tpiirtopohja::Haearvot1Click()
{
    Transfer().ReceiveValues();
}

ConfigTransfer& Tpiirtopohja::Transfer()
{
    if (!transfer_)
        transfer_ = std::make_unique<BoardTransfer>(*this);
    return transfer_->Transfer();
}
