// The script window: loading and saving, marking escapes, Cancel and Escape,
// and scripts sent through a terminal onto a pseudo-terminal.
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"
#include "terminal/mixededit.h"
#include "terminal/portoptions.h"
#include "terminal/script.h"
#include "terminal/scriptsfile.h"
#include "terminal/terminal.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <QFile>
#include <QtTest>

namespace
{

// Drives the script window, TScriptSetup, against real files in a temporary folder: the twelve
// texts are in scripts.txt and their Mixed flags in the ini file beside it. The window reads both
// when it is made, so a case prepares the files first and constructs the window afterwards.
// Marking escapes blue happens through posted events, which is why the cases call processEvents()
// before they look at BlueRanges(). The last case connects a window to a terminal and reads what
// Shift with a function key puts on the line.
QString Fixture(const QString& name)
{
    return TestDataPath(QStringLiteral("scripts/") + name);
}

// "scripts.txt" lives beside the program ini file.
QString ScriptsPath(const TempProgramIni& folder)
{
    return folder.FilePath(QStringLiteral("scripts.txt"));
}

} // namespace

class TstScript : public QObject
{
    Q_OBJECT
private slots:
    void windowIgnoresFlagsWithoutFile();
    void windowLoadsAndMarksEscapes();
    void typingMarksEscapes();
    void pasteMarksEscapes();
    void cancelAndEscapeHideWithoutSaving();
    void destroyWhileOpenSaves();
    void damagedFileReportedAndKept();
    void saveFailureWritesNoFlags();
    void shiftKeysSendOnTheWire();
};

void TstScript::windowIgnoresFlagsWithoutFile()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    // Flags for F1 and F7 are stored but there is no scripts.txt, so both boxes must come up
    // unticked.
    QVERIFY(WriteFile(folder.Path(), "[Script texts]\r\nSHIFT F1=1\r\nSHIFT F7=1\r\n"));
    TScriptSetup window;
    for (int n = 1; n <= kScriptCount; ++n) {
        QVERIFY(!window.Mixed(n)->isChecked());
        QVERIFY(window.RichEdit(n)->Bytes().isEmpty());
    }
    QVERIFY(window.OkbtnClick(nullptr));
    // Twelve empty scripts are stored as 48 zero bytes, four for each.
    QCOMPARE(ReadAll(ScriptsPath(folder)), QByteArray(48, '\0'));
    const QByteArray ini = ReadAll(folder.Path());
    // The flags that were 1 before, F1 and F7, must be written back as 0 like the others.
    for (int n = 1; n <= kScriptCount; ++n)
        QVERIFY2(ini.contains("SHIFT F" + QByteArray::number(n) + "=0\r\n"), ini.constData());
}

void TstScript::windowLoadsAndMarksEscapes()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    QVERIFY(WriteFile(ScriptsPath(folder), ReadAll(Fixture("full.txt"))));
    QVERIFY(WriteFile(folder.Path(), "[Script texts]\r\nSHIFT F2=1\r\nSHIFT F3=10\r\n"));
    TScriptSetup window;
    QCOMPARE(window.RichEdit(1)->toPlainText(), QString("ATI\nATZ"));
    // The editor holds a line break as a single \n; Bytes() gives it back as \r\n, the form it has
    // in the file.
    QCOMPARE(window.RichEdit(1)->Bytes(), QByteArray("ATI\r\nATZ"));
    // One byte per character, E4 and F6, where UTF-8 would need four bytes for the two.
    QCOMPARE(window.RichEdit(3)->Bytes(), QByteArray("\xE4\xF6"));
    QVERIFY(window.Mixed(2)->isChecked());
    // The stored flag for F3 is 10, so values other than 1 can tick the box too.
    QVERIFY(window.Mixed(3)->isChecked());
    QVERIFY(!window.Mixed(1)->isChecked());
    // The marks follow once the window has run its posted messages.
    QVERIFY(window.RichEdit(2)->BlueRanges().isEmpty());
    QCoreApplication::processEvents();
    using Ranges = QList<QPair<int, int>>;
    QCOMPARE(window.RichEdit(2)->BlueRanges(), (Ranges{{0, 3}}));

    // Loaded and saved again unchanged, the file is the same byte for byte.
    QVERIFY(window.OkbtnClick(nullptr));
    QCOMPARE(ReadAll(ScriptsPath(folder)), ReadAll(Fixture("full.txt")));

    // Unticking shows the text black, ticking marks it again.
    window.Mixed(2)->click();
    QCoreApplication::processEvents();
    QVERIFY(window.RichEdit(2)->BlueRanges().isEmpty());
    window.Mixed(2)->click();
    QCoreApplication::processEvents();
    QCOMPARE(window.RichEdit(2)->BlueRanges(), (Ranges{{0, 3}}));
}

