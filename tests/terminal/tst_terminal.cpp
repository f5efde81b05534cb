// Terminal windows on pseudo-terminals: what reaches the display and the log,
// what goes out on the line, program mode and closing.
#include "platform/codepage.h"
#include "platform/fakeserial.h"
#include "platform/termbits2.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/fifoguard.h"
#include "support/filesizelimit.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"
#include "terminal/asetus.h"
#include "terminal/portoptions.h"
#include "terminal/terminal.h"
#include "terminal/terminaledit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <termios.h>

namespace
{
// Upper limit for waits that end as soon as their condition holds, so its length costs time only
// in a failing run. Checks that nothing arrives use short times instead.
const int kWait = 10000;

// One display run: its text and colour code (0 black, 1 blue, 2 maroon).
struct Run {
    QString text;
    int colour;
};

// Compares exact colours. Any other colour gives -1, so that it shows up in a comparison instead
// of passing as black. Text without a colour of its own has Qt's default brush, which is black,
// and gives 0.
int CodeOf(const QColor& c)
{
    if (c == QColor(0, 0, 255))
        return 1;
    if (c == QColor(128, 0, 0))
        return 2;
    return c == QColor(0, 0, 0) ? 0 : -1;
}

// The display as runs of one colour ("\n" between lines).
QList<Run> RunsOf(const QPlainTextEdit* view)
{
    QList<Run> runs;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        // A line break is appended to the run before it and never starts one, so its own colour is
        // not recorded. If the display begins with an empty line there is no run yet, and an empty
        // black one is made to hold the break.
        if (b != view->document()->begin()) {
            if (runs.isEmpty())
                runs.append({QString(), 0});
            runs.last().text += QLatin1Char('\n');
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Qt may split text of one colour into several fragments. Joining them, also across
            // line breaks, makes the result depend on colours alone: "A", an empty line and "B" in
            // black are one run.
            const int code = CodeOf(f.charFormat().foreground().color());
            if (!runs.isEmpty() && runs.last().colour == code)
                runs.last().text += f.text();
            else
                runs.append({f.text(), code});
        }
    }
    return runs;
}

QString Describe(const QList<Run>& runs)
{
    // Gives one comparable line, such as "0:A|1:\01|0:B" for a blue code between black letters.
    // Breaks are written as a backslash and n, which keeps a failure message on one line.
    QStringList parts;
    for (const Run& r : runs)
        parts << QStringLiteral("%1:%2").arg(r.colour).arg(QString(r.text).replace('\n', "\\n"));
    return parts.join(QLatin1Char('|'));
}

} // namespace

// Three pseudo-terminals serve as COM1 to COM3 for all cases, while each case makes its own
// terminal window. Receiving is tested on COM1, sending on COM2 and program mode on COM3; COM6 and
// COM7 are fake ports installed by the cases that need line changes or a failing device. Because
// the pairs are shared, cleanup() has to empty them between cases.
class TestTerminal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void display_data();
    void display();
    void stampsEveryBatchWithoutInterval();
    void lineBreakAfterSilenceThenStamp();
    void emptyTickChangesNothing();
    void logHoldsWhatTheDisplayGot();
    void logWriteFailureStopsOnce();
    void logRefusesWhatSavesRefuse_data();
    void logRefusesWhatSavesRefuse();
    void trimsByWholeLines();
    void typing_data();
    void typing();
    void pasteGoesOutWithEcho();
    void everyPasteGestureSends_data();
    void everyPasteGestureSends();
    void inputMethodTextIsTyped_data();
    void inputMethodTextIsTyped();
    void cancelStopsTheRest();
    void programModeRoundTrip();
    void captionFormat();
    void releaseAndRestore();
    void exitQueryKeepsPortOpen();
    void largerReadsShownWhole();
    void printsSelectionOnly();
    void rtsToggleAroundWrites();
    void lostPortLeavesSendingFree();
    void receiveSizeZeroTakesNothing();

private:
    // Collects the program's messages. A case that expects one compares and clears it; what is
    // left is printed by cleanup() as a warning and does not fail the case.
    std::unique_ptr<RecordingAnswerer> answers_;
    // A terminal on COM n (1-based) with its port open, not shown.
    std::unique_ptr<Tterminaali> Open(int n);
    // Writes each batch and waits until the display has taken it.
    bool Feed(Tterminaali& t, PtyPair& pty, const QByteArrayList& batches);

    TempProgramIni ini_{QStringLiteral("kelvat3.ini")};
    // pty_[n - 1] is the far end of COM n.
    PtyPair pty_[3];
};

void TestTerminal::initTestCase()
{
    // When a check fails here, Qt Test runs none of the cases, so they can rely on the ini file
    // and the open pairs.
    QVERIFY(ini_.IsValid());
    answers_ = std::make_unique<RecordingAnswerer>();
    for (PtyPair& p : pty_)
        QVERIFY(p.IsOpen());
    QVERIFY(ini_.WritePorts(pty_));
}

