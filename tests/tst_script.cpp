// The scripts file "scripts.txt", the "Script texts" flags, and the script
// window sending scripts through a terminal.
#include "support/answerer.h"
#include "terminal/mixededit.h"
#include "terminal/script.h"
#include "terminal/scriptsfile.h"

#include <QCheckBox>
#include <QPushButton>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Fixture(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("KELVAT_TEST_DATA")) + "/scripts/" + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A program ini file and its folder for one test, named to the program by
// KELVAT_INI; "scripts.txt" lives beside it.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder() { qputenv("KELVAT_INI", QFile::encodeName(IniPath())); }
    ~ProgramFolder() { qunsetenv("KELVAT_INI"); }
    QString IniPath() const { return dir.filePath("kelvat3.ini"); }
    QString ScriptsPath() const { return dir.filePath("scripts.txt"); }
};

}  // namespace

class TstScript : public QObject
{
    Q_OBJECT
private slots:
    void emptyScriptsAre48ZeroBytes();
    void fileRoundTripsByteForByte();
    void zeroByteEndsEditorText();
    void damagedFile_data();
    void damagedFile();
    void missingFile();
    void writeFailureKeepsOldFile();
    void flags();

    void windowIgnoresFlagsWithoutFile();
    void windowLoadsAndMarksEscapes();
    void typingMarksEscapes();
    void cancelAndEscapeHideWithoutSaving();
    void destroyWhileOpenSaves();
    void damagedFileReportedAndKept();
    void saveFailureWritesNoFlags();
};

void TstScript::emptyScriptsAre48ZeroBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scripts.txt");
    QVERIFY(WriteScriptsFile(path, ScriptTexts{}, nullptr));
    QCOMPARE(ReadAll(path), QByteArray(48, '\0'));
}

void TstScript::fileRoundTripsByteForByte()
{
    const QByteArray original = ReadAll(Fixture("full.txt"));
    QCOMPARE(original.size(), 70);
    const ScriptsFileContent content = ReadScriptsFile(Fixture("full.txt"));
    QVERIFY(content.exists);
    QCOMPARE(content.damagedAt, 0);
    QCOMPARE(content.texts[0], QByteArray("ATI\r\nATZ"));
    QCOMPARE(content.texts[1], QByteArray("\\02mixed"));
    QCOMPARE(content.texts[2], QByteArray("\xE4\xF6"));
    QCOMPARE(content.texts[11], QByteArray("last"));

    QTemporaryDir dir;
    const QString path = dir.filePath("scripts.txt");
    QVERIFY(WriteScriptsFile(path, content.texts, nullptr));
    QCOMPARE(ReadAll(path), original);
}

void TstScript::zeroByteEndsEditorText()
{
    const ScriptsFileContent content = ReadScriptsFile(Fixture("zero_inside.txt"));
    QCOMPARE(content.damagedAt, 0);
    QCOMPARE(content.texts[0], QByteArray("ab"));
    QCOMPARE(content.texts[11], QByteArray("z"));
}

void TstScript::damagedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("damagedAt");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("negative length") << "negative_length.txt" << 2 << QStringList{"abc"};
    QTest::newRow("oversized length") << "oversized_length.txt" << 2 << QStringList{"hi"};
    QTest::newRow("cut-off length") << "cutoff_length.txt" << 3 << QStringList{"one", "two"};
    QTest::newRow("empty file") << "empty_file.txt" << 1 << QStringList{};
}

void TstScript::damagedFile()
{
    QFETCH(QString, name);
    QFETCH(int, damagedAt);
    QFETCH(QStringList, kept);
    const ScriptsFileContent content = ReadScriptsFile(Fixture(name));
    QVERIFY(content.exists);
    QCOMPARE(content.damagedAt, damagedAt);
    for (int n = 0; n < kScriptCount; ++n) {
        const QByteArray want = n < kept.size() ? kept.at(n).toLatin1() : QByteArray();
        QCOMPARE(content.texts[n], want);
    }
}

void TstScript::missingFile()
{
    QTemporaryDir dir;
    const ScriptsFileContent content = ReadScriptsFile(dir.filePath("scripts.txt"));
    QVERIFY(!content.exists);
    QCOMPARE(content.damagedAt, 0);
    for (const QByteArray& text : content.texts)
        QVERIFY(text.isEmpty());
}

void TstScript::writeFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scripts.txt");
    ScriptTexts texts{};
    texts[0] = "keep";
    QVERIFY(WriteScriptsFile(path, texts, nullptr));
    const QByteArray before = ReadAll(path);
    // A folder that cannot be written: the temporary file cannot be made.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    texts[0] = "lost";
    QString error;
    const bool written = WriteScriptsFile(path, texts, &error);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (written)
        QSKIP("the folder stayed writable (running as root)");
    QVERIFY(!error.isEmpty());
    QCOMPARE(ReadAll(path), before);
}

void TstScript::flags()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("k.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Script texts]\r\nSHIFT F1=1\r\nSHIFT F2=0\r\nSHIFT F3=10\r\nshift f4=1\r\n"
            "SHIFT F5=\r\nSHIFT F6= 1\r\n");
    f.close();
    const ScriptFlags flags = ReadScriptFlags(ini);
    const ScriptFlags want{true, false, true, true, false, true, false, false,
                           false, false, false, false};
    QCOMPARE(flags, want);

    ScriptFlags written{};
    written[2] = true;
    written[11] = true;
    QVERIFY(WriteScriptFlags(ini, written));
    QCOMPARE(ReadScriptFlags(ini), written);
    const QByteArray bytes = ReadAll(ini);
    QVERIFY(bytes.contains("SHIFT F3=1\r\n"));
    QVERIFY(bytes.contains("SHIFT F12=1\r\n"));
    QVERIFY(bytes.contains("shift f4=0\r\n"));
}

