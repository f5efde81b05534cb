// The buffer-size dialog on a terminal's port: the sizes shown, OK and
// Cancel, and a terminal that closed while the dialog was up.
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "terminal/rxtxsaat.h"
#include "terminal/terminal.h"

#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// Opens the buffer-size dialog on a terminal whose port is a live pseudo-terminal, and checks what
// OK, Cancel and Escape do to the port's sizes. init() builds a new dialog and a new terminal with
// COM3 open for each case, and cleanup() removes both. The dialog does not own the terminal, which
// may be deleted while the dialog is still up.
class TstRxtxsaat : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;
    PtyPair pty_;
    std::unique_ptr<Tpuskuriensaato> dialog_;
    // Turns null by itself when the terminal is deleted, so after a case that deletes it cleanup()
    // deletes a null pointer, which does nothing.
    QPointer<Tterminaali> terminal_;

    void Click(const char* button) { dialog_->findChild<QPushButton*>(button)->click(); }

private slots:
    void initTestCase()
    {
        QVERIFY(pty_.IsOpen());
        QVERIFY(ini_.MapCom(3, pty_.SlavePath()));
    }

    void init()
    {
        dialog_ = std::make_unique<Tpuskuriensaato>();
        terminal_ = new Tterminaali;
        // The port is chosen before it is opened; COM3 is the one initTestCase() mapped to the
        // pseudo-terminal.
        terminal_->CommPort1->SetPortin_nro(TCommPort::COM3);
        terminal_->CommPort1->SetActive(true);
        QVERIFY(terminal_->CommPort1->IsOpen());
    }

    void cleanup()
    {
        delete terminal_.data();
        dialog_.reset();
    }

    void form()
    {
        QCOMPARE(dialog_->windowTitle(), QString("CommPort buffers"));
        QVERIFY(dialog_->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!dialog_->isModal());
        QCOMPARE(dialog_->rx_pituus->minimum(), 0);
        QCOMPARE(dialog_->rx_pituus->maximum(), 10240);
        QCOMPARE(dialog_->tx_pituus->maximum(), 10240);
        // A transmit size of 0 would stall block sending for good.
        QCOMPARE(dialog_->tx_pituus->minimum(), 1);
    }

    void opensWithThePortsSizes()
    {
        dialog_->Open(terminal_);
        QVERIFY(dialog_->isVisible());
        QCOMPARE(dialog_->Terminal(), terminal_.data());
        QCOMPARE(dialog_->rx_pituus->value(), 1024);
        QCOMPARE(dialog_->tx_pituus->value(), 512);
    }

    void okSetsSizesAndNotify()
    {
        RecordingAnswerer answers;
        dialog_->Open(terminal_);
        dialog_->rx_pituus->setValue(2048);
        dialog_->tx_pituus->setValue(1024);
        Click("okbtn");
        QVERIFY(!dialog_->isVisible());
        TCommPort* port = terminal_->CommPort1;
        QCOMPARE(port->RX_puskurin_koko(), 2048);
        // OK sets the notify threshold along with the receive size, so both read 2048.
        QCOMPARE(port->RX_notify(), 2048);
        QCOMPARE(port->TX_puskurin_koko(), 1024);
        QVERIFY(port->IsOpen());
        QVERIFY(answers.Texts().isEmpty());
        // The port still carries bytes with the new sizes.
        terminal_->SendBlock("sized");
        QCOMPARE(pty_.Read(5, 10000), QByteArray("sized"));
    }

    void cancelAndEscLeaveThePort()
    {
        // Both ways out run on the same dialog and port, so the second round also shows that the
        // first left the port at 1024 and 512.
        for (bool esc : {false, true}) {
            dialog_->Open(terminal_);
            dialog_->rx_pituus->setValue(4000);
            dialog_->tx_pituus->setValue(3000);
            if (esc)
                QTest::keyClick(dialog_.get(), Qt::Key_Escape);
            else
                Click("peruuta");
            QVERIFY(!dialog_->isVisible());
            QCOMPARE(terminal_->CommPort1->RX_puskurin_koko(), 1024);
            QCOMPARE(terminal_->CommPort1->TX_puskurin_koko(), 512);
        }
    }

    void okAfterTheTerminalClosedOnlyHides()
    {
        dialog_->Open(terminal_);
        // The terminal goes while the dialog is open on it. Terminal() has to turn null, so that
        // OK finds no port to set and just hides the dialog.
        delete terminal_.data();
        QCOMPARE(dialog_->Terminal(), nullptr);
        dialog_->rx_pituus->setValue(2048);
        Click("okbtn");
        QVERIFY(!dialog_->isVisible());
    }

    void valuesOutOfRangeAreBroughtIn()
    {
        dialog_->Open(terminal_);
        // The spin boxes limit the values at once, 20000 to 10240 and 0 to 1, so OK passes on
        // sizes within the range.
        dialog_->rx_pituus->setValue(20000);
        dialog_->tx_pituus->setValue(0);
        Click("okbtn");
        QCOMPARE(terminal_->CommPort1->RX_puskurin_koko(), 10240);
        QCOMPARE(terminal_->CommPort1->TX_puskurin_koko(), 1);
    }
};

QTEST_MAIN(TstRxtxsaat)
#include "tst_rxtxsaat.moc"