void TstScript::typingMarksEscapes()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    TScriptSetup window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Mixed(4)->click();
    MixedTextEdit* editor = window.RichEdit(4);
    editor->setFocus();
    // One hex digit does not make an escape yet, so nothing is blue until the 1 is typed.
    QTest::keyClicks(editor, "x\\4");
    QCoreApplication::processEvents();
    QVERIFY(editor->BlueRanges().isEmpty());
    QTest::keyClick(editor, Qt::Key_1);
    QCoreApplication::processEvents();
    using Ranges = QList<QPair<int, int>>;
    // A range is a start and a length: in x\41 the escape starts at 1 and is 3 characters long.
    QCOMPARE(editor->BlueRanges(), (Ranges{{1, 3}}));
    // Marking must not move the caret; after four typed characters it is still at 4.
    QCOMPARE(editor->textCursor().position(), 4);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QVERIFY(editor->BlueRanges().isEmpty());
    // Without Mixed the same text stays black.
    MixedTextEdit* plain = window.RichEdit(5);
    plain->setFocus();
    QTest::keyClicks(plain, "\\41");
    QCoreApplication::processEvents();
    QVERIFY(plain->BlueRanges().isEmpty());
}

void TstScript::pasteMarksEscapes()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    TScriptSetup window;
    window.show();
    // Waits for the window to be active and not just exposed, because Paste goes to the widget
    // that has the focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.Mixed(6)->click();
    MixedTextEdit* editor = window.RichEdit(6);
    editor->setFocus();
    QGuiApplication::clipboard()->setText("\\7e and \\zz");
    // The Edit menu's Paste acts on the focused editor; the marks follow.
    window.findChild<QAction*>("Paste1")->trigger();
    QCOMPARE(editor->Bytes(), QByteArray("\\7e and \\zz"));
    QCoreApplication::processEvents();
    using Ranges = QList<QPair<int, int>>;
    // \7e is marked from 0 for 3 characters; \zz has no hex digits and stays black.
    QCOMPARE(editor->BlueRanges(), (Ranges{{0, 3}}));
    // With another control focused, Paste does nothing.
    window.Mixed(6)->setFocus();
    window.findChild<QAction*>("Paste1")->trigger();
    QCOMPARE(editor->Bytes(), QByteArray("\\7e and \\zz"));
}

void TstScript::cancelAndEscapeHideWithoutSaving()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    QVERIFY(WriteFile(ScriptsPath(folder), ReadAll(Fixture("full.txt"))));
    TScriptSetup window;
    // The same window goes through both rounds, Cancel first and then Escape. Each adds one "!",
    // hence the count of 2 at the end, while the file keeps its first content.
    for (const bool escape : {false, true}) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MixedTextEdit* editor = window.RichEdit(12);
        editor->setFocus();
        QTest::keyClicks(editor, "!");
        if (escape)
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            QTest::mouseClick(window.findChild<QPushButton*>("peruuta"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(ReadAll(ScriptsPath(folder)), ReadAll(Fixture("full.txt")));
    }
    // The edited text stays in use for the rest of the run.
    QCOMPARE(window.RichEdit(12)->Bytes().count('!'), 2);
}

