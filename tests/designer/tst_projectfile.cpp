// Project (kpf) and single-modem (kof) files against fixtures that
// tests/data/files/make_fixtures.py writes byte by byte from the layout.
#include "designer/model/modemmodel.h"
#include "designer/files/modemrecord.h"
#include "designer/files/projectfile.h"
#include "support/fifoguard.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const QByteArray Header = "Kelvat 3.1.8";

QByteArray Fixture(const QString& name)
{
    return ReadAll(TestDataPath(QStringLiteral("files/") + name));
}

// Offsets at which a cut leaves a whole file, as the fixture script wrote them.
QList<qsizetype> Bounds(const QString& name)
{
    QList<qsizetype> out;
    for (const QByteArray& line : Fixture(name + QStringLiteral(".bounds")).split('\n'))
        if (!line.isEmpty())
            out.append(line.toLongLong());
    return out;
}

Modem* Add(ModemNetwork& net, int x, int y, const char* name, const char* terminal,
           uint16_t address, const char* type,
           std::initializer_list<std::tuple<char, char, const char*>> params)
{
    auto* m = new Modem;
    m->SetX(x);
    m->SetY(y);
    m->Name = name;
    m->TerminalAddress = terminal;
    m->ModemAddress = address;
    m->TypeFile = type;
    for (const auto& [kind, cls, value] : params)
        m->SetParameter(kind, cls, value, 0, true);
    net.Append(m);
    return m;
}

// The network of numbering.kpf, built without the reader.
void BuildNumberingExample(ModemNetwork& net)
{
    net.Project.Name = "plant";
    Modem* a = Add(net, 85, 75, "Alpha", "12", 300, "RM100",
                   {{'B', '5', "12"}, {'R', '1', "2"}, {'S', '0', ""}, {'M', '0', "1"},
                    {'W', '9', "65535"}});
    Modem* b = Add(net, 200, 0, "Beta", "", 200, "RM100",
                   {{'B', '5', "7"}, {'R', '1', "0"}, {'S', '0', "station B"}, {'M', '0', "0"},
                    {'W', '9', "300"}});
    Modem* c = Add(net, 0, 281, "Gamma", "0x1F", 5, "rm100", {{'B', '5', "1"}});
    net.Master = a;
    b->NoAddress = true;
    b->RouteParent = a;
    c->IsMobile = true;
    c->MobileParent = b;
}

QByteArray Values(const Modem& m)
{
    QByteArray out;
    for (const ParameterNode& n : m.Parameters())
        out += n.Kind + QByteArray(1, n.Class) + QByteArray::number(n.Flag) + '=' + n.Value + ';';
    return out;
}
} // namespace

class TstProjectFile : public QObject
{
    Q_OBJECT

private slots:
    // The writer, fed a network built by hand, gives the fixture byte for
    // byte: numbers 0x80000001, 2, 0x00008003, addresses 'W' 1 44 and
    // 'W' 0 200, "No address" for the repeater, an empty value as its head.
    void writerMakesTheFixture()
    {
        ModemNetwork net;
        BuildNumberingExample(net);
        QByteArray out;
        QString why;
        QVERIFY2(ProjectFile::Encode(net, false, Header, out, &why), qPrintable(why));
        QCOMPARE(out, Fixture("numbering.kpf"));
        const QList<Modem*> m = net.ModemList();
        QCOMPARE(m[0]->FileNumber, 0x80000001u);
        QCOMPARE(m[2]->FileNumber, 0x00008003u);
        QCOMPARE(m[2]->MobileParentNumber, 2u);
    }