// Qt Test calls this after every case and every data row. A count of 0 makes Read() collect
// whatever comes within the given time instead of waiting for a number of bytes.
void TestTerminal::cleanup()
{
    if (!answers_->Texts().isEmpty())
        qWarning() << "messages:" << answers_->Texts();
    answers_->Clear();
    for (PtyPair& p : pty_)
        p.Read(0, 50); // nothing left over for the next case
}

std::unique_ptr<Tterminaali> TestTerminal::Open(int n)
{
    auto t = std::make_unique<Tterminaali>();
    // The unique_ptr owns the window; deleting itself on close as well would free it twice.
    t->setAttribute(Qt::WA_DeleteOnClose, false);
    t->resize(550, 306);
    // The index counts from 0, so COM1 is 0. It is set before SetActive(), which opens the port
    // chosen by then. Success is not reported here; a case that depends on it checks IsOpen().
    SetPortIndex(*t->CommPort1, n - 1);
    t->CommPort1->SetActive(true);
    return t;
}

// Returns false if the write fails or the display does not change in time. Each batch must
// therefore change the display: a lone LF after a CR, which is dropped, would run into the time
// limit.
bool TestTerminal::Feed(Tterminaali& t, PtyPair& pty, const QByteArrayList& batches)
{
    for (const QByteArray& b : batches) {
        const QString before = t.Teksti()->toPlainText();
        const int chars = t.Teksti()->document()->characterCount();
        if (!pty.Write(b))
            return false;
        // Each batch arrives in a read of its own: wait until it was shown.
        if (!SpinUntil(
                [&] {
                    // The count is the cheap test and settles most rounds; the full text is
                    // compared only when the count is the same.
                    return t.Teksti()->document()->characterCount() != chars ||
                           t.Teksti()->toPlainText() != before;
                },
                kWait))
            return false;
        // The change may be seen while the batch is still being worked on. With a receive tick of
        // about 20 ms this leaves three ticks before the next batch, so the two cannot fall into
        // one read.
        SpinEvents(60);
    }
    return true;
}

void TestTerminal::display_data()
{
    // The view is 0 for ASCII, 1 for hex and 2 for mixed; the expected runs are written as
    // Describe() gives them.
    QTest::addColumn<int>("view");
    QTest::addColumn<QByteArrayList>("batches");
    QTest::addColumn<QString>("runs");
    QTest::newRow("ascii A B CR LF C") << 0 << QByteArrayList{"AB\r\nC"} << "0:AB\\nC";
    // The break is made at the CR, and the LF belonging to it comes in a later read. The terminal
    // has to remember the CR across reads, or this would show an empty line.
    QTest::newRow("ascii CR then LF in next batch")
        << 0 << QByteArrayList{"AB\r", "\nC"} << "0:AB\\nC";
    QTest::newRow("ascii CR CR") << 0 << QByteArrayList{"A\r\rB"} << "0:A\\n\\nB";
    QTest::newRow("ascii lone LF") << 0 << QByteArrayList{"A\nB"} << "0:A\\nB";
    // Only an LF straight after a CR is dropped. After another LF it is a break of its own, so an
    // empty line appears here.
    QTest::newRow("ascii LF-only device") << 0 << QByteArrayList{"AB\n", "\nC"} << "0:AB\\n\\nC";
    // The length is given because the text would otherwise end at the NUL. NUL and ESC each take
    // one blank, and 0xE4 becomes its letter.
    QTest::newRow("ascii NUL ESC 0xE4")
        << 0 << QByteArrayList{QByteArray("a\0\x1b\xe4", 4)} << QString::fromUtf8("0:a  \xc3\xa4");
    // In hex the break comes before the code of the CR, so 0D opens the new line.
    QTest::newRow("hex A CR B") << 1 << QByteArrayList{"A\rB"} << "1:\\41\\n\\0D\\42";
    QTest::newRow("mixed A 01 B") << 2
                                  << QByteArrayList{"A\x01"
                                                    "B"}
                                  << "0:A|1:\\01|0:B";
    // Mixed view shows 7F as a character but 80 as a code, and an LF is only its code, without a
    // line break.
    QTest::newRow("mixed 7F 80 LF") << 2 << QByteArrayList{"\x7f\x80\n"} << "0:\x7f|1:\\80\\0A";
}

void TestTerminal::display()
{
    QFETCH(int, view);
    QFETCH(QByteArrayList, batches);
    QFETCH(QString, runs);
    auto t = Open(1);
    QVERIFY(t->CommPort1->IsOpen());
    // Set before the bytes arrive: the view type applies to what is shown from then on and does
    // not redraw older text.
    t->ViewType = view;
    QVERIFY(Feed(*t, pty_[0], batches));
    QCOMPARE(Describe(RunsOf(t->Teksti())), runs);
}

