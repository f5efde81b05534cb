// The board's route commands: they pass through to the route computation
// and then let the figures show what it left in the model.
#include "designer/model/kmffile.h"
#include "designer/board/kuvio.h"
#include "designer/board/piirtopohja.h"
#include "platform/codepage.h"
#include "serial/comm95.h"
#include "ui_kuva.h"

bool Tpiirtopohja::VirtualRoutingMode() const
{
    return IsVirtualRouting(Project);
}

void Tpiirtopohja::SyncRouteViews()
{
    for (Modem* m = Modems; m; m = m->Next)
        if (TKuvio* figure = FigureOf(m))
            figure->SyncRouteList();
}

void Tpiirtopohja::Reitit1Click()
{
    Routes.Reitit1Click();
    DrawNetwork();
}

void Tpiirtopohja::Nytreitti1Click()
{
    Modem* modem = CurrentModem;
    Routes.ShowRoute(modem);
    DrawNetwork();
    CurrentModem = nullptr;
}

void Tpiirtopohja::NytReitti2Click()
{
    CurrentModem = ActiveModem;
    Nytreitti1Click();
}

// ------------------------------------------------------------ network tests

namespace
{
// The board as the network tests see it.
class BoardTestHost : public NetTestHost
{
public:
    explicit BoardTestHost(Tpiirtopohja& board) : board_(board) {}
    void Write(const QByteArray& message) override { board_.WriteTestMessage(message); }
    void ShowStatus(const QString& text, int mode) override { board_.ShowStatus(text, mode); }
    void UpdateRoutes() override { board_.Reitit1Click(); }
    void TestMenuChanged() override
    {
        // The menu widget carries it: a hidden menu's action is never enabled.
        board_.Form()->Testnet1->setEnabled(board_.Tests().TestMenuEnabled);
    }

private:
    Tpiirtopohja& board_;
};
} // namespace

CNetTest& Tpiirtopohja::Tests()
{
    if (!tests_) {
        testHost_ = std::make_unique<BoardTestHost>(*this);
        tests_ = std::make_unique<CNetTest>(*this, *testHost_, Types.Folders());
    }
    return *tests_;
}

void Tpiirtopohja::SetUpTestMenu()
{
    // Held hidden (and disabled) by the form: no command shows it.
    ui->Testnet1->menuAction()->setVisible(false);
    connect(ui->Testnet1, &QMenu::aboutToShow, this, &Tpiirtopohja::Testnet1Click);
    connect(ui->Ping1, &QAction::triggered, this, &Tpiirtopohja::Ping1Click);
    connect(ui->PingAll1, &QAction::triggered, this, &Tpiirtopohja::PingAll1Click);
    connect(ui->Selecttest1, &QMenu::triggered, this, &Tpiirtopohja::AdditionalTestClick);
}

void Tpiirtopohja::Testnet1Click()
{
    CNetTest& tests = Tests();
    const bool items = tests.Testnet1Click();
    for (QAction* a : {ui->Ping1, ui->PingAll1, ui->Selecttest1->menuAction()})
        a->setEnabled(items);
    if (!items || testMenuBuiltFor_ == tests.TestMenuType)
        return;
    testMenuBuiltFor_ = tests.TestMenuType;
    ui->Selecttest1->clear();
    for (const TestMenuItem& item : tests.TestMenu)
        ui->Selecttest1->addAction(FromCp1252(item.Caption))->setData(item.Number);
}

void Tpiirtopohja::Ping1Click()
{
    Tests().Ping1Click();
}

void Tpiirtopohja::PingAll1Click()
{
    Tests().PingAll1Click();
}

void Tpiirtopohja::AdditionalTestClick(QAction* item)
{
    if (item)
        Tests().AdditionalTestClick(item->data().toInt());
}

void Tpiirtopohja::TestAnswer(const QByteArray& frame)
{
    Tests().TestAnswer(frame);
}

void Tpiirtopohja::WriteTestMessage(const QByteArray& message)
{
    // Handed to the port as it is: the tests open no port of their own.
    if (CommPort1)
        CommPort1->QueueWrite(message);
}

void Tpiirtopohja::TestsForget(const Modem* modem)
{
    if (tests_)
        tests_->ModemDeleted(modem);
}