    void readerRelinksTheExample()
    {
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(Fixture("numbering.kpf"), false, net),
                 ProjectFile::Status::Ok);
        const QList<Modem*> m = net.ModemList();
        QCOMPARE(m.size(), 3);
        QCOMPARE(net.Project.Name, QByteArray("plant"));
        QCOMPARE(net.Master, m[0]);
        QCOMPARE(net.ActiveModem, m[0]);
        QCOMPARE(m[1]->RouteParent, m[0]);
        QVERIFY(m[2]->IsMobile && !m[1]->IsMobile);
        QCOMPARE(m[2]->MobileParent, m[1]);
        QCOMPARE(m[2]->RouteParent, nullptr);
        QCOMPARE(m[0]->ModemAddress, uint16_t(300));
        QCOMPARE(m[1]->ModemAddress, uint16_t(200));
        QCOMPARE(net.ModemCounter, 300);
        QVERIFY(m[1]->NoAddress && !m[0]->NoAddress);
        QCOMPARE(m[0]->Name, QByteArray("Alpha"));
        QCOMPARE(m[2]->TerminalAddress, QByteArray("0x1F"));
        QCOMPARE(QPoint(m[0]->GetX(), m[0]->GetY()), QPoint(85, 75)); // image top 94
        QCOMPARE(Values(*m[0]), QByteArray("B51=12;R11=2;S01=;M01=1;W91=65535;"));
        QCOMPARE(m[2]->TypeFile, QByteArray("rm100"));
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QByteArray>("prefix"); // what the writer adds to an older file
        QTest::newRow("project") << "numbering.kpf" << false << QByteArray();
        QTest::newRow("empty project") << "empty.kpf" << false << QByteArray();
        QTest::newRow("single") << "single.kof" << true << QByteArray();
        QTest::newRow("older project") << "old.kpf" << false << "V\x0c" + Header;
        QTest::newRow("older single") << "old.kof" << true << "V\x0c" + Header;
    }
    void roundTrips()
    {
        QFETCH(QString, file);
        QFETCH(bool, single);
        QFETCH(QByteArray, prefix);
        const QByteArray bytes = Fixture(file);
        QVERIFY(!bytes.isEmpty());
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(bytes, single, net), ProjectFile::Status::Ok);
        QByteArray out;
        QVERIFY(ProjectFile::Encode(net, single, Header, out, nullptr));
        QCOMPARE(out, prefix + bytes);
    }

    void olderProjectKeepsItsBlock()
    {
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(Fixture("old.kpf"), false, net), ProjectFile::Status::Ok);
        QCOMPARE(net.Project.Name, QByteArray("old"));
        QCOMPARE(net.Project.ProtocolText, QByteArray("IEC60870-5-101"));
        QCOMPARE(net.Project.NetworkId, QByteArray("12345678"));
        QVERIFY(net.Project.IsVirtualRouting() && net.Project.HexAddresses());
        QCOMPARE(net.Count(), 1);
    }

    // A cut at any byte either leaves a whole file of fewer modems (at the
    // end of a record) or is reported damaged; nothing reads past the end.
    void truncatedAtEveryByte_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("single");
        for (const char* f : {"numbering.kpf", "old.kpf", "cycle.kpf"})
            QTest::newRow(f) << QString::fromLatin1(f) << false;
        for (const char* f : {"single.kof", "old.kof"})
            QTest::newRow(f) << QString::fromLatin1(f) << true;
    }
    void truncatedAtEveryByte()
    {
        QFETCH(QString, file);
        QFETCH(bool, single);
        const QByteArray bytes = Fixture(file);
        const QList<qsizetype> bounds = Bounds(file);
        QVERIFY(!bounds.isEmpty());
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            ModemNetwork net;
            // A copy of exactly n bytes, so a read past the cut is a read past
            // the array (which the sanitizer build reports).
            const QByteArray cut(bytes.constData(), n);
            const ProjectFile::Status s = ProjectFile::Decode(cut, single, net);
            const int whole = int(bounds.indexOf(n));
            if (whole >= 0) {
                QVERIFY2(s == ProjectFile::Status::Ok, qPrintable(QString::number(n)));
                QCOMPARE(net.Count(), whole);
            } else {
                QVERIFY2(s == ProjectFile::Status::Damaged, qPrintable(QString::number(n)));
            }
        }
    }

    void hostileCycles()
    {
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(Fixture("cycle.kpf"), false, net), ProjectFile::Status::Ok);
        const QList<Modem*> m = net.ModemList();
        // one -> two -> one: the link that closes the loop goes; three named itself.
        QCOMPARE(m[0]->RouteParent, m[1]);
        QCOMPARE(m[1]->RouteParent, nullptr);
        QCOMPARE(m[2]->RouteParent, nullptr);
        QCOMPARE(m[0]->MobileParent, m[2]);
        QCOMPARE(m[1]->MobileParent, nullptr);
        QCOMPARE(m[2]->MobileParent, nullptr);
        for (Modem* start : m) {
            int steps = 0;
            for (Modem* p = start; p; p = p->RouteParent)
                QVERIFY(++steps <= m.size());
        }
    }

    void hostileMastersAndPositions()
    {
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(Fixture("masters.kpf"), false, net), ProjectFile::Status::Ok);
        const QList<Modem*> m = net.ModemList();
        QCOMPARE(net.Master, m[0]);
        QCOMPARE(QPoint(m[0]->GetX(), m[0]->GetY() + Modem::ImageOffset), QPoint(0, 0));
        QCOMPARE(m[1]->GetX(), 32000);
        QCOMPARE(m[2]->GetY() + Modem::ImageOffset, 32000);
        QCOMPARE(m[1]->RouteParent, m[0]);
        QCOMPARE(m[2]->RouteParent, nullptr); // number 9 is nobody's
        QCOMPARE(m[2]->MobileParent, nullptr);
        QCOMPARE(net.ModemCounter, 65535);
        // Saving again writes one master.
        QByteArray out;
        QVERIFY(ProjectFile::Encode(net, false, Header, out, nullptr));
        QCOMPARE(m[1]->FileNumber, 2u);
        QCOMPARE(m[2]->FileNumber, 3u);
    }

    void hostileMasterParentAndRepeatedNumber()
    {
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(Fixture("masterparent.kpf"), false, net),
                 ProjectFile::Status::Ok);
        const QList<Modem*> m = net.ModemList();
        QCOMPARE(net.Master, m[0]);
        QCOMPARE(m[0]->RouteParent, nullptr);
        QVERIFY(!m[0]->NoAddress); // a master is never a repeater
        QCOMPARE(m[1]->RouteParent, m[0]);
        QCOMPARE(m[2]->RouteParent, m[1]); // number 2 is the first modem numbered 2
    }

    void damagedHeadsAndEmptyFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("single");
        QTest::newRow("empty kpf") << QByteArray() << false;
        QTest::newRow("empty kof") << QByteArray() << true;
        QTest::newRow("negative text length") << Fixture("negative.kof") << true;
        QTest::newRow("header longer than file") << QByteArray("V\x7fKel") << true;
        QTest::newRow("header length 200 (negative)") << Fixture("longheader.kpf") << false;
        QTest::newRow("garbage after a record")
            << Fixture("single.kof") + QByteArray("S\x01", 2) << true;
    }
    void damagedHeadsAndEmptyFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, single);
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(bytes, single, net), ProjectFile::Status::Damaged);
    }

    // Numbers hold 15 bits: a file of whole records, one more than that,
    // is refused as too many, not as damage. The file is the header and
    // block of empty.kpf and the second record of numbering.kpf repeated.
    void modemCountLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<ProjectFile::Status>("status");
        QTest::newRow("32767 modems") << 32767 << ProjectFile::Status::Ok;
        QTest::newRow("32768 modems") << 32768 << ProjectFile::Status::TooManyModems;
    }
    void modemCountLimit()
    {
        QFETCH(int, count);
        QFETCH(ProjectFile::Status, status);
        const QByteArray numbering = Fixture("numbering.kpf");
        const QList<qsizetype> bounds = Bounds("numbering.kpf");
        const QByteArray record = numbering.mid(bounds[1], bounds[2] - bounds[1]);
        QByteArray bytes = Fixture("empty.kpf");
        for (int i = 0; i < count; ++i)
            bytes += record;
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(bytes, false, net), status);
        if (status == ProjectFile::Status::Ok)
            QCOMPARE(net.Count(), count);
        QCOMPARE(ProjectFile::TooManyModemsMessage(),
                 QStringLiteral("A project holds at most 32767 modems"));
    }

    void writerRefusesTextsTooLong_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fits");
        // Nothing is written that the reader would refuse: no text of the
        // project block past 127 bytes (a length byte is signed).
        const char* names[] = {"modem name", "terminal address", "value", "project name",
                               "network ID", "protocol text", "type name"};
        const int limits[] = {79, 79, 79, 79, 8, 127, 79};
        for (int f = 0; f < 7; ++f) {
            QTest::addRow("%s at its limit", names[f]) << f << limits[f] << true;
            QTest::addRow("%s one over", names[f]) << f << limits[f] + 1 << false;
        }
    }
    void writerRefusesTextsTooLong()
    {
        QFETCH(int, field);
        QFETCH(int, length);
        QFETCH(bool, fits);
        ModemNetwork net;
        BuildNumberingExample(net);
        const QByteArray text(length, 'x');
        Modem* a = net.Modems;
        switch (field) {
        case 0: a->Name = text; break;
        case 1: a->TerminalAddress = text; break;
        case 2: a->SetParameter('S', '0', text, 1, true); break;
        case 3: net.Project.Name = text; break;
        case 4: net.Project.NetworkId = text; break;
        case 5: net.Project.ProtocolText = text; break;
        default: a->TypeFile = text; break;
        }
        QByteArray out = "untouched";
        QString why;
        QCOMPARE(ProjectFile::Encode(net, false, Header, out, &why), fits);
        if (fits) {
            ModemNetwork back;
            QCOMPARE(ProjectFile::Decode(out, false, back), ProjectFile::Status::Ok);
        } else {
            QVERIFY(!why.isEmpty());
            QCOMPARE(out, QByteArray("untouched"));
        }
    }

    void singleFileHoldsParametersOnly()
    {
        ModemNetwork net;
        QCOMPARE(ProjectFile::Decode(Fixture("single.kof"), true, net), ProjectFile::Status::Ok);
        QCOMPARE(net.Count(), 1);
        const Modem& m = *net.Modems;
        QCOMPARE(m.Name, QByteArray("Noname"));
        QVERIFY(m.TerminalAddress.isEmpty());
        QCOMPARE(m.ModemAddress, uint16_t(0));
        QCOMPARE(m.TypeFile, QByteArray("RM100"));
        QCOMPARE(m.Parameters().size(), size_t(5));
    }

    // Modem data files: one parameters-only record, read into a modem of the
    // type and written back byte for byte; every cut is damage, none is read.
    void modemDataRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("same case") << "modem.ksf" << QByteArray("RM100");
        QTest::newRow("type in other letter case") << "lower.ksf" << QByteArray("RM100");
    }
    void modemDataRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, type);
        const QByteArray bytes = Fixture(file);
        Modem m;
        m.TypeFile = type;
        ByteReader in(bytes);
        QCOMPARE(ModemRecord::Load(in, m, true), ModemRecord::Result::Read);
        QVERIFY(in.AtEnd());
        QByteArray out;
        m.TypeFile = bytes.mid(3, uint8_t(bytes[1])); // the file's own spelling
        ModemRecord::Save(out, m, true);
        QCOMPARE(out, bytes);
        for (qsizetype n = 1; n < bytes.size(); ++n) {
            const QByteArray cut(bytes.constData(), n);
            Modem scratch;
            scratch.TypeFile = type;
            ByteReader part(cut);
            QCOMPARE(ModemRecord::Load(part, scratch, true), ModemRecord::Result::Damaged);
        }
        Modem other;
        other.TypeFile = "RM200";
        ByteReader again(bytes);
        QCOMPARE(ModemRecord::Load(again, other, true), ModemRecord::Result::OtherType);
        QVERIFY(other.Parameters().empty());
        Modem none;
        const QByteArray nothing = Fixture("empty.ksf");
        ByteReader empty(nothing);
        QCOMPARE(ModemRecord::Load(empty, none, true), ModemRecord::Result::End);
    }

    // A file with a write bit is replaced and keeps its mode to the bit; one
    // without any is refused and kept, also for root, whom the system lets
    // write every file.
    void writeFileKeepsModeOrRefuses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("written");
        QTest::newRow("0640") << 0640 << true;
        QTest::newRow("0604") << 0604 << true;
        QTest::newRow("0755") << 0755 << true;
        QTest::newRow("0200 (owner may only write)") << 0200 << true;
        QTest::newRow("0444 read-only") << 0444 << false;
        QTest::newRow("0400 read-only") << 0400 << false;
        QTest::newRow("0000") << 0000 << false;
    }
    void writeFileKeepsModeOrRefuses()
    {
        QFETCH(int, mode);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.kpf"));
        QVERIFY(WriteFile(path, "old contents"));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        QString why;
        QCOMPARE(ProjectFile::WriteFile(path, "new", &why), written);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        ::chmod(QFile::encodeName(path).constData(), 0600);
        QCOMPARE(ReadAll(path), written ? QByteArray("new") : QByteArray("old contents"));
        if (!written)
            QCOMPARE(why, "The file \"" + path + "\" is read-only");
    }

    // A save gives the file back to its owner and group where the saver
    // may: root keeps both; a saver who is a member of the file's group
    // keeps the group (the file becomes the saver's own, as no one else may
    // give it away); one who is not gets a file of the saver's own group.
    // The mode stays in every case. Savers other than root run in a child
    // process with their own user and groups.
    void writeFileKeepsOwnerAndGroup_data()
    {
        QTest::addColumn<int>("saver");  // 0: this process (root)
        QTest::addColumn<int>("member"); // the saver's supplementary group
        QTest::addColumn<int>("fileUid");
        QTest::addColumn<int>("fileGid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("uid");
        QTest::addColumn<int>("gid");
        QTest::newRow("root saves a user's 0600 file")
            << 0 << 0 << 4001 << 4002 << 0600 << 4001 << 4002;
        QTest::newRow("root saves a setgid file")
            << 0 << 0 << 4001 << 4002 << 02660 << 4001 << 4002;
        QTest::newRow("group member saves a shared 0660 file")
            << 4003 << 4002 << 4001 << 4002 << 0660 << 4003 << 4002;
        QTest::newRow("outsider saves a 0666 file")
            << 4003 << 4005 << 4001 << 4002 << 0666 << 4003 << 4004;
    }
    void writeFileKeepsOwnerAndGroup()
    {
        QFETCH(int, saver);
        QFETCH(int, member);
        QFETCH(int, fileUid);
        QFETCH(int, fileGid);
        QFETCH(int, mode);
        QFETCH(int, uid);
        QFETCH(int, gid);
        if (::geteuid() != 0)
            QSKIP("giving files to other users needs root");
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = dir.filePath(QStringLiteral("p.kpf"));
        const QByteArray name = QFile::encodeName(path);
        QVERIFY(WriteFile(path, "old contents"));
        QCOMPARE(::chown(name.constData(), uid_t(fileUid), gid_t(fileGid)), 0);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        if (saver == 0) {
            QString why;
            QVERIFY2(ProjectFile::WriteFile(path, "new", &why), qPrintable(why));
        } else {
            const pid_t child = ::fork();
            if (child == 0) {
                // The saver's primary group is one more than its user.
                const gid_t groups[] = {gid_t(member)};
                const bool became = ::setgroups(1, groups) == 0 &&
                                    ::setgid(gid_t(saver + 1)) == 0 && ::setuid(uid_t(saver)) == 0;
                ::_exit(became && ProjectFile::WriteFile(path, "new", nullptr) ? 0 : 1);
            }
            int status = -1;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QCOMPARE(ReadAll(path), QByteArray("new"));
        struct stat st {};
        QCOMPARE(::stat(name.constData(), &st), 0);
        QCOMPARE(int(st.st_uid), uid);
        QCOMPARE(int(st.st_gid), gid);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // A named pipe is neither opened for reading, where open() would wait
    // for a writer, nor replaced by a save.
    void namedPipeIsNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pipe.kpf"));
        FifoGuard pipe(path);
        QVERIFY(pipe.Made());
        QByteArray data;
        QString why;
        QVERIFY(!ProjectFile::ReadAll(path, data, &why));
        QCOMPARE(why, "Cannot open file \"" + path + "\": Not a regular file");
        ModemNetwork net;
        QCOMPARE(ProjectFile::ReadFile(path, false, net, &why), ProjectFile::Status::Unreadable);
        QVERIFY(!ProjectFile::WriteFile(path, "x", &why));
        QCOMPARE(why, "Cannot write file \"" + path + "\": Not a regular file");
        QCOMPARE(pipe.Opened(), 0);
        QVERIFY(QFileInfo::exists(path) && !QFileInfo(path).isFile());
    }

    void writeFileReplacesOrKeeps()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.kpf"));
        QVERIFY(WriteFile(path, "old contents"));
        QString why;
        QVERIFY(ProjectFile::WriteFile(path, "new", &why));
        QCOMPARE(ReadAll(path), QByteArray("new"));
        QVERIFY(!ProjectFile::WriteFile(dir.filePath(QStringLiteral("none/p.kpf")), "x", &why));
        QVERIFY(why.contains(QStringLiteral("none/p.kpf")));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const bool wrote = ProjectFile::WriteFile(path, "newer", &why);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (wrote)
            QSKIP("running as root: the folder cannot be made read-only");
        QCOMPARE(ReadAll(path), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(TstProjectFile)
#include "tst_projectfile.moc"
