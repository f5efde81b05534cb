// Definition files against fixtures written by tests/data/kmf/make_fixtures.sh:
// the catalogue, the parameter walk, the type information with its cache, and
// the checksum byte for byte, computed here once more bit by bit.
#include "designer/files/kmfbuilder.h"
#include "designer/model/kmffile.h"
#include "designer/model/modemmodel.h"
#include "designer/model/modemtypes.h"
#include "platform/ini.h"
#include "serial/crc16.h"
#include "support/answerer.h"
#include "support/environmentguard.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// CRC-16/MCRF4XX one bit at a time, apart from the table-driven one.
uint16_t BitwiseCrc(const QByteArray& bytes)
{
    uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
    }
    return crc;
}

QString Fixture(const QString& name)
{
    return QDir(qEnvironmentVariable("KELVAT_TEST_DATA")).filePath(QStringLiteral("kmf/") + name);
}

// The file's lines split at CR LF, LF or CR, without an empty last line.
QList<QByteArray> Lines(QByteArray data)
{
    data.replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

class TstKmf : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString Copy(const QString& fixture, const QString& as)
    {
        const QString path = dir_.filePath(as);
        QFile::remove(path);
        QFile::copy(Fixture(fixture), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private slots:
    void checkValue()
    {
        QCOMPARE(BitwiseCrc("123456789"), uint16_t(0x6F91));
        QCOMPARE(Crc16(0xFFFF, QByteArray("123456789")), uint16_t(0x6F91));
    }

    void checksumText()
    {
        bool number = false;
        bool isShort = true;
        const QByteArray text = KmfChecksumText({"[Version]", "a=1", "NUMBER=4711", "number=5"},
                                                "Ab\xC4.KMF", &number, &isShort);
        // Only A..Z are lower-cased; only the first Number line is blanked.
        QCOMPARE(text, QByteArray("ab\xC4.kmf\r\n[Version]\r\na=1\r\nNUMBER=0000\r\nnumber=5\r\n"));
        QVERIFY(number);
        QVERIFY(!isShort);
        const QByteArray inserted =
            KmfChecksumText({"1", "2", "3", "4", "5", "6"}, "x.kmf", &number);
        QCOMPARE(inserted, QByteArray("x.kmf\r\n1\r\n2\r\n3\r\n4\r\n5\r\nNumber=0000\r\n6\r\n"));
        QVERIFY(!number);
    }

    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("passes");
        QTest::newRow("normal layout") << "rm100.kmf" << QByteArray("rm100.kmf") << true;
        QTest::newRow("name in capitals") << "rm100.kmf" << QByteArray("RM100.kmf") << true;
        QTest::newRow("LF only") << "lfonly.kmf" << QByteArray("lfonly.kmf") << true;
        QTest::newRow("CR only") << "cronly.kmf" << QByteArray("cronly.kmf") << true;
        QTest::newRow("no final line end") << "nofinal.kmf" << QByteArray("nofinal.kmf") << true;
        QTest::newRow("small-letter number") << "lower.kmf" << QByteArray("lower.kmf") << true;
        QTest::newRow("blank before =") << "blank.kmf" << QByteArray("blank.kmf") << true;
        QTest::newRow("upper-case file") << "UPPER.KMF" << QByteArray("UPPER.kmf") << true;
        QTest::newRow("one letter changed") << "corrupt.kmf" << QByteArray("corrupt.kmf") << false;
        QTest::newRow("another name") << "rm100.kmf" << QByteArray("rm101.kmf") << false;
        QTest::newRow("no Number") << "nonumber.kmf" << QByteArray("nonumber.kmf") << false;
        QTest::newRow("short, no Number") << "short.kmf" << QByteArray("short.kmf") << false;
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, name);
        QFETCH(bool, passes);
        const KmfChecksum sum = CheckKmfChecksum(Fixture(file), name);
        QCOMPARE(sum.Passes(), passes);

        // The same text built here from the raw bytes.
        QList<QByteArray> lines = Lines(ReadAll(Fixture(file)));
        bool found = false;
        for (QByteArray& l : lines) {
            const qsizetype eq = l.indexOf('=');
            if (!found && eq >= 0 && l.left(eq).trimmed().toLower() == "number") {
                l = l.left(eq + 1) + "0000";
                found = true;
            }
        }
        if (!found)
            lines.insert(qMin<qsizetype>(5, lines.size()), "Number=0000");
        QByteArray text = name.toLower() + "\r\n";
        for (const QByteArray& l : lines)
            text += l + "\r\n";
        QCOMPARE(sum.Computed, BitwiseCrc(text));
        QCOMPARE(sum.NumberLine, found);
        if (!found)
            QCOMPARE(sum.Stored, -1);
    }

    void correctionOfMissingNumber()
    {
        const QString path = Copy("nonumber.kmf", "fix.kmf");
        const QByteArray before = ReadAll(path);
        QVERIFY(CorrectKmfChecksum(path, "fix.kmf"));
        QVERIFY(CheckKmfChecksum(path, "fix.kmf").Passes());
        // The key lands at the end of [Version], as the fifth key; nothing else moved.
        QList<QByteArray> lines = Lines(ReadAll(path));
        QVERIFY(lines[5].startsWith("Number="));
        const QByteArray value = lines[5].mid(7);
        lines[5] = "Number=0000";
        QByteArray text = "fix.kmf\r\n";
        for (const QByteArray& l : lines)
            text += l + "\r\n";
        QCOMPARE(value.toInt(), int(BitwiseCrc(text)));
        QByteArray expected = before;
        expected.insert(before.indexOf("[Properties]"), "Number=" + value + "\r\n");
        QCOMPARE(ReadAll(path), expected);
    }

    void correctionRewritesOnlyTheValue()
    {
        const QString path = Copy("corrupt.kmf", "c.kmf");
        const QByteArray before = ReadAll(path);
        QVERIFY(CorrectKmfChecksum(path, "c.kmf"));
        const QByteArray after = ReadAll(path);
        const qsizetype at = before.indexOf("Number=") + 7;
        QCOMPARE(after.left(at), before.left(at));
        QCOMPARE(after.mid(after.indexOf("\r\n[Properties]")),
                 before.mid(before.indexOf("\r\n[Properties]")));
    }

    void correctionOfShortFileConverges()
    {
        const QString path = Copy("short.kmf", "s.kmf");
        QVERIFY(CorrectKmfChecksum(path, "s.kmf"));
        QVERIFY(CheckKmfChecksum(path, "s.kmf").Passes());
    }

    void catalogue()
    {
        const QList<QByteArray> expected = {"blank",   "corrupt",  "cronly", "emptykey",
                                            "lfonly",  "lower",    "nofinal", "nonumber",
                                            "rm100",   "short",    "UPPER"};
        QCOMPARE(ListModemTypes(Fixture(QString())), expected);
        QCOMPARE(ListModemTypes(dir_.filePath("none")), QList<QByteArray>());
    }

    // Without KELVAT_KMF_DIR the types come from the user's data folder, the
    // program's own folder and the system's data folders; a type in both the
    // user's and a system folder (in another letter case there) appears
    // once, read from the user's file.
    void userAndSystemFolders()
    {
        QTemporaryDir root;
        const EnvironmentGuard env({"KELVAT_KMF_DIR", "XDG_DATA_HOME", "XDG_DATA_DIRS"});
        qunsetenv("KELVAT_KMF_DIR");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("home")));
        // A relative entry is ignored, and a folder named twice comes once.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath("sys") + ":relative/share:" +
                                                   root.filePath("sys") + "/"));
        const QString user = root.filePath("home/kelvat3");
        const QString system = root.filePath("sys/kelvat3");
        const QString exeDir = QCoreApplication::applicationDirPath();
        QCOMPARE(DefinitionFolders(),
                 QStringList({user, exeDir, QDir::cleanPath(exeDir + "/../share/kelvat3"), system}));
        QVERIFY(QDir().mkpath(user) && QDir().mkpath(system));
        QVERIFY(QFile::copy(Fixture("rm100.kmf"), user + "/RM100.kmf"));
        QVERIFY(QFile::copy(Fixture("lower.kmf"), user + "/lower.kmf"));
        QVERIFY(QFile::copy(Fixture("rm100.kmf"), system + "/rm100.kmf"));
        QVERIFY(QFile::copy(Fixture("UPPER.KMF"), system + "/UPPER.kmf"));
        const QStringList folders = DefinitionFolders();
        QCOMPARE(ListModemTypes(folders), QList<QByteArray>({"lower", "RM100", "UPPER"}));
        QCOMPARE(FindDefinitionFile(folders, "rm100.kmf"), user + "/RM100.kmf");
        QCOMPARE(FindDefinitionFile(folders, "upper.kmf"), system + "/UPPER.kmf");
        QCOMPARE(FindDefinitionFile(folders, "none.kmf"), QString());
    }

    // "make kmf" writes into the first folder the user can write: the
    // user's own, made when missing, before any system folder (one the user
    // could write too, as root can); past a user folder that cannot be made
    // (under a plain file, which stops root as well) the next one.
    void makeKmfWritesTheFirstWritableFolder_data()
    {
        QTest::addColumn<bool>("userFolderPossible");
        QTest::newRow("user folder missing") << true;
        QTest::newRow("user folder impossible") << false;
    }
    void makeKmfWritesTheFirstWritableFolder()
    {
        QFETCH(bool, userFolderPossible);
        QTemporaryDir root;
        QVERIFY(WriteFile(root.filePath("plain"), "x"));
        const QString user = root.filePath(userFolderPossible ? "home" : "plain/home");
        const QString system = root.filePath("sys");
        QVERIFY(QDir().mkpath(system));
        const QString folder = DefinitionWriteFolder({user, system});
        QCOMPARE(folder, userFolderPossible ? user : system);
        QCOMPARE(QFileInfo(user).isDir(), userFolderPossible);
        QString out, why;
        QVERIFY2(KmfBuilder::Make(qEnvironmentVariable("KELVAT_TEST_DATA") + "/builder/rm300.txt",
                                  folder, &out, &why),
                 qPrintable(why));
        QCOMPARE(out, folder + "/RM300.kmf");
        QCOMPARE(QDir(system).entryList(QDir::Files).size(), userFolderPossible ? 0 : 1);
        QCOMPARE(DefinitionWriteFolder({root.filePath("plain/a"), root.filePath("plain/b")}),
                 QString());
    }

    void safeTypeNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QByteArray("RM100") << true;
        QTest::newRow("blank inside") << QByteArray("RM 100 \xE4") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("slash") << QByteArray("a/b") << false;
        QTest::newRow("backslash") << QByteArray("a\\b") << false;
        QTest::newRow("dot dot") << QByteArray("..") << false;
        QTest::newRow("extension") << QByteArray("rm100.kmf") << false;
        QTest::newRow("NUL") << QByteArray("rm\0x", 4) << false;
        QTest::newRow("control") << QByteArray("rm\t1") << false;
    }
    void safeTypeNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeTypeName(name), safe);
    }

    void findsWithoutRegardToCase()
    {
        const QString folder = Fixture(QString());
        QCOMPARE(FindDefinitionFile(folder, "rm100.kmf"), QDir(folder).filePath("rm100.kmf"));
        QCOMPARE(FindDefinitionFile(folder, "RM100.kmf"), QDir(folder).filePath("rm100.kmf"));
        QCOMPARE(FindDefinitionFile(folder, "upper.kmf"), QDir(folder).filePath("UPPER.KMF"));
        QCOMPARE(FindDefinitionFile(folder, "missing.kmf"), QString());
    }

    void parameterWalk()
    {
        const QList<KmfParameter> p = ReadKmfParameters(IniFile(Fixture("rm100.kmf")));
        QStringList keys;
        for (const KmfParameter& k : p)
            keys << QString::fromLatin1(k.Key);
        QCOMPARE(keys, QStringList({"B01", "R11", "B52", "W03", "S04", "M05", "B91"}));
        QCOMPARE(p[0].Kind, 'B');
        QCOMPARE(p[0].Class, '0');
        QCOMPARE(p[0].Label, QByteArray("Power level"));
        QCOMPARE(p[0].Visibility, 3);
        QCOMPARE(p[0].Hint, QByteArray("Transmit power"));
        QCOMPARE(p[1].Items, QList<QByteArray>({"Single", "Dual"}));
        QCOMPARE(p[1].Visibility, 1);
        QCOMPARE(p[2].Label, QByteArray("Retries")); // key written b52
        QCOMPARE(p[2].Visibility, 2);
        QCOMPARE(p[3].Hint, QByteArray("Answer time \xB5s"));
        QCOMPARE(p[5].Visibility, 0);
        QCOMPARE(p[6].Class, '9');
        QCOMPARE(p[6].Hint, QByteArray("ERROR"));
    }

    void typeInfo()
    {
        const ModemTypeInfo info = ReadKmfTypeInfo(IniFile(Fixture("rm100.kmf")));
        QCOMPARE(info.Settings, QByteArray("19200,8,E,1"));
        QCOMPARE(info.Version, 312);
        QCOMPARE(info.TypeName, QByteArray("RM100"));
        const ModemTypeInfo none = ReadKmfTypeInfo(IniFile(Fixture("missing.kmf")));
        QCOMPARE(none.Settings, QByteArray("9600,8,N,1"));
        QCOMPARE(none.Version, 0);
        QCOMPARE(none.TypeName, QByteArray("ERROR"));
    }

    // The checksum test runs once per change of type; values come from the
    // cache in between, even when the file changed meanwhile.
    void typeInfoCache()
    {
        QTemporaryDir folder;
        QFile::copy(Fixture("corrupt.kmf"), folder.filePath("corrupt.kmf"));
        QFile::copy(Fixture("rm100.kmf"), folder.filePath("rm100.kmf"));
        RecordingAnswerer answers;
        ModemTypes types({folder.path()});
        Modem a, b, c, d;
        a.TypeFile = b.TypeFile = d.TypeFile = "corrupt";
        c.TypeFile = "RM100";
        types.ReadModemTypeInfo(a, false);
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts()[0].startsWith("Ini file corrupt.kmf has been corrupted L "));
        const KmfChecksum sum = CheckKmfChecksum(folder.filePath("corrupt.kmf"), "corrupt.kmf");
        QCOMPARE(answers.Texts()[0],
                 QStringLiteral("Ini file corrupt.kmf has been corrupted L %1 S %2")
                     .arg(sum.Computed)
                     .arg(sum.Stored));
        QCOMPARE(a.TypeName, QByteArray("RM100"));
        IniFile(folder.filePath("corrupt.kmf")).WriteString("Version", "Name", "CHANGED");
        types.ReadModemTypeInfo(b, false);
        QCOMPARE(answers.Texts().size(), 1);
        QCOMPARE(b.TypeName, QByteArray("RM100")); // from the cache
        types.ReadModemTypeInfo(c, false);         // file RM100.kmf found as rm100.kmf, passes
        QCOMPARE(answers.Texts().size(), 1);
        QCOMPARE(c.Settings, QByteArray("19200,8,E,1"));
        types.ReadModemTypeInfo(d, false);
        QCOMPARE(answers.Texts().size(), 2);
        QCOMPARE(d.TypeName, QByteArray("CHANGED"));
        QCOMPARE(types.LastDefinitionFile, QByteArray("corrupt.kmf"));
    }

    void factoryCorrection()
    {
        QTemporaryDir folder;
        QFile::copy(Fixture("nonumber.kmf"), folder.filePath("nonumber.kmf"));
        QFile::setPermissions(folder.filePath("nonumber.kmf"),
                              QFile::ReadOwner | QFile::WriteOwner);
        RecordingAnswerer answers(MsgAnswer::Yes);
        Modem m;
        m.TypeFile = "nonumber";
        ModemTypes({folder.path()}).CheckTypeFileCrc(m, true);
        QCOMPARE(answers.Texts(), QStringList({"Do you want to correct CRC sum to ini file"}));
        QCOMPARE(answers.Requests()[0].buttons, MsgButtons::YesNo);
        answers.Clear();
        ModemTypes({folder.path()}).CheckTypeFileCrc(m, false);
        QCOMPARE(answers.Texts(), QStringList());

        // No keeps the file as it was.
        QFile::copy(Fixture("corrupt.kmf"), folder.filePath("corrupt.kmf"));
        const QByteArray before = ReadAll(folder.filePath("corrupt.kmf"));
        answers.Push(MsgAnswer::No);
        m.TypeFile = "corrupt";
        ModemTypes({folder.path()}).CheckTypeFileCrc(m, true);
        QCOMPARE(ReadAll(folder.filePath("corrupt.kmf")), before);
    }

    // A "Number" line spelt with blanks around its name, as the ini reader
    // still reads it, is corrected at the first Yes: its line is rewritten
    // with the value the text then carries, and nothing else changes.
    void factoryCorrectionOfASpacedNumberLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("blank before =") << QByteArray("Number =5") << QByteArray("Number");
        QTest::newRow("blank in front") << QByteArray(" Number=5") << QByteArray("Number");
        QTest::newRow("tab and blanks") << QByteArray("number\t = 5") << QByteArray("number");
    }
    void factoryCorrectionOfASpacedNumberLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, key);
        QTemporaryDir folder;
        const QString path = folder.filePath("spaced.kmf");
        QByteArray before = ReadAll(Fixture("rm100.kmf"));
        const qsizetype at = before.indexOf("Number=");
        const qsizetype end = before.indexOf("\r\n", at);
        before.replace(at, end - at, line);
        QVERIFY(WriteFile(path, before));
        RecordingAnswerer answers(MsgAnswer::Yes);
        Modem m;
        m.TypeFile = "spaced";
        ModemTypes({folder.path()}).CheckTypeFileCrc(m, true);
        QCOMPARE(answers.Texts(), QStringList({"Do you want to correct CRC sum to ini file"}));

        QList<QByteArray> lines = Lines(ReadAll(path));
        QVERIFY(lines[5].startsWith(key + '='));
        const QByteArray value = lines[5].mid(key.size() + 1);
        lines[5] = key + "=0000";
        QByteArray text = "spaced.kmf\r\n";
        for (const QByteArray& l : lines)
            text += l + "\r\n";
        QCOMPARE(value, QByteArray::number(BitwiseCrc(text)));
        QByteArray expected = before;
        expected.replace(at, line.size(), key + '=' + value);
        QCOMPARE(ReadAll(path), expected);

        answers.Clear();
        ModemTypes({folder.path()}).CheckTypeFileCrc(m, false);
        QCOMPARE(answers.Texts(), QStringList());
    }

    void unusableTypes()
    {
        RecordingAnswerer answers;
        ModemTypes types({Fixture(QString())});
        Modem bad, missing;
        bad.TypeFile = "../rm100";
        types.ReadModemTypeInfo(bad, false);
        QCOMPARE(answers.Texts(), QStringList({"Unknown modem type \"../rm100\""}));
        QCOMPARE(bad.TypeName, QByteArray("ERROR"));
        QCOMPARE(bad.Settings, QByteArray("9600,8,N,1"));
        QCOMPARE(bad.TypeFile, QByteArray("../rm100"));
        answers.Clear();
        missing.TypeFile = "absent";
        types.ReadModemTypeInfo(missing, false);
        types.ReadModemTypeInfo(missing, false);
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts()[0].startsWith("Cannot open file"));
        QCOMPARE(missing.Version, 0);
    }

    // The modems of a file report each type without a usable file once,
    // whatever their order and letter case; types between them that have
    // their file are read as ever, and the next file reports again.
    void fileReportsEachUnusableTypeOnce()
    {
        RecordingAnswerer answers;
        ModemTypes types({Fixture(QString())});
        ModemNetwork file;
        for (const char* type : {"SIM400", "corrupt", "SIM500", "sim400", "rm100", "SIM500",
                                 "corrupt", "../x", "SIM400", "../x"}) {
            auto* m = new Modem;
            m->TypeFile = type;
            file.Append(m);
        }
        const QString folder = QDir(Fixture(QString())).path();
        const QStringList missing = {"Cannot open file \"" + folder + "/SIM400.kmf\"",
                                     "Cannot open file \"" + folder + "/SIM500.kmf\"",
                                     "Unknown modem type \"../x\""};
        const QList<MsgIcon> icons = {MsgIcon::Error, MsgIcon::Warning, MsgIcon::Error,
                                      MsgIcon::Error};
        for (int opening = 0; opening < 2; ++opening) {
            answers.Clear();
            types.ReadFileTypeInfo(file.Modems, false);
            QStringList texts = answers.Texts();
            QCOMPARE(texts.size(), 4);
            QVERIFY(texts.takeAt(1).startsWith("Ini file corrupt.kmf has been corrupted L "));
            QCOMPARE(texts, missing);
            QCOMPARE(answers.Icons(), icons);
        }
        const QList<Modem*> m = file.ModemList();
        QCOMPARE(m[4]->TypeName, QByteArray("RM100"));
        QCOMPARE(m[5]->TypeName, QByteArray("ERROR"));
    }
};

QTEST_GUILESS_MAIN(TstKmf)
#include "tst_kmf.moc"
