// The radio test window: the test text back to back on the far end of a
// pseudo-terminal, the port taken from a terminal and given back, Stop while
// the line is held up, and the settings it gives the port.
#include "serial/comm95.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "terminal/Txtest.h"
#include "terminal/portoptions.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace
{

const int kWait = 10000;

void Choose(Ttxtestfrm& w, const char* group, int index)
{
    QGroupBox* box = w.findChild<QGroupBox*>(QString::fromLatin1(group));
    QVERIFY(box);
    const QList<QRadioButton*> items =
        box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(index < items.size());
    items.at(index)->setChecked(true);
}

QPushButton* Button(Ttxtestfrm& w, const char* name)
{
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TstTxtest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void testTextBackToBack_data();
    void testTextBackToBack();
    void terminalLosesAndGetsBackItsPort();
    void stopWhileFarEndDoesNotRead();
    void settingsOnThePort();
    void portThatDoesNotOpen();
    void closingStopsAndClearsGlobal();
    void escapeBelongsToTheWindow();
    void idleCancelClosesTheFrame_data();
    void idleCancelClosesTheFrame();
    void tabStopsOnTheCheckedButtons();

private:
    TempProgramIni ini_{QStringLiteral("kelvat3.ini")};
    PtyPair pty_[2];
    std::unique_ptr<TPohjafrm> main_;
    std::unique_ptr<RecordingAnswerer> answers_; // no test may wait on a box
};

void TstTxtest::initTestCase()
{
    QVERIFY(ini_.IsValid());
    for (PtyPair& p : pty_)
        QVERIFY(p.IsOpen());
    QVERIFY(
        ini_.WritePorts(pty_, "COM5=" + QFile::encodeName(ini_.FilePath("no-such-tty")) + "\r\n"));
}

void TstTxtest::init()
{
    answers_.reset(); // the old one would uninstall the new one
    answers_ = std::make_unique<RecordingAnswerer>();
    main_ = std::make_unique<TPohjafrm>(QStringList{"kelvat3"});
    Pohjafrm = main_.get();
}

void TstTxtest::cleanup()
{
    delete txtestfrm;
    QVERIFY(!txtestfrm);
    Pohjafrm = nullptr;
    main_.reset();
    for (PtyPair& p : pty_)
        p.Read(0, 50);
    const QStringList said = answers_->Texts();
    answers_.reset();
    QVERIFY2(said.isEmpty(), qPrintable(said.join(" / ")));
}

void TstTxtest::testTextBackToBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("u") << "u";
    QTest::newRow("AB") << "AB";
}

void TstTxtest::testTextBackToBack()
{
    QFETCH(QString, text);
    txtestfrm = new Ttxtestfrm;
    Ttxtestfrm& w = *txtestfrm;
    w.findChild<QLineEdit*>("TestChar")->setText(text);
    Button(w, "Start")->click();
    QVERIFY(w.Running);
    QCOMPARE(w.ClaimedMask, 1);
    QCOMPARE(Button(w, "Cancel")->toolTip(), QString("Stop sending"));
    const QByteArray wire = pty_[0].Read(4000, kWait);
    Button(w, "Cancel")->click();
    QVERIFY(!w.Running);
    QCOMPARE(Button(w, "Cancel")->toolTip(), QString("Cancel"));
    QVERIFY(!w.CommPort1->IsOpen());
    QVERIFY(wire.size() >= 4000);
    const QByteArray pattern = text.toLatin1();
    for (int i = 0; i < wire.size(); ++i)
        QVERIFY2(wire.at(i) == pattern.at(i % pattern.size()), qPrintable(QString::number(i)));
    QCOMPARE(txtestfrm, &w); // Stop keeps the window
}