void TstScript::windowIgnoresFlagsWithoutFile()
{
    ProgramFolder folder;
    WriteFile(folder.IniPath(), "[Script texts]\r\nSHIFT F1=1\r\nSHIFT F7=1\r\n");
    TScriptSetup window;
    for (int n = 1; n <= kScriptCount; ++n) {
        QVERIFY(!window.Mixed(n)->isChecked());
        QVERIFY(window.RichEdit(n)->Bytes().isEmpty());
    }
    QVERIFY(window.OkbtnClick(nullptr));
    QCOMPARE(ReadAll(folder.ScriptsPath()), QByteArray(48, '\0'));
    const QByteArray ini = ReadAll(folder.IniPath());
    for (int n = 1; n <= kScriptCount; ++n)
        QVERIFY2(ini.contains("SHIFT F" + QByteArray::number(n) + "=0\r\n"), ini.constData());
}

void TstScript::windowLoadsAndMarksEscapes()
{
    ProgramFolder folder;
    WriteFile(folder.ScriptsPath(), ReadAll(Fixture("full.txt")));
    WriteFile(folder.IniPath(), "[Script texts]\r\nSHIFT F2=1\r\nSHIFT F3=10\r\n");
    TScriptSetup window;
    QCOMPARE(window.RichEdit(1)->toPlainText(), QString("ATI\nATZ"));
    QCOMPARE(window.RichEdit(1)->Bytes(), QByteArray("ATI\r\nATZ"));
    QCOMPARE(window.RichEdit(3)->Bytes(), QByteArray("\xE4\xF6"));
    QVERIFY(window.Mixed(2)->isChecked());
    QVERIFY(window.Mixed(3)->isChecked());
    QVERIFY(!window.Mixed(1)->isChecked());
    // The marks follow once the window has run its posted messages.
    QVERIFY(window.RichEdit(2)->BlueRanges().isEmpty());
    QCoreApplication::processEvents();
    using Ranges = QList<QPair<int, int>>;
    QCOMPARE(window.RichEdit(2)->BlueRanges(), (Ranges{{0, 3}}));

    // Loaded and saved again unchanged, the file is the same byte for byte.
    QVERIFY(window.OkbtnClick(nullptr));
    QCOMPARE(ReadAll(folder.ScriptsPath()), ReadAll(Fixture("full.txt")));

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
    ProgramFolder folder;
    TScriptSetup window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Mixed(4)->click();
    MixedTextEdit* editor = window.RichEdit(4);
    editor->setFocus();
    QTest::keyClicks(editor, "x\\4");
    QCoreApplication::processEvents();
    QVERIFY(editor->BlueRanges().isEmpty());
    QTest::keyClick(editor, Qt::Key_1);
    QCoreApplication::processEvents();
    using Ranges = QList<QPair<int, int>>;
    QCOMPARE(editor->BlueRanges(), (Ranges{{1, 3}}));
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

void TstScript::cancelAndEscapeHideWithoutSaving()
{
    ProgramFolder folder;
    WriteFile(folder.ScriptsPath(), ReadAll(Fixture("full.txt")));
    TScriptSetup window;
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
        QCOMPARE(ReadAll(folder.ScriptsPath()), ReadAll(Fixture("full.txt")));
    }
    // The edited text stays in use for the rest of the run.
    QCOMPARE(window.RichEdit(12)->Bytes().count('!'), 2);
}

void TstScript::destroyWhileOpenSaves()
{
    ProgramFolder folder;
    {
        TScriptSetup hidden;
        hidden.RichEdit(1)->SetBytes("not saved");
    }
    QVERIFY(!QFile::exists(folder.ScriptsPath()));
    {
        TScriptSetup shown;
        shown.show();
        shown.RichEdit(1)->SetBytes("saved");
        shown.Mixed(1)->setChecked(true);
    }
    const ScriptsFileContent content = ReadScriptsFile(folder.ScriptsPath());
    QCOMPARE(content.texts[0], QByteArray("saved"));
    QVERIFY(ReadScriptFlags(folder.IniPath())[0]);
}

void TstScript::damagedFileReportedAndKept()
{
    ProgramFolder folder;
    WriteFile(folder.ScriptsPath(), ReadAll(Fixture("oversized_length.txt")));
    RecordingAnswerer answers;
    TScriptSetup window;
    QCOMPARE(answers.Requests().size(), 1);
    QVERIFY(answers.Texts().first().contains("Shift-F2"));
    QCOMPARE(window.RichEdit(1)->Bytes(), QByteArray("hi"));
    for (int n = 2; n <= kScriptCount; ++n)
        QVERIFY(window.RichEdit(n)->Bytes().isEmpty());
}

void TstScript::saveFailureWritesNoFlags()
{
    ProgramFolder folder;
    // A folder where the file should be: the file cannot be created.
    QVERIFY(QDir().mkpath(folder.ScriptsPath()));
    RecordingAnswerer answers;
    TScriptSetup window;
    window.show();
    window.Mixed(1)->setChecked(true);
    QVERIFY(!window.OkbtnClick(window.findChild<QPushButton*>("Okbtn")));
    QCOMPARE(answers.Requests().size(), 1);
    QVERIFY(answers.Texts().first().startsWith("Cannot create file"));
    QVERIFY(window.isVisible());
    QVERIFY(!QFile::exists(folder.IniPath()));
    QDir().rmdir(folder.ScriptsPath());
}

QTEST_MAIN(TstScript)
#include "tst_script.moc"
