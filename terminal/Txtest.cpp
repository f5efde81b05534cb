#include "terminal/Txtest.h"

#include "platform/codepage.h"
#include "serial/comm95.h"
#include "host/mdiwindow.h"
#include "host/radiogroup.h"
#include "host/windowhost.h"
#include "terminal/portoptions.h"
#include "ui_Txtest.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QShortcut>

Ttxtestfrm* txtestfrm = nullptr;

namespace
{

// Long enough for a write held back by the line to be given up (it is asked
// to end) and for the driver to let the port go; never for ever.
constexpr unsigned long kWriterWaitMs = 15000;

void SetHint(QWidget* w, const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    w->setToolTip(bar < 0 ? hint : hint.left(bar));
    w->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

} // namespace

Tpikakirj::Tpikakirj(TCommPort* port, QObject* parent) : QThread(parent), Port(port) {}

Tpikakirj::~Tpikakirj()
{
    Terminate();
    wait();
}

void Tpikakirj::SetText(const QByteArray& text)
{
    Text = text;
}

void Tpikakirj::run()
{
    do {
        const bool written = Port->WriteDirect(Text, &stop_);
        ++writes_;
        // Nothing left the port (an empty text, a failing device): do not
        // turn a core into a heater while waiting for Stop.
        if (!written || Text.isEmpty())
            QThread::msleep(1);
    } while (!stop_.load());
    Text.clear();
}

Ttxtestfrm::Ttxtestfrm(QWidget* parent)
    : QWidget(parent), CommPort1(new TCommPort(this)), ui(new Ui::Ttxtestfrm)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    CommPort1->SetUser(QStringLiteral("radio test"));
    CommPort1->SetBaudrate(TCommPort::br__9600);
    CommPort1->SetRX_notify(512);
    CommPort1->SetTX_notify(512);
    CommPort1->SetDTRmode(TCommPort::dtrENABLE);
    CommPort1->Setvaliaika(200);
    CommPort1->Settaustaajo(false);
    for (QGroupBox* group :
         {ui->portinnro, ui->nopeus, ui->kattely, ui->parity, ui->databits, ui->stopbits}) {
        const QList<QRadioButton*> items =
            group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
        MakeOneTabStop({items.cbegin(), items.cend()});
    }
    connect(ui->Start, &QPushButton::clicked, this, &Ttxtestfrm::StartClick);
    connect(ui->Cancel, &QPushButton::clicked, this, &Ttxtestfrm::CancelClick);
    // Escape belongs to this window only, not to the terminals beside it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &Ttxtestfrm::CancelClick);
    if (Host() && !parent) {
        QMdiSubWindow* sub = Host()->AddChild(this);
        // A fixed frame: it can be minimised (and restored), not maximised.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint);
        sub->adjustSize();
        sub->setFixedSize(sub->size());
        FitInArea(sub);
    }
}

Ttxtestfrm::~Ttxtestfrm()
{
    // Destroyed without closing (the program ends): the writer must be gone
    // before the port it borrows.
    if (writer_) {
        writer_->Terminate();
        writer_->wait(kWriterWaitMs);
    }
    CommPort1->SetActive(false);
    if (txtestfrm == this)
        txtestfrm = nullptr;
    delete ui;
}

int Ttxtestfrm::Selected(QGroupBox* group) const
{
    const QList<QRadioButton*> items =
        group->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->isChecked())
            return i;
    }
    return 0;
}

void Ttxtestfrm::SetCancelHint(const QString& hint)
{
    SetHint(ui->Cancel, hint);
}

void Ttxtestfrm::ClaimPort()
{
    if (Host())
        Host()->ReleasePorts(ClaimedMask);
}

void Ttxtestfrm::ReturnPort()
{
    if (Host())
        Host()->RestorePorts(ClaimedMask);
}

void Ttxtestfrm::ApplySettings()
{
    CommPort1->SetPortin_nro(TCommPort::TPortnro(Selected(ui->portinnro)));
    CommPort1->SetBaudrate(TCommPort::TBaudRate(Selected(ui->nopeus)));
    ApplyHandshake(*CommPort1, Selected(ui->kattely)); // None, Hardware, Software
    CommPort1->Setpariteetti(TCommPort::TParityBits(Selected(ui->parity)));
    CommPort1->SetDatabits(Selected(ui->databits) == 0 ? TCommPort::db_7_Seven
                                                       : TCommPort::db_8_Eight);
    CommPort1->SetStopbits(Selected(ui->stopbits) == 1 ? TCommPort::sbTwo : TCommPort::sbOne);
    CommPort1->Settaustaajo(false);
}

void Ttxtestfrm::StartClick()
{
    if (Running)
        return;
    ClaimedMask = 1 << Selected(ui->portinnro);
    ClaimPort();
    QThread::msleep(100); // the terminals let the port go
    ApplySettings();
    CommPort1->SetActive(true);
    if (!CommPort1->IsOpen()) {
        // The port has said why; a writer on a closed port would only spin.
        ReturnPort();
        return;
    }
    Running = true;
    SetCancelHint(QStringLiteral("Stop sending|Stop continuously sending."));
    writer_ = std::make_unique<Tpikakirj>(CommPort1);
    writer_->SetText(ToCp1252(ui->TestChar->text()));
    writer_->start();
}

void Ttxtestfrm::StopTest()
{
    if (writer_) {
        writer_->Terminate();
        writer_->wait(kWriterWaitMs);
        if (writer_->isFinished())
            writer_.reset();
    }
    QThread::msleep(200);
    if (!writer_)
        CommPort1->SetActive(false);
    QThread::msleep(500);
    ReturnPort();
}

void Ttxtestfrm::CancelClick()
{
    if (!Running) {
        // The frame goes with the window: closing only the window inside
        // would leave an empty frame.
        CloseMdiWindow(this);
        return;
    }
    StopTest();
    Running = false;
    SetCancelHint(QStringLiteral("Cancel|Close this window."));
}

void Ttxtestfrm::FormClose()
{
    if (!Running)
        return;
    StopTest();
    Running = false;
}

void Ttxtestfrm::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}