void TstTxtest::terminalLosesAndGetsBackItsPort()
{
    Tterminaali* t = new Tterminaali;
    SetPortIndex(*t->CommPort1, 0);
    t->CommPort1->SetActive(true);
    QVERIFY(t->CommPort1->IsOpen());
    main_->AddChild(t);
    const QColor normal = t->Teksti()->palette().color(QPalette::Base);
    txtestfrm = new Ttxtestfrm;
    Ttxtestfrm& w = *txtestfrm;
    Button(w, "Start")->click();
    QVERIFY(w.Running);
    QVERIFY(!t->CommPort1->IsOpen());
    QCOMPARE(t->Teksti()->palette().color(QPalette::Base), QColor(128, 128, 128));
    QVERIFY(!pty_[0].Read(100, kWait).isEmpty());
    // A change of port during the test: the port taken is the one given back.
    Choose(w, "portinnro", 1);
    Button(w, "Cancel")->click();
    QCOMPARE(w.ClaimedMask, 1);
    QVERIFY(t->CommPort1->IsOpen());
    QCOMPARE(t->Teksti()->palette().color(QPalette::Base), normal);
}

void TstTxtest::stopWhileFarEndDoesNotRead()
{
    txtestfrm = new Ttxtestfrm;
    Ttxtestfrm& w = *txtestfrm;
    w.findChild<QLineEdit*>("TestChar")->setText(QString(256, 'x'));
    Button(w, "Start")->click();
    QVERIFY(w.Running);
    // Nobody reads the far end: the line fills up and the writer's write is
    // held back, yet Stop returns and the port closes.
    Tpikakirj* writer = w.Writer();
    QVERIFY(writer);
    quint64 seen = 0;
    QVERIFY(SpinUntil(
        [&] {
            const quint64 now = writer->Writes();
            const bool stuck = now == seen && now > 0;
            seen = now;
            QThread::msleep(100);
            return stuck;
        },
        kWait * 3));
    Button(w, "Cancel")->click();
    QVERIFY(!w.Running);
    QVERIFY(!w.Writer());
    QVERIFY(!w.CommPort1->IsOpen());
}

void TstTxtest::settingsOnThePort()
{
    txtestfrm = new Ttxtestfrm;
    Ttxtestfrm& w = *txtestfrm;
    QCOMPARE(w.CommPort1->taustaajo(), false);
    QCOMPARE(w.CommPort1->DTRmode(), TCommPort::dtrENABLE);
    Choose(w, "portinnro", 1);
    Choose(w, "nopeus", 9);
    Choose(w, "stopbits", 1);
    Choose(w, "kattely", 1);
    Button(w, "Start")->click();
    QVERIFY(w.Running);
    QCOMPARE(w.ClaimedMask, 2);
    QCOMPARE(w.CommPort1->Portin_nro(), TCommPort::COM2);
    QCOMPARE(w.CommPort1->Baudrate(), TCommPort::br115200);
    QCOMPARE(w.CommPort1->Stopbits(), TCommPort::sbTwo);
    QCOMPARE(w.CommPort1->RTSmode(), TCommPort::rtsHANDSHAKE);
    QCOMPARE(w.CommPort1->Kattely(), TCommPort::fcNone);
    QCOMPARE(w.CommPort1->Databits(), TCommPort::db_8_Eight);
    QCOMPARE(w.CommPort1->pariteetti(), TCommPort::_pbNone);
    Button(w, "Cancel")->click();
    // A pseudo-terminal keeps 8 data bits without parity and says so; the
    // port is given the settings all the same.
    Choose(w, "kattely", 2);
    Choose(w, "stopbits", 0);
    Choose(w, "databits", 0);
    Choose(w, "parity", 2);
    Button(w, "Start")->click();
    QCOMPARE(w.CommPort1->RTSmode(), TCommPort::rtsDISABLE);
    QCOMPARE(w.CommPort1->Kattely(), TCommPort::fcXONXOFF);
    QCOMPARE(w.CommPort1->Stopbits(), TCommPort::sbOne);
    QCOMPARE(w.CommPort1->Databits(), TCommPort::db_7_Seven);
    QCOMPARE(w.CommPort1->pariteetti(), TCommPort::pbEven);
    Button(w, "Cancel")->click();
    QVERIFY(!w.Running);
    answers_->Clear();
}