void TestTerminal::stampsEveryBatchWithoutInterval()
{
    auto t = Open(1);
    t->TimeStamp = true;
    QVERIFY(Feed(*t, pty_[0], {"one\r", "\ntwo"}));
    const QList<Run> runs = RunsOf(t->Teksti());
    // Stamp, "one" with its break, stamp, "two": without a silence interval each batch gets a
    // stamp.
    QCOMPARE(runs.size(), 4);
    QCOMPARE(runs[0].colour, 2);
    // The time itself varies from run to run, so only the brackets are checked.
    QVERIFY(runs[0].text.startsWith('(') && runs[0].text.endsWith(')'));
    QCOMPARE(runs[1].text, QString("one\n"));
    QCOMPARE(runs[2].colour, 2);
    QCOMPARE(runs[3].text, QString("two")); // the LF after the CR made no second break
}

void TestTerminal::lineBreakAfterSilenceThenStamp()
{
    auto t = Open(1);
    t->TimeStamp = true;
    // Long enough for the first check to run before the break comes: Feed() returns about 60 ms
    // after the text was shown.
    t->cr_interval->setInterval(700);
    QVERIFY(Feed(*t, pty_[0], {"first"}));
    QCOMPARE(Describe(RunsOf(t->Teksti())), QString("0:first")); // no stamp before a break
    QVERIFY(SpinUntil([&] { return t->Teksti()->toPlainText() == "first\n"; }, kWait));
    // The timer stops after its break, so a long silence gives one empty line and not a row of
    // them.
    QVERIFY(!t->cr_interval->isActive());
    QVERIFY(Feed(*t, pty_[0], {"second"}));
    const QList<Run> runs = RunsOf(t->Teksti());
    // "first" with its break, the stamp, "second". With an interval set, the stamp waits for the
    // break that the silence made.
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs[1].colour, 2);
    QCOMPARE(runs[2].text, QString("second"));
}

void TestTerminal::emptyTickChangesNothing()
{
    auto t = Open(1);
    t->cr_interval->setInterval(5000);
    SpinEvents(200); // many ticks that bring nothing
    // Only received bytes may start the timer. If empty reads did so too, a quiet line would get
    // breaks without any text.
    QVERIFY(!t->cr_interval->isActive());
    QVERIFY(t->Teksti()->toPlainText().isEmpty());
    // An interval of 0 never runs the timer, whatever arrives.
    t->cr_interval->setInterval(0);
    QVERIFY(Feed(*t, pty_[0], {"x"}));
    QVERIFY(!t->cr_interval->isActive());
}

void TestTerminal::logHoldsWhatTheDisplayGot()
{
    auto t = Open(1);
    const QString path = ini_.FilePath("logifile.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Must be gone afterwards: the expected bytes below do not begin with it, so starting a
        // log empties the file.
        old.write("old log");
    }
    QVERIFY(t->StartLog(path));
    QVERIFY(t->Logilappu()->isVisibleTo(t.get()));
    QCOMPARE(t->Logilappu()->toPlainText(), QString("Logifile write in progress\n0 Bytes"));
    t->ViewType = 1;
    QVERIFY(Feed(*t, pty_[0], {"A\rB"}));
    t->ViewType = 0;
    QVERIFY(Feed(*t, pty_[0], {"x\r", "\ny\xe4"}));
    t->ViewType = 2; // a block of several runs
    QVERIFY(Feed(*t, pty_[0],
                 {"A\x01"
                  "B"}));
    // Hex gives 3 + 2 + 6 = 11 bytes, ASCII 5 and mixed 5, so the label ends at 21 Bytes. Breaks
    // are logged as CR LF and 0xE4 as one byte. The literal is split after \xe4 because the A
    // would otherwise be read as a further hex digit.
    const QByteArray want = "\\41\r\n\\0D\\42x\r\ny\xe4"
                            "A\\01B"; // the dropped LF is not logged
    // Read while the log is still open, so the bytes must reach the file without waiting for
    // StopLog().
    QCOMPARE(ReadAll(path), want);
    QCOMPARE(t->LogBytes(), want.size());
    // The label may follow the byte count a little later, hence the wait.
    QVERIFY(SpinUntil(
        [&] {
            return t->Logilappu()->toPlainText() ==
                   QStringLiteral("Logifile write in progress\n%1 Bytes").arg(want.size());
        },
        kWait));
    t->StopLog();
    QVERIFY(!t->Logging());
    QVERIFY(!t->Logilappu()->isVisibleTo(t.get()));
}

void TestTerminal::logWriteFailureStopsOnce()
{
    auto t = Open(1);
    const QString path = ini_.FilePath("full.txt");
    {
        // The log cannot grow, as on a full disk: its writes fail (EFBIG).
        FileSizeLimit full(0);
        // Succeeds even with a limit of 0, since creating an empty file writes nothing. The
        // failure comes with the first logged byte.
        QVERIFY(t->StartLog(path));
        QVERIFY(Feed(*t, pty_[0], {"a"}));
        QVERIFY(Feed(*t, pty_[0], {"b"}));
    }
    QVERIFY(!t->Logging());
    // Two batches arrived but there is one message: the first failure ends the log, so the second
    // batch no longer tries to write.
    QCOMPARE(answers_->Texts().size(), 1);
    answers_->Clear();
    QCOMPARE(t->Teksti()->toPlainText(), QString("ab")); // the display goes on
}