void TstScript::destroyWhileOpenSaves()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    {
        // Destroyed at the end of the block without ever having been shown, so its text is not
        // written.
        TScriptSetup hidden;
        hidden.RichEdit(1)->SetBytes("not saved");
    }
    QVERIFY(!QFile::exists(ScriptsPath(folder)));
    {
        TScriptSetup shown;
        // Being visible is what makes the destructor save both the texts and the flags.
        shown.show();
        shown.RichEdit(1)->SetBytes("saved");
        shown.Mixed(1)->setChecked(true);
    }
    const ScriptsFileContent content = ReadScriptsFile(ScriptsPath(folder));
    // The window counts scripts from 1, the arrays from 0: script 1 is texts[0].
    QCOMPARE(content.texts[0], QByteArray("saved"));
    QVERIFY(ReadScriptFlags(folder.Path())[0]);
}

void TstScript::damagedFileReportedAndKept()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    QVERIFY(WriteFile(ScriptsPath(folder), ReadAll(Fixture("oversized_length.txt"))));
    // Must exist before the window, whose constructor already reports the damaged file.
    RecordingAnswerer answers;
    TScriptSetup window;
    QCOMPARE(answers.Requests().size(), 1);
    QVERIFY(answers.Texts().first().contains("Shift-F2"));
    // The text before the damaged entry is still loaded; the damaged one and those after it stay
    // empty.
    QCOMPARE(window.RichEdit(1)->Bytes(), QByteArray("hi"));
    for (int n = 2; n <= kScriptCount; ++n)
        QVERIFY(window.RichEdit(n)->Bytes().isEmpty());
}

void TstScript::saveFailureWritesNoFlags()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    // A folder where the file should be: the file cannot be created.
    QVERIFY(QDir().mkpath(ScriptsPath(folder)));
    RecordingAnswerer answers;
    TScriptSetup window;
    window.show();
    window.Mixed(1)->setChecked(true);
    QVERIFY(!window.OkbtnClick(window.findChild<QPushButton*>("Okbtn")));
    QCOMPARE(answers.Requests().size(), 1);
    QVERIFY(answers.Texts().first().startsWith("Cannot create file"));
    QVERIFY(window.isVisible());
    // No ini file was written beforehand, so its absence shows that a failed save of the texts
    // stops before the flags.
    QVERIFY(!QFile::exists(folder.Path()));
    // The window is still visible and saves once more when it is destroyed, so the folder in the
    // file's place is removed first.
    QDir().rmdir(ScriptsPath(folder));
}

void TstScript::shiftKeysSendOnTheWire()
{
    TempProgramIni folder(QStringLiteral("kelvat3.ini"));
    PtyPair pty;
    QVERIFY(pty.IsOpen());
    QVERIFY(folder.MapCom(1, pty.SlavePath()));
    TScriptSetup window;
    // The terminal finds the scripts through this global pointer. It points to a local object, so
    // it is set back to null at the end of the case.
    ScriptSetup = &window;
    window.RichEdit(3)->SetBytes("\\02");
    window.Mixed(3)->setChecked(true);
    window.RichEdit(4)->SetBytes("a\r\nb");
    Tterminaali terminal;
    terminal.setAttribute(Qt::WA_DeleteOnClose, false);
    // Port indexes count from 0 and MapCom() from 1, so index 0 is the COM1 mapped above.
    SetPortIndex(*terminal.CommPort1, 0);
    terminal.CommPort1->SetActive(true);
    QVERIFY(terminal.CommPort1->IsOpen());
    QWidget* view = terminal.Teksti();

    QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
    // With Mixed ticked, \02 goes out as the single byte 2. With it unticked below, the same text
    // goes out as the three characters typed.
    QCOMPARE(pty.Read(1, 10000), QByteArray("\x02"));
    window.Mixed(3)->setChecked(false);
    QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(pty.Read(3, 10000), QByteArray("\\02"));
    QTest::keyClick(view, Qt::Key_F4, Qt::ShiftModifier);
    QCOMPARE(pty.Read(4, 10000), QByteArray("a\r\nb"));
    // An empty script, F3 alone and Ctrl+Shift+F3 send nothing.
    QTest::keyClick(view, Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_F3);
    // One empty read covers all three key presses above.
    QCOMPARE(pty.Read(0, 400), QByteArray());
    // The text as edited is what goes out, saved or not.
    window.RichEdit(12)->SetBytes("edited");
    QTest::keyClick(view, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(pty.Read(6, 10000), QByteArray("edited"));
    ScriptSetup = nullptr;
}

QTEST_MAIN(TstScript)
#include "tst_script.moc"