void TstTxtest::portThatDoesNotOpen()
{
    txtestfrm = new Ttxtestfrm;
    Ttxtestfrm& w = *txtestfrm;
    Choose(w, "portinnro", 4);
    Button(w, "Start")->click();
    QVERIFY(!w.Running);
    QVERIFY(!w.Writer());
    QCOMPARE(answers_->Requests().size(), 1);
    QVERIFY(answers_->Texts().first().contains("COM5"));
    answers_->Clear();
}

void TstTxtest::closingStopsAndClearsGlobal()
{
    txtestfrm = new Ttxtestfrm;
    QPointer<Ttxtestfrm> w = txtestfrm;
    Button(*w, "Start")->click();
    QVERIFY(w->Running);
    QVERIFY(!pty_[0].Read(10, kWait).isEmpty());
    // The window closes (Cancel while idle would too): writer stopped, port
    // closed and the window freed with its global.
    w->parentWidget()->close();
    QVERIFY(SpinUntil([&] { return w.isNull(); }, kWait));
    QVERIFY(!txtestfrm);
    pty_[0].Read(0, 300);
    QCOMPARE(pty_[0].Read(0, 300), QByteArray());
}

void TstTxtest::escapeBelongsToTheWindow()
{
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    // Another child of the main window, as a terminal's text view would be.
    auto* other = new QPlainTextEdit;
    main_->AddChild(other);
    txtestfrm = new Ttxtestfrm;
    QPointer<Ttxtestfrm> w = txtestfrm;
    // Escape typed there stays there.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!w.isNull());
    // In the radio test window it is Cancel, which closes the idle window.
    QLineEdit* text = w->findChild<QLineEdit*>("TestChar");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(SpinUntil([&] { return w.isNull(); }, kWait));
}

void TstTxtest::idleCancelClosesTheFrame_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
}

// Cancel after a test has stopped, and Cancel with none run, take the window
// and its frame off the main window: nothing of it is left to see.
void TstTxtest::idleCancelClosesTheFrame()
{
    QFETCH(bool, escape);
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    txtestfrm = new Ttxtestfrm;
    QPointer<Ttxtestfrm> w = txtestfrm;
    QPointer<QWidget> frame = w->parentWidget();
    QVERIFY(frame && frame->isVisible());
    QMdiArea* area = main_->MdiArea();
    const auto cancel = [&] {
        if (escape) {
            w->findChild<QLineEdit*>("TestChar")->setFocus();
            QTest::keyClick(w->findChild<QLineEdit*>("TestChar"), Qt::Key_Escape);
        } else {
            Button(*w, "Cancel")->click();
        }
    };
    Button(*w, "Start")->click();
    QVERIFY(w->Running);
    cancel(); // stops the test; the window stays
    QVERIFY(!w->Running);
    QVERIFY(w && w->isVisible() && frame->isVisible());
    QCOMPARE(area->subWindowList().size(), 1);
    cancel();
    // (Deleted later: the wait lets that happen outside an event loop too.)
    QTRY_VERIFY_WITH_TIMEOUT(frame.isNull() && w.isNull(), kWait);
    QVERIFY(area->subWindowList().isEmpty());
    QVERIFY(!txtestfrm);
}

// Each radio group is one Tab stop, on its checked button.
void TstTxtest::tabStopsOnTheCheckedButtons()
{
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    txtestfrm = new Ttxtestfrm;
    Choose(*txtestfrm, "nopeus", 4);
    QPushButton* start = Button(*txtestfrm, "Start");
    start->setFocus(Qt::TabFocusReason);
    QStringList radios;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == start)
            break;
        if (auto* b = qobject_cast<QRadioButton*>(now))
            radios << b->parentWidget()->objectName() + ":" + b->text();
    }
    QCOMPARE(radios, QStringList({"portinnro:COM 1", "nopeus:4800", "kattely:None",
                                  "parity:None", "databits:8", "stopbits:1"}));
}

QTEST_MAIN(TstTxtest)
#include "tst_txtest.moc"