void TestTerminal::logRefusesWhatSavesRefuse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("device (a link to one)") << "device";
    QTest::newRow("file without write bits") << "0444";
}

void TestTerminal::logRefusesWhatSavesRefuse()
{
    QFETCH(QString, kind);
    auto t = Open(1);
    QString path = ini_.FilePath("refused.txt");
    std::unique_ptr<FifoGuard> pipe;
    QString want = "Cannot write file \"" + path + "\": Not a regular file";
    if (kind == "pipe") {
        // Comes as the pipe's reader: an open of the pipe ends instead of hanging.
        pipe = std::make_unique<FifoGuard>(path, FifoGuard::Opener::Writer);
        QVERIFY(pipe->Made());
    } else if (kind == "device") {
        // A name with the dialog's suffix, so that the dialog adds none.
        QVERIFY(QFile::link("/dev/null", path));
    } else {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old log");
        old.close();
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        want = "The file \"" + path + "\" is read-only";
    }
    answers_->Clear();
    // Logfile1Click() does not return until its dialog is closed. The timer fires inside the
    // dialog's own event loop, picks the file and accepts; the locals captured by reference are
    // still alive then.
    QTimer::singleShot(0, t.get(), [&] {
        auto* d = t->findChild<QFileDialog*>(QStringLiteral("talleta"));
        QVERIFY(d && d->isVisible());
        d->setOption(QFileDialog::DontConfirmOverwrite); // its own question is not ours
        d->selectFile(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    t->Logfile1Click();
    QCOMPARE(answers_->Texts(), QStringList{want});
    QCOMPARE(answers_->Icons(), QList<MsgIcon>{MsgIcon::Warning});
    answers_->Clear();
    QVERIFY(!t->Logging());
    QVERIFY(!t->Logilappu()->isVisibleTo(t.get()));
    // The refusal has to come from looking at the file's type. Opening the pipe to find out would
    // already disturb its other end.
    if (pipe)
        QCOMPARE(pipe->Opened(), 0);
    if (kind == "0444") {
        QCOMPARE(ReadAll(path), QByteArray("old log"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The rows share one file name, so the link or file has to be gone before the next row makes
    // its own.
    if (!pipe)
        QFile::remove(path);
}

void TestTerminal::trimsByWholeLines()
{
    auto t = Open(1);
    QByteArray lines;
    // Each line is 6 digits, 93 letters and a CR, 100 characters on display. 800 of them make
    // 80000, well past the limit of 65536, so at least one cut must happen.
    for (int i = 0; i < 800; ++i)
        lines += QByteArray::number(100000 + i) + QByteArray(93, 'x') + "\r";
    int last = 0;
    int afterCut = -1;
    // 1024 is not a multiple of 100, so pieces end in the middle of lines and the cut cannot rely
    // on their edges. ShowReceived() and FlushDisplay() bypass the port and its ticks, which makes
    // each step exact.
    for (int i = 0; i < lines.size(); i += 1024) {
        t->ShowReceived(lines.mid(i, 1024));
        t->FlushDisplay();
        const int chars = t->Teksti()->document()->characterCount();
        // characterCount() includes the separator of the last block, hence the 1.
        QVERIFY(chars <= 65536 + 1);
        // The count falls only when old lines were removed; the first fall is kept as the size
        // after a cut.
        if (chars < last && afterCut < 0)
            afterCut = chars;
        last = chars;
    }
    // A cut goes down to three quarters of the limit, 49152, or a little below because only whole
    // lines are removed. The lower bound catches a cut that takes far too much.
    QVERIFY2(afterCut > 40000 && afterCut <= 49152, qPrintable(QString::number(afterCut)));
    const QString text = t->Teksti()->toPlainText();
    // The top line must be complete, with its number at the start; 100799 below is the last line
    // sent.
    QVERIFY2(QRegularExpression("^1\\d{5}x{93}\n").match(text).hasMatch(),
             qPrintable(text.left(120)));
    QVERIFY(text.contains("100799"));
}

void TestTerminal::typing_data()
{
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("crLf");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("A with echo, shown once")
        << true << false << int(Qt::Key_A) << 0 << QByteArray("a") << "a";
    QTest::newRow("A without echo")
        << false << false << int(Qt::Key_A) << 0 << QByteArray("a") << "";
    QTest::newRow("Enter as CR LF")
        << false << true << int(Qt::Key_Return) << 0 << QByteArray("\r\n") << "";
    QTest::newRow("Enter as CR") << false << false << int(Qt::Key_Return) << 0 << QByteArray("\r")
                                 << "";
    // The edit widget would select everything on this key and undo on Ctrl+Z. Here both are sent
    // as the letter's low five bits: Z is 5A, which gives 1A.
    QTest::newRow("Ctrl+A sends 01, view untouched")
        << true << false << int(Qt::Key_A) << int(Qt::ControlModifier) << QByteArray("\x01") << "";
    QTest::newRow("Ctrl+Z sends 1A")
        << true << false << int(Qt::Key_Z) << int(Qt::ControlModifier) << QByteArray("\x1a") << "";
    QTest::newRow("Backspace") << false << false << int(Qt::Key_Backspace) << 0 << QByteArray("\b")
                               << "";
    QTest::newRow("Esc") << false << false << int(Qt::Key_Escape) << 0 << QByteArray("\x1b") << "";
    // The other C0 codes a terminal keyboard makes, echo on: sent, not shown.
    const int ctrl = Qt::ControlModifier;
    // These characters need Shift on common keyboards, so the key event carries both modifiers.
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        const char* name;
        Qt::Key key;
        int modifiers;
        char byte;
    } controls[] = {
        {"Ctrl+[ sends ESC", Qt::Key_BracketLeft, ctrl, '\x1b'},
        {"Ctrl+\\ sends FS", Qt::Key_Backslash, ctrl, '\x1c'},
        {"Ctrl+] sends GS", Qt::Key_BracketRight, ctrl, '\x1d'},
        {"Ctrl+^ sends RS", Qt::Key_AsciiCircum, ctrlShift, '\x1e'},
        {"Ctrl+_ sends US", Qt::Key_Underscore, ctrlShift, '\x1f'},
        {"Ctrl+Space sends NUL", Qt::Key_Space, ctrl, '\0'},
        {"Ctrl+2 sends NUL", Qt::Key_2, ctrl, '\0'},
        {"Ctrl+@ sends NUL", Qt::Key_At, ctrlShift, '\0'},
    };
    // Built from a count and a byte so that NUL gives an array of length 1; from a string literal
    // it would be empty and the row would check nothing.
    for (const auto& c : controls)
        QTest::newRow(c.name) << true << false << int(c.key) << c.modifiers
                              << QByteArray(1, c.byte) << "";
}

void TestTerminal::typing()
{
    QFETCH(bool, echo);
    QFETCH(bool, crLf);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, sent);
    QFETCH(QString, shown);
    auto t = Open(2);
    t->LocalEcho = echo;
    t->CrLf = crLf;
    QTest::keyClick(t->Teksti(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Read() waits for as many bytes as expected. The text is compared after that, so a key that
    // is both inserted by the widget and echoed would show twice.
    QCOMPARE(pty_[1].Read(sent.size(), kWait), sent);
    QCOMPARE(t->Teksti()->toPlainText(), shown);
    // The write has to be reported as finished, or typing would stay blocked.
    QVERIFY(SpinUntil([&] { return !t->TypedBusy(); }, kWait));
}

void TestTerminal::pasteGoesOutWithEcho()
{
    auto t = Open(2);
    t->LocalEcho = true;
    QString text;
    // The running alphabet makes a lost or swapped piece visible, and without line ends the shown
    // text equals the pasted one.
    for (int i = 0; i < 2000; ++i)
        text += QChar('A' + i % 26);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(t->Teksti(), Qt::Key_V, Qt::ControlModifier);
    // No events have run since the key press, so the count is exact: 512 bytes were handed to the
    // port and 1488 are waiting.
    QCOMPARE(t->SendQueue().size(), 2000 - 512); // the first piece is out at once
    QCOMPARE(QString::fromLatin1(pty_[1].Read(2000, kWait)), text);
    QVERIFY(SpinUntil([&] { return t->Teksti()->toPlainText() == text; }, kWait));
    // An empty queue alone is not enough, as the last piece may still be on its way. Both must be
    // over before the next paste.
    QVERIFY(SpinUntil([&] { return t->SendQueue().isEmpty() && !t->MoreToSend(); }, kWait));
    // Line ends of the clipboard go out as CR LF.
    QApplication::clipboard()->setText("a\nb");
    t->Liit1Click();
    QCOMPARE(pty_[1].Read(4, kWait), QByteArray("a\r\nb"));
}

void TestTerminal::everyPasteGestureSends_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QByteArray>("sent");
    // Clipboard, selection and dropped text all differ, so the bytes on the line tell which source
    // a gesture used.
    for (const bool echo : {true, false}) {
        const char* e = echo ? "echo" : "no echo";
        QTest::addRow("Ctrl+V, %s", e) << "Ctrl+V" << echo << QByteArray("clip\r\nboard");
        QTest::addRow("Shift+Insert: the clipboard, %s", e)
            << "Shift+Insert" << echo << QByteArray("clip\r\nboard");
        QTest::addRow("middle click: the selection, %s", e)
            << "middle" << echo << QByteArray("sel\r\nection");
        QTest::addRow("drop: the dropped text, %s", e)
            << "drop" << echo << QByteArray("dro\r\npped\xe4");
    }
}

// Each way of pasting sends as "&Paste" does, from its own source; the view
// shows the text only through the echo.
void TestTerminal::everyPasteGestureSends()
{
    QFETCH(QString, gesture);
    QFETCH(bool, echo);
    QFETCH(QByteArray, sent);
    auto t = Open(2);
    t->LocalEcho = echo;
    QApplication::clipboard()->setText("clip\nboard");
    auto* view = qobject_cast<TerminalEdit*>(t->Teksti());
    QVERIFY(view);
    // This platform has no primary selection of its own.
    view->SetSelectionSource([] { return QStringLiteral("sel\nection"); });
    // Mouse and drag events of a scroll area arrive at its viewport, so they are sent there and
    // not to the edit itself.
    QWidget* port = view->viewport();
    const QPoint at = port->rect().center();
    if (gesture == "Ctrl+V") {
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    } else if (gesture == "Shift+Insert") {
        QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (gesture == "middle") {
        QTest::mouseClick(port, Qt::MiddleButton, Qt::NoModifier, at);
    } else {
        QMimeData mime;
        mime.setText(QString::fromUtf8("dro\npped\xc3\xa4"));
        // The source offers moving too; accepting that would let it delete its text after the
        // drop.
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &drop);
        QCOMPARE(drop.dropAction(), Qt::CopyAction); // the source keeps its text
    }
    QCOMPARE(pty_[1].Read(sent.size(), kWait), sent);
    // The sent CR LF is one break on display. Without echo nothing may appear, not even what the
    // widget would insert by itself.
    const QString shown = echo ? QString::fromLatin1(sent).replace("\r\n", "\n") : QString();
    QVERIFY(SpinUntil([&] { return t->SendQueue().isEmpty() && !t->MoreToSend(); }, kWait));
    // Leaves time for a late or second showing of the text, which an immediate comparison would
    // miss.
    SpinEvents(50);
    t->FlushDisplay();
    QCOMPARE(view->toPlainText(), shown);
}

void TestTerminal::inputMethodTextIsTyped_data()
{
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QByteArray>("sent");
    // A character without a Windows-1252 code is neither sent nor shown.
    QTest::newRow("composed, echo") << true << QString::fromUtf8("\xc3\xa9") << QByteArray("\xe9");
    QTest::newRow("composed, no echo") << false << QString::fromUtf8("\xc3\xa9") << QByteArray("\xe9");
    // The middle character has no code and is left out; the last is the euro sign, 80 in
    // Windows-1252. Its neighbours must still go out.
    QTest::newRow("several, one unsendable")
        << true << QString::fromUtf8("a\xc5\x91\xe2\x82\xac") << QByteArray("a\x80");
}

void TestTerminal::inputMethodTextIsTyped()
{
    QFETCH(bool, echo);
    QFETCH(QString, commit);
    QFETCH(QByteArray, sent);
    auto t = Open(2);
    t->LocalEcho = echo;
    QPlainTextEdit* view = t->Teksti();
    // Text still being composed must not be sent. Only the commit below counts, so the caret sign
    // must appear neither on the line nor in the view.
    QInputMethodEvent composing(QStringLiteral("^"), {});
    QApplication::sendEvent(view, &composing);
    QInputMethodEvent done;
    done.setCommitString(commit);
    QApplication::sendEvent(view, &done);
    QCOMPARE(pty_[1].Read(sent.size(), kWait), sent);
    QVERIFY(SpinUntil([&] { return !t->TypedBusy(); }, kWait));
    t->FlushDisplay();
    QCOMPARE(view->toPlainText(), echo ? FromCp1252(sent) : QString());
    // A key whose character has no Windows-1252 code is not shown as typed.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xc5\x91"));
    QApplication::sendEvent(view, &press);
    QCOMPARE(view->toPlainText(), echo ? FromCp1252(sent) : QString());
    // Nothing may follow, neither for the key without a code nor as a second copy of the commit.
    QCOMPARE(pty_[1].Read(0, 100), QByteArray());
}

void TestTerminal::cancelStopsTheRest()
{
    auto t = Open(2);
    t->SendBlock(QByteArray(5000, 'z'));
    t->ClearSendQueue();
    const QByteArray got = pty_[1].Read(0, 700);
    // SendBlock() hands over the first 512 bytes at once; clearing the queue drops the other 4488
    // but cannot call those back.
    QCOMPARE(got, QByteArray(512, 'z')); // the piece already handed over still goes
    QVERIFY(!t->MoreToSend());
}

void TestTerminal::programModeRoundTrip()
{
    // A pseudo-terminal keeps 8 data bits and no parity whatever it is told,
    // so the line shows rate and stop bits; parity is read from the port.
    auto t = Open(3);
    // These settings differ from those of program mode, so both the switch and the way back are
    // visible.
    SetBaudOrdinal(*t->CommPort1, 6); // 19200
    SetStopbitsOrdinal(*t->CommPort1, 2);
    t->RtsToggle = true;
    t->Mirror = true;
    t->ViewType = 1;
    t->cr_interval->setInterval(5000);
    t->UpdateCaption();
    const QString normal = t->windowTitle();
    TermiosImage before;
    // Both ends of a pseudo-terminal share one set of line settings, so the master end shows what
    // the port was given.
    QVERIFY(ReadTermios2(pty_[2].MasterFd(), &before));
    QCOMPARE(before.speed, 19200u);
    QVERIFY(before.cflag & CSTOPB);

    // The first click stores the current settings and applies program mode; the second one below
    // puts them back.
    t->ProgSettings1Click();
    TermiosImage prog;
    QVERIFY(ReadTermios2(pty_[2].MasterFd(), &prog));
    QCOMPARE(prog.speed, 9600u);
    QVERIFY(!(prog.cflag & CSTOPB));
    QVERIFY(!(prog.cflag & CRTSCTS));
    QVERIFY(!(prog.iflag & IXON));
    QVERIFY(t->ProgramMode && t->LocalEcho && t->CrLf && !t->Mirror && !t->RtsToggle);
    QCOMPARE(t->ViewType, 0);
    QCOMPARE(t->cr_interval->interval(), 0);
    QCOMPARE(t->windowTitle(), QString("COM3: Program mode default settings"));

    t->ProgSettings1Click();
    TermiosImage after;
    QVERIFY(ReadTermios2(pty_[2].MasterFd(), &after));
    QCOMPARE(after.speed, 19200u);
    QVERIFY(after.cflag & CSTOPB);
    QVERIFY(!t->ProgramMode && t->RtsToggle && t->Mirror);
    QCOMPARE(t->ViewType, 1);
    QCOMPARE(t->cr_interval->interval(), 5000);
    QCOMPARE(t->windowTitle(), normal);
    QVERIFY(normal.contains("1KV/2KV"));
}

void TestTerminal::captionFormat()
{
    Tterminaali terminal; // closed: the settings are only stored
    Tterminaali* t = &terminal;
    SetPortIndex(*t->CommPort1, 0);
    SetBaudOrdinal(*t->CommPort1, 5);
    SetParityOrdinal(*t->CommPort1, 0);
    SetDatabitsOrdinal(*t->CommPort1, 3);
    SetStopbitsOrdinal(*t->CommPort1, 2);
    ApplyHandshake(*t->CommPort1, 2);
    t->LocalEcho = true;
    t->CrLf = true;
    t->UpdateCaption();
    // The ordinals map to the text: baud 5 is 9600, parity 0 None, data bits 3 is 7, stop bits 2
    // is 2 and handshake 2 Software. The two blanks after None belong to the format.
    QCOMPARE(t->windowTitle(), QString("COM1: 9600 None  7 2 | Software | Echo | CR -> CR/LF"));
}

void TestTerminal::releaseAndRestore()
{
    auto t = Open(2);
    const QColor normal = t->Teksti()->palette().color(QPalette::Base);
    t->SendBlock(QByteArray(3000, 'q'));
    // The port is released with a piece just handed over and more waiting, the state in which a
    // busy mark could be left behind.
    t->ReleasePort();
    QVERIFY(!t->CommPort1->IsOpen());
    QCOMPARE(t->Teksti()->palette().color(QPalette::Base), QColor(128, 128, 128));
    pty_[1].Read(0, 300); // whatever left before the port was taken
    QTest::keyClick(t->Teksti(), Qt::Key_K);
    t->SendBlock("lost");
    // Input given while the port is released is thrown away, not kept for later.
    QCOMPARE(pty_[1].Read(0, 300), QByteArray());
    t->RestorePort();
    QVERIFY(t->CommPort1->IsOpen());
    QCOMPARE(t->Teksti()->palette().color(QPalette::Base), normal);
    // The release has to clear both marks: a write cut off by closing never reports its end, and
    // sending would wait for it forever.
    QVERIFY(!t->TypedBusy());
    QVERIFY(!t->MoreToSend());
    // Typing and sending work again.
    QTest::keyClick(t->Teksti(), Qt::Key_M);
    // The first byte after the restore is the new key, so neither the old block nor the lost input
    // came out late.
    QCOMPARE(pty_[1].Read(1, kWait), QByteArray("m"));
    t->SendBlock("block");
    QCOMPARE(pty_[1].Read(5, kWait), QByteArray("block"));
}

void TestTerminal::exitQueryKeepsPortOpen()
{
    auto t = Open(1);
    // This only asks whether closing would be allowed; the port may not be closed yet.
    QVERIFY(t->CanCloseForExit());
    QVERIFY(t->CommPort1->IsOpen());
    // Another window refused the exit: the terminal still receives.
    QVERIFY(Feed(*t, pty_[0], {"still here"}));
}

void TestTerminal::largerReadsShownWhole()
{
    auto t = Open(1);
    // Buffer and notify size are both raised above 4000, so that a read may take the whole block.
    t->CommPort1->SetRX_puskurin_koko(4096);
    t->CommPort1->SetRX_notify(4096);
    t->ViewType = 1;
    QByteArray block(4000, 'A');
    // A different last byte marks the end of the block. Each byte is shown as three characters, so
    // the display must reach 12000.
    block[3999] = 'B';
    QVERIFY(pty_[0].Write(block));
    QVERIFY(SpinUntil([&] { return t->Teksti()->toPlainText().endsWith("\\42"); }, kWait));
    QCOMPARE(t->Teksti()->toPlainText(), QString("\\41").repeated(3999) + "\\42");
}

void TestTerminal::printsSelectionOnly()
{
    auto t = Open(1);
    t->ShowReceived("first line\rsecond line\r");
    t->FlushDisplay();
    QTextCursor c = t->Teksti()->textCursor();
    c.setPosition(0);
    // Selects positions 0 to 5, which is "first".
    c.setPosition(5, QTextCursor::KeepAnchor);
    t->Teksti()->setTextCursor(c);
    t->setWindowTitle("COM1: 9600 None  8 1 | None");
    QPrinter printer(QPrinter::HighResolution);
    // Writing a PDF file needs no printer on the machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = ini_.FilePath("print.pdf");
    printer.setOutputFileName(pdf);
    t->PrintTo(&printer, true);
    QCOMPARE(printer.docName(), t->windowTitle());
    QVERIFY(QFileInfo(pdf).size() > 0);
    // The selected text is laid out in a child edit that still exists after printing, so its
    // content can be checked instead of the PDF's.
    const QTextEdit* selection = t->findChild<QTextEdit*>("valittu");
    QVERIFY(selection);
    QCOMPARE(selection->toPlainText(), QString("first"));
}

void TestTerminal::rtsToggleAroundWrites()
{
    // The fake ports must be installed before the terminal opens one. They record line changes
    // with their times, which a pseudo-terminal cannot show.
    auto bank = FakeSerialBank::Install();
    FakeSerialPort& fake = bank->Port(7);
    {
        auto t = Open(7);
        QVERIFY(t->CommPort1->IsOpen());
        t->RtsToggle = true;
        t->RtsHoldMs = 6;
        t->SendBlock("packet");
        // The bytes can be out while RTS is still held, so the wait is for both.
        QVERIFY(SpinUntil([&] { return fake.Output() == "packet" && !fake.Rts(); }, kWait));
        QVERIFY(SpinUntil([&] { return !t->TypedBusy(); }, kWait));
        QList<FakeLineChange> rts;
        for (const FakeLineChange& c : fake.Lines())
            if (c.line == 'R')
                rts.append(c);
        // Opening the port may change RTS as well, so only the last two changes are judged: up
        // before the packet, down at least 6 ms later.
        QVERIFY(rts.size() >= 2);
        QVERIFY(rts[rts.size() - 2].level);
        QVERIFY(!rts.last().level);
        QVERIFY(rts.last().ms - rts[rts.size() - 2].ms >= 6);
    }
    // Comes after the inner block, when the terminal is gone. The empty factory lets later cases
    // open the pseudo-terminals again.
    SetSerialDeviceFactory(SerialDeviceFactory());
}

void TestTerminal::lostPortLeavesSendingFree()
{
    auto bank = FakeSerialBank::Install();
    FakeSerialPort& fake = bank->Port(6);
    {
        auto t = Open(6);
        QVERIFY(t->CommPort1->IsOpen());
        // Set after opening, so the port fails at its first write, with a typed key in flight and
        // a block waiting.
        fake.failWrite = true;
        QTest::keyClick(t->Teksti(), Qt::Key_K); // in flight when the device goes
        t->SendBlock(QByteArray(2000, 'b'));
        QVERIFY(SpinUntil([&] { return !t->CommPort1->IsOpen(); }, kWait));
        // Two sends were pending, but the loss is reported once.
        QCOMPARE(answers_->Texts(),
                 QStringList{"Port COM6: stopped working and has been closed !"});
        QCOMPARE(answers_->Requests().first().icon, MsgIcon::Error); // an error says so
        answers_->Clear();
        // The failed write will not finish, so closing must free typing and sending and drop the
        // waiting block; otherwise the reopened port would stay silent or send old bytes.
        QVERIFY(!t->TypedBusy());
        QVERIFY(!t->MoreToSend());
        QVERIFY(t->SendQueue().isEmpty());
        // Opened again, typing and sending work at once.
        fake.failWrite = false;
        t->CommPort1->SetActive(true);
        QVERIFY(t->CommPort1->IsOpen());
        QTest::keyClick(t->Teksti(), Qt::Key_M);
        t->SendBlock("block");
        // The key goes out before the block, with nothing of the old 2000 bytes between them.
        QVERIFY(SpinUntil([&] { return fake.Output().endsWith("mblock"); }, kWait));
    }
    SetSerialDeviceFactory(SerialDeviceFactory());
}

void TestTerminal::receiveSizeZeroTakesNothing()
{
    auto t = Open(1);
    t->CommPort1->SetRX_puskurin_koko(0);
    // With both sizes at 0 a tick reads nothing, and it must not take the bytes and drop them
    // either.
    t->CommPort1->SetRX_notify(0);
    QVERIFY(pty_[0].Write("abc"));
    SpinEvents(400); // twenty ticks
    QCOMPARE(t->Teksti()->toPlainText(), QString());
    // What came meanwhile waited in the driver.
    t->CommPort1->SetRX_puskurin_koko(1024);
    t->CommPort1->SetRX_notify(1024);
    // The three bytes appear once there is room, complete and in order.
    QVERIFY(SpinUntil([&] { return t->Teksti()->toPlainText() == "abc"; }, kWait));
}

// Starts a full QApplication, which the windows, clipboard and dialogs need.
QTEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
