// The scripts file "scripts.txt" and the "Script texts" flags, byte for byte.
#include "terminal/scriptsfile.h"

#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The fixtures are only read; what the tests write goes into a QTemporaryDir of their own.
QString Fixture(const QString& name)
{
    return TestDataPath(QStringLiteral("scripts/") + name);
}

} // namespace

class TstScriptsFile : public QObject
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
    void writeKeepsTheFileMode();
    void flags();
};

void TstScriptsFile::emptyScriptsAre48ZeroBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scripts.txt");
    QVERIFY(WriteScriptsFile(path, ScriptTexts{}, nullptr));
    // Twelve texts, each stored as a 4-byte length and then its bytes: an empty text leaves just a
    // zero length, so 12 x 4 = 48.
    QCOMPARE(ReadAll(path), QByteArray(48, '\0'));
}

void TstScriptsFile::fileRoundTripsByteForByte()
{
    const QByteArray original = ReadAll(Fixture("full.txt"));
    // The lengths take 48 bytes and the texts 8 + 8 + 2 + 4 = 22. Checking the sum first shows a
    // changed fixture before the reader is blamed.
    QCOMPARE(original.size(), 70);
    const ScriptsFileContent content = ReadScriptsFile(Fixture("full.txt"));
    QVERIFY(content.exists);
    QCOMPARE(content.damagedAt, 0);
    QCOMPARE(content.texts[0], QByteArray("ATI\r\nATZ"));
    QCOMPARE(content.texts[1], QByteArray("\\02mixed"));
    // Not valid UTF-8: a detour through such a string would lose these bytes. The backslash code
    // above likewise has to stay undecoded.
    QCOMPARE(content.texts[2], QByteArray("\xE4\xF6"));
    QCOMPARE(content.texts[11], QByteArray("last"));

    QTemporaryDir dir;
    const QString path = dir.filePath("scripts.txt");
    QVERIFY(WriteScriptsFile(path, content.texts, nullptr));
    QCOMPARE(ReadAll(path), original);
}

void TstScriptsFile::zeroByteEndsEditorText()
{
    const ScriptsFileContent content = ReadScriptsFile(Fixture("zero_inside.txt"));
    // A zero byte inside a text is no damage. The reader drops what follows it but still steps
    // over the full stored length, or the last text would not come out right.
    QCOMPARE(content.damagedAt, 0);
    QCOMPARE(content.texts[0], QByteArray("ab"));
    QCOMPARE(content.texts[11], QByteArray("z"));
}

void TstScriptsFile::damagedFile_data()
{
    QTest::addColumn<QString>("name");
    // Counts from 1 and names the first text that could not be read; 0 means none. With two whole
    // texts and the third length cut off it is 3.
    QTest::addColumn<int>("damagedAt");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("negative length") << "negative_length.txt" << 2 << QStringList{"abc"};
    QTest::newRow("oversized length") << "oversized_length.txt" << 2 << QStringList{"hi"};
    QTest::newRow("cut-off length") << "cutoff_length.txt" << 3 << QStringList{"one", "two"};
    QTest::newRow("empty file") << "empty_file.txt" << 1 << QStringList{};
}

void TstScriptsFile::damagedFile()
{
    QFETCH(QString, name);
    QFETCH(int, damagedAt);
    QFETCH(QStringList, kept);
    const ScriptsFileContent content = ReadScriptsFile(Fixture(name));
    QVERIFY(content.exists);
    QCOMPARE(content.damagedAt, damagedAt);
    for (int n = 0; n < kScriptCount; ++n) {
        // Texts before the damage are kept, the rest come back empty: for "cut-off length", n = 0
        // and 1 have a kept text and n = 2 onwards must hold nothing.
        const QByteArray want = n < kept.size() ? kept.at(n).toLatin1() : QByteArray();
        QCOMPARE(content.texts[n], want);
    }
}

void TstScriptsFile::missingFile()
{
    QTemporaryDir dir;
    const ScriptsFileContent content = ReadScriptsFile(dir.filePath("scripts.txt"));
    QVERIFY(!content.exists);
    // Unlike an empty file, which exists and is damaged at text 1.
    QCOMPARE(content.damagedAt, 0);
    for (const QByteArray& text : content.texts)
        QVERIFY(text.isEmpty());
}

void TstScriptsFile::writeFailureKeepsOldFile()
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
    // Comes before the checks, which may leave the function: QTemporaryDir cannot delete the
    // contents of a folder without write permission.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (written)
        QSKIP("the folder stayed writable (running as root)");
    QVERIFY(!error.isEmpty());
    QCOMPARE(ReadAll(path), before);
}

// A save keeps the file's mode and, also for root, leaves a file without
// write bits alone.
void TstScriptsFile::writeKeepsTheFileMode()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scripts.txt");
    ScriptTexts texts{};
    texts[0] = "first";
    QVERIFY(WriteScriptsFile(path, texts, nullptr));
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, shared));
    texts[0] = "second";
    QVERIFY(WriteScriptsFile(path, texts, nullptr));
    // The mask drops the 0x0700 bits, which Qt fills in for the current user: 0x6640 becomes
    // 0x6040, the value of shared.
    QCOMPARE(QFile::permissions(path) & 0x7077, shared);

    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = ReadAll(path);
    texts[0] = "third";
    QString error;
    // The folder is writable here, so only the file's own mode can be the reason for the refusal.
    QVERIFY(!WriteScriptsFile(path, texts, &error));
    QVERIFY2(error.contains("read-only"), qPrintable(error));
    QCOMPARE(ReadAll(path), before);
}

void TstScriptsFile::flags()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("k.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // SHIFT F1 is index 0. 10 counts as set like 1, key case is ignored, a blank before the number
    // is skipped, and an empty value or absent key means off.
    f.write("[Script texts]\r\nSHIFT F1=1\r\nSHIFT F2=0\r\nSHIFT F3=10\r\nshift f4=1\r\n"
            "SHIFT F5=\r\nSHIFT F6= 1\r\n");
    f.close();
    const ScriptFlags flags = ReadScriptFlags(ini);
    const ScriptFlags want{true,  false, true,  true,  false, true,
                           false, false, false, false, false, false};
    QCOMPARE(flags, want);

    ScriptFlags written{};
    written[2] = true;
    written[11] = true;
    QVERIFY(WriteScriptFlags(ini, written));
    QCOMPARE(ReadScriptFlags(ini), written);
    // The existing f4 line is updated in its own spelling, while SHIFT F12 had no line and must be
    // added.
    const QByteArray bytes = ReadAll(ini);
    QVERIFY(bytes.contains("SHIFT F3=1\r\n"));
    QVERIFY(bytes.contains("SHIFT F12=1\r\n"));
    QVERIFY(bytes.contains("shift f4=0\r\n"));
}

QTEST_GUILESS_MAIN(TstScriptsFile)
#include "tst_scriptsfile.moc"
