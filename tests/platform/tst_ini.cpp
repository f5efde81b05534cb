// The ini class against files written byte by byte: what it reads, and the
// exact bytes it leaves after each kind of write.
#include "platform/ini.h"
#include "support/fifoguard.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <sys/stat.h>

class TstIni : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString Put(const QByteArray& bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("t%1.ini").arg(counter_++));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static QByteArray Get(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    int counter_ = 0;

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray f = "[Start Position]\r\nWindowState=0\r\n  Left = 10 \r\n"
                             "broken line\r\n;Top=99\r\nQuoted=\"a b\"\r\n[other]\r\nLeft=7";
        QTest::newRow("plain") << f << QByteArray("Start Position") << QByteArray("WindowState") << QByteArray("0");
        QTest::newRow("case folded") << f << QByteArray("start POSITION") << QByteArray("left") << QByteArray("10");
        QTest::newRow("comment is no key") << f << QByteArray("Start Position") << QByteArray("Top") << QByteArray("def");
        QTest::newRow("damaged line is no key") << f << QByteArray("Start Position") << QByteArray("broken line") << QByteArray("def");
        QTest::newRow("quotes stripped") << f << QByteArray("Start Position") << QByteArray("Quoted") << QByteArray("a b");
        QTest::newRow("other section, no final newline") << f << QByteArray("other") << QByteArray("Left") << QByteArray("7");
        QTest::newRow("missing section") << f << QByteArray("none") << QByteArray("Left") << QByteArray("def");
        QTest::newRow("LF only") << QByteArray("[a]\nk=1\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");
        QTest::newRow("CR only") << QByteArray("[a]\rk=2\r[b]\rk=3") << QByteArray("b") << QByteArray("k") << QByteArray("3");
    }
    void reads()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        IniFile ini(Put(file));
        QCOMPARE(ini.ReadString(section, key, QByteArray("def")), expected);
    }

    void missingFileReadsEmpty()
    {
        IniFile ini(dir_.filePath("none/none.ini"));
        QCOMPARE(ini.ReadInteger("Start Position", "WindowState", 2), 2);
        QVERIFY(ini.ReadSections().isEmpty());
        QVERIFY(!ini.WriteInteger("a", "b", 1));  // folder missing: refused, nothing created
        QVERIFY(!QFile::exists(dir_.filePath("none/none.ini")));
    }

    void integersAndOrder()
    {
        IniFile ini(Put("[s]\r\nB=12\r\na=x\r\nC=$1F\r\nd=-3\r\n"));
        QCOMPARE(ini.ReadInteger("s", "b", 0), 12);
        QCOMPARE(ini.ReadInteger("s", "A", 5), 5);
        QCOMPARE(ini.ReadInteger("s", "c", 0), 31);
        QCOMPARE(ini.ReadInteger("s", "D", 0), -3);
        QCOMPARE(ini.ReadSection("S"), (QList<QByteArray>{"B", "a", "C", "d"}));
    }

    void writes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("rewrite in place keeps spelling and other lines")
            << QByteArray("[S]\r\n Left = 1 \r\nTop=2\r\n") << QByteArray("s") << QByteArray("LEFT")
            << QByteArray("[S]\r\nLeft=V\r\nTop=2\r\n");
        QTest::newRow("new key after last key, before blank and comment")
            << QByteArray("[a]\r\nx=1\r\n\r\n;note\r\n[b]\r\ny=2\r\n") << QByteArray("A") << QByteArray("z")
            << QByteArray("[a]\r\nx=1\r\nz=V\r\n\r\n;note\r\n[b]\r\ny=2\r\n");
        QTest::newRow("new key in empty section")
            << QByteArray("[a]\r\n[b]\r\n") << QByteArray("a") << QByteArray("k")
            << QByteArray("[a]\r\nk=V\r\n[b]\r\n");
        QTest::newRow("new key, last line without newline")
            << QByteArray("[a]\r\nx=1") << QByteArray("a") << QByteArray("k")
            << QByteArray("[a]\r\nx=1\r\nk=V\r\n");
        QTest::newRow("new section appended")
            << QByteArray("[a]\r\nx=1") << QByteArray("New") << QByteArray("k")
            << QByteArray("[a]\r\nx=1\r\n[New]\r\nk=V\r\n");
        QTest::newRow("LF file stays LF")
            << QByteArray("[a]\nx=1\n") << QByteArray("a") << QByteArray("y")
            << QByteArray("[a]\nx=1\ny=V\n");
        QTest::newRow("empty file")
            << QByteArray() << QByteArray("a") << QByteArray("k") << QByteArray("[a]\r\nk=V\r\n");
    }
    void writes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, after);
        const QString path = Put(before);
        IniFile ini(path);
        QVERIFY(ini.WriteString(section, key, QByteArray("V")));
        QCOMPARE(Get(path), after);
        QCOMPARE(IniFile(path).ReadString(section, key, QByteArray()), QByteArray("V"));
    }

    void deleteAndErase()
    {
        const QString path = Put("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n[c]\r\n");
        IniFile ini(path);
        QVERIFY(ini.DeleteKey("A", "X"));
        QVERIFY(ini.EraseSection("b"));
        QCOMPARE(Get(path), QByteArray("[a]\r\ny=2\r\n[c]\r\n"));
    }

    void bytesAreKept()
    {
        const QString path = Put(QByteArray("[s]\r\nname=\xE4\xF6\r\n"));
        IniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("s"), QStringLiteral("name"), QString()),
                 QString::fromUtf8("\xC3\xA4\xC3\xB6"));
        QVERIFY(ini.WriteString(QStringLiteral("s"), QStringLiteral("n2"), QString::fromUtf8("\xE2\x82\xAC")));
        QCOMPARE(Get(path), QByteArray("[s]\r\nname=\xE4\xF6\r\nn2=\x80\r\n"));
    }

    // Names of files and folders are the file system's bytes, whatever the
    // script, where texts are Windows-1252.
    void pathsAreTheSystemsBytes()
    {
        const QString path = Put(QByteArray("[s]\r\n"));
        IniFile ini(path);
        const QString folder = QString::fromUtf8("/home/\xd0\xbf\xd1\x80\xd0\xbe/Ty\xc3\xb6");
        QVERIFY(ini.WritePath(QStringLiteral("s"), QStringLiteral("Folder"), folder));
        QCOMPARE(Get(path), "[s]\r\nFolder=" + folder.toUtf8() + "\r\n");
        QCOMPARE(IniFile(path).ReadPath(QStringLiteral("s"), QStringLiteral("folder"), QString()),
                 folder);
        QCOMPARE(ini.ReadPath(QStringLiteral("s"), QStringLiteral("none"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void refusesBreaksAndNul_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("LF in value") << QByteArray("a") << QByteArray("k") << QByteArray("x\n[evil]");
        QTest::newRow("CR in value") << QByteArray("a") << QByteArray("k") << QByteArray("x\ry=1");
        QTest::newRow("NUL in value") << QByteArray("a") << QByteArray("k") << QByteArray("x\0y", 3);
        QTest::newRow("LF in key") << QByteArray("a") << QByteArray("k\nz") << QByteArray("v");
        QTest::newRow("= in key") << QByteArray("a") << QByteArray("k=z") << QByteArray("v");
        QTest::newRow("CR in section") << QByteArray("a\r") << QByteArray("k") << QByteArray("v");
        QTest::newRow("empty key") << QByteArray("a") << QByteArray(" ") << QByteArray("v");
        QTest::newRow("] in section") << QByteArray("a]b") << QByteArray("k") << QByteArray("v");
        QTest::newRow("] ending section") << QByteArray("a]") << QByteArray("k") << QByteArray("v");
    }
    void refusesBreaksAndNul()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        const QByteArray before("[a]\r\nk=1\r\n");
        const QString path = Put(before);
        IniFile ini(path);
        QVERIFY(!ini.WriteString(section, key, value));
        QCOMPARE(Get(path), before);
        QCOMPARE(ini.ReadString("a", "k", ""), QByteArray("1"));
    }

    // Repeated sections and keys: the first one is read and rewritten, as a
    // scan from the top of the file finds it; later writes keep using it.
    void repeatedNamesUseTheFirst()
    {
        const QString path = Put("[a]\r\nk=1\r\nK=2\r\n[A]\r\nk=3\r\nn=4\r\n");
        IniFile ini(path);
        QCOMPARE(ini.ReadString("a", "k", ""), QByteArray("1"));
        QCOMPARE(ini.ReadString("a", "n", "none"), QByteArray("none"));
        QVERIFY(ini.WriteString("A", "K", "9"));
        QVERIFY(ini.WriteString("a", "new", "5"));
        QVERIFY(ini.WriteString("a", "new", "6"));
        QCOMPARE(Get(path), QByteArray("[a]\r\nk=9\r\nK=2\r\nnew=6\r\n[A]\r\nk=3\r\nn=4\r\n"));
        QCOMPARE(IniFile(path).ReadSections(), (QList<QByteArray>{"a", "A"}));
    }

    // The in-memory document places keys exactly as a file does, so a file
    // built in memory and then saved is the same as one written key by key.
    void memoryDocumentMatchesFile()
    {
        const QString path = Put(QByteArray());
        IniFile file(path);
        IniFile memory;
        const char* writes[][3] = {{"Version", "Kelvat ini", "1"}, {"Properties", "B01", "x"},
                                   {"help text", "B01_h", "h"},   {"Properties", "B01_v", "3"},
                                   {"version", "number", "0000"}, {"Version", "Number", "42"}};
        for (const auto& w : writes) {
            QVERIFY(file.WriteString(w[0], w[1], w[2]));
            QVERIFY(memory.WriteString(w[0], w[1], w[2]));
        }
        QCOMPARE(memory.Bytes(), Get(path));
        QCOMPARE(memory.ReadString("VERSION", "NUMBER", ""), QByteArray("42"));
        const IniFile parsed = IniFile::FromBytes(Get(path));
        QCOMPARE(parsed.RawLines(), file.RawLines());
        QCOMPARE(parsed.ReadSection("properties"), (QList<QByteArray>{"B01", "B01_v"}));
    }

    // Names with blanks at their ends: what the object then holds in memory
    // is what the file it wrote reads as, so a second write of the name as
    // the file reads it lands in the same line.
    void blanksAroundNamesAgreeWithTheFile_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("blank before the key") << QByteArray("Version") << QByteArray(" Number");
        QTest::newRow("blank after the key") << QByteArray("Version") << QByteArray("Number ");
        QTest::newRow("tab after the key") << QByteArray("Version") << QByteArray("Number\t");
        QTest::newRow("blanks around the section")
            << QByteArray(" Version ") << QByteArray("Number");
    }
    void blanksAroundNamesAgreeWithTheFile()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        const QString path = Put("[Version]\r\nName=RM\r\n");
        IniFile file(path);
        IniFile memory = IniFile::FromBytes(Get(path));
        for (IniFile* ini : {&file, &memory}) {
            QVERIFY(ini->WriteString(section, key, QByteArray("4711")));
            QCOMPARE(ini->ReadString("Version", "Number", ""), QByteArray("4711"));
            QVERIFY(ini->WriteString("Version", "Number", "42"));
            QCOMPARE(ini->Bytes(), QByteArray("[Version]\r\nName=RM\r\nNumber=42\r\n"));
            QCOMPARE(ini->ReadString(section, key, QByteArray()), QByteArray("42"));
        }
        QCOMPARE(Get(path), file.Bytes());
        const IniFile reread(path);
        QCOMPARE(reread.ReadSectionValues("Version"), file.ReadSectionValues("Version"));
        QCOMPARE(reread.ReadString(section, key, QByteArray()), QByteArray("42"));
    }

    // A write keeps the file's mode; a file without any write bit is not
    // written, also by root; a named pipe is not opened.
    void modesAndPipes()
    {
        const QByteArray before("[a]\r\nk=1\r\n");
        const QString shared = Put(before);
        const QByteArray name = QFile::encodeName(shared);
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        QVERIFY(IniFile(shared).WriteString("a", "k", "2"));
        struct stat st {};
        QCOMPARE(::stat(name.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);

        const QString readOnly = Put(before);
        QCOMPARE(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
        IniFile ini(readOnly);
        QVERIFY(!ini.WriteString("a", "k", "2"));
        QCOMPARE(ini.ReadString("a", "k", ""), QByteArray("1"));
        QCOMPARE(Get(readOnly), before);

        const QString pipePath = dir_.filePath(QStringLiteral("pipe.ini"));
        FifoGuard pipe(pipePath);
        QVERIFY(pipe.Made());
        IniFile fromPipe(pipePath);
        QVERIFY(fromPipe.ReadSections().isEmpty());
        QVERIFY(!fromPipe.WriteString("a", "k", "1"));
        QCOMPARE(pipe.Opened(), 0);
    }

    void failedWriteLeavesFileAndView()
    {
        QTemporaryDir ro;
        const QString path = ro.filePath("x.ini");
        { QFile f(path); f.open(QIODevice::WriteOnly); f.write("[a]\r\nk=1\r\n"); }
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::ExeOwner);
        IniFile ini(path);
        const bool wrote = ini.WriteString("a", "k", "2");
        QFile::setPermissions(ro.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (wrote)
            QSKIP("running as root: the folder cannot be made read-only");
        QCOMPARE(ini.ReadString("a", "k", ""), QByteArray("1"));
        QCOMPARE(Get(path), QByteArray("[a]\r\nk=1\r\n"));
    }

    // Several keys in one write: the same text as one write each, nothing
    // written when every key holds its value already, and a refused key
    // leaves the file as it was.
    void writeStrings_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("new keys, new section")
            << QByteArray("[A]\r\nx=1\r\n") << QByteArray("[A]\r\nx=1\r\n[S]\r\nk1=1\r\nk2=two\r\n")
            << true << false;
        QTest::newRow("one rewritten in place, one added")
            << QByteArray("[S]\r\nK1=9\r\n[B]\r\n") << QByteArray("[S]\r\nK1=1\r\nk2=two\r\n[B]\r\n")
            << true << false;
        QTest::newRow("unchanged") << QByteArray("[s]\r\nk2=two\r\nk1=1\r\n")
                                   << QByteArray("[s]\r\nk2=two\r\nk1=1\r\n") << true << true;
        QTest::newRow("refused key") << QByteArray("[S]\r\nk1=0\r\n") << QByteArray("[S]\r\nk1=0\r\n")
                                     << false << true;
    }
    void writeStrings()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, ok);
        QFETCH(bool, sameFile);
        QTemporaryDir dir;
        const QString path = dir.filePath("w.ini");
        QVERIFY(WriteFile(path, before));
        struct stat was = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &was), 0);
        IniFile ini(path);
        QList<QPair<QByteArray, QByteArray>> values = {{"k1", "1"}, {"k2", "two"}};
        if (!ok)
            values.append(qMakePair(QByteArray("bad=key"), QByteArray("x")));
        QCOMPARE(ini.WriteStrings("S", values), ok);
        QCOMPARE(ReadAll(path), after);
        QCOMPARE(ini.Bytes(), after);
        struct stat is = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &is), 0);
        QCOMPARE(is.st_ino == was.st_ino, sameFile);
    }
};

QTEST_GUILESS_MAIN(TstIni)
#include "tst_ini.moc"
