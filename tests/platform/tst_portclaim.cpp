// Sharing a serial device with other programs: lock files as minicom and
// picocom write them, another process holding the device open, and the
// low-latency settings a stop-and-wait user puts on and takes back.
#include "platform/fakeserial.h"
#include "platform/lowlatency.h"
#include "platform/portclaim.h"
#include "platform/portusers.h"
#include "platform/serialdevice.h"
#include "serial/comm95.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A PID that no process has: a child that has been reaped.
qint64 DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QString HolderTool()
{
    return qEnvironmentVariable("KELVAT_TEST_BIN") + QStringLiteral("/portholder/portholder");
}

// Starts the portholder tool on COM2 in mode, as the unprivileged user
// nobody when asked.
void StartTool(QProcess& p, const QString& mode, bool unprivileged = false)
{
    if (unprivileged) {
        p.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        });
    }
    p.start(HolderTool(), {QStringLiteral("2"), mode});
}

QByteArray HdbText(qint64 pid)
{
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

// What this program has recorded as the user of the device at path.
QString RecordedUser(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("no such device");
    return PortUsers::Find(quint64(st.st_rdev));
}

} // namespace

class TstPortClaim : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;
    QTemporaryDir locks_;
    QTemporaryDir sysfs_;

    QString LockPath(const PtyPair& pty) const
    {
        return locks_.filePath(LockFileName(pty.SlavePath()));
    }

    // Opens the termios device on pty as COM1; empty error on success.
    QString OpenError(const PtyPair& pty, std::unique_ptr<SerialDevice>* out = nullptr)
    {
        ini_.MapCom(1, pty.SlavePath());
        std::unique_ptr<SerialDevice> d = CreateSerialDevice();
        QString error;
        if (!d->Open(1, &error))
            return error.isEmpty() ? QStringLiteral("refused") : error;
        if (out)
            *out = std::move(d);
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(locks_.isValid() && sysfs_.isValid());
        qputenv("KELVAT_LOCK_DIR", QFile::encodeName(locks_.path()));
        qputenv("KELVAT_SYSFS_TTY", QFile::encodeName(sysfs_.path()));
    }

    void lockFileNames_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("name");
        QTest::newRow("ttyUSB0") << "/dev/ttyUSB0" << "LCK..ttyUSB0";
        QTest::newRow("pts") << "/dev/pts/3" << "LCK..pts_3";
        QTest::newRow("outside /dev") << "/tmp/x/ttyFAKE" << "LCK..ttyFAKE";
    }
    void lockFileNames()
    {
        QFETCH(QString, device);
        QFETCH(QString, name);
        QCOMPARE(LockFileName(device), name);
    }

    // What an existing lock file means: a live holder refuses with its name,
    // a dead or unreadable one is stale and taken over.
    void existingLockFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("refused");
        QTest::newRow("live holder, HDB form") << HdbText(1) << true;
        QTest::newRow("live holder, bare number") << QByteArray("1") << true;
        QTest::newRow("ended holder") << HdbText(DeadPid()) << false;
        QTest::newRow("garbage") << QByteArray("not a pid\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void existingLockFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, refused);
        PtyPair pty;
        QVERIFY(pty.IsOpen());
        QVERIFY(WriteFile(LockPath(pty), content));
        std::unique_ptr<SerialDevice> d;
        const QString error = OpenError(pty, &d);
        if (refused) {
            QVERIFY2(error.contains(QStringLiteral("in use by ")), qPrintable(error));
            QVERIFY(error.contains(QStringLiteral("(PID 1)")));
            QCOMPARE(ReadAll(LockPath(pty)), content); // not ours to remove
            QCOMPARE(RecordedUser(pty.SlavePath()), QString()); // nor the port ours
            QFile::remove(LockPath(pty));
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(ReadAll(LockPath(pty)), HdbText(::getpid()));
            d->Close();
            QVERIFY(!QFileInfo::exists(LockPath(pty)));
        }
    }

    void ourLockFileLivesWhileOpen()
    {
        PtyPair pty;
        std::unique_ptr<SerialDevice> d;
        QCOMPARE(OpenError(pty, &d), QString());
        QCOMPARE(ReadAll(LockPath(pty)), HdbText(::getpid()));
        QCOMPARE(QDir(locks_.path()).entryList(QDir::Files), QStringList{LockFileName(pty.SlavePath())});
        d.reset(); // the destructor closes
        QVERIFY(!QFileInfo::exists(LockPath(pty)));
    }

    // A program that neither locks nor opens exclusively (a plain open) is
    // still found and named.
    void plainOpenHolderIsNamed()
    {
        PtyPair pty;
        // The holder must not inherit our master side, or it would count as
        // the device itself.
        ::fcntl(pty.MasterFd(), F_SETFD, FD_CLOEXEC);
        QProcess holder;
        holder.setStandardInputFile(pty.SlavePath());
        holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(holder.waitForStarted());
        const qint64 pid = holder.processId();
        const QString error = OpenError(pty);
        holder.kill();
        holder.waitForFinished();
        QVERIFY2(error.contains(QStringLiteral("in use by sleep (PID %1)").arg(pid)),
                 qPrintable(error));
        QVERIFY(!QFileInfo::exists(LockPath(pty))); // a refused claim leaves no lock
        QCOMPARE(OpenError(pty), QString());        // and the port is free again
    }

    // The kernel's lock table, for the file 00:1e:3 (the pts file system,
    // minor 30, inode 3): only flock() holders of that very file count.
    void flockHoldersFromTheLockTable_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QList<qint64>>("pids");
        const QByteArray held = "1: FLOCK  ADVISORY  WRITE 1234 00:1e:3 0 EOF\n";
        QTest::newRow("holder") << held << QList<qint64>{1234};
        QTest::newRow("a waiter holds nothing")
            << held + "1: -> FLOCK  ADVISORY  WRITE 5678 00:1e:3 0 EOF\n"
            << QList<qint64>{1234};
        QTest::newRow("fcntl lock")
            << QByteArray("2: POSIX  ADVISORY  WRITE 99 00:1e:3 0 EOF\n") << QList<qint64>{};
        QTest::newRow("other inode")
            << QByteArray("3: FLOCK  ADVISORY  WRITE 7 00:1e:33 0 EOF\n") << QList<qint64>{};
        QTest::newRow("minor is hexadecimal")
            << QByteArray("4: FLOCK  ADVISORY  WRITE 7 00:30:3 0 EOF\n") << QList<qint64>{};
        QTest::newRow("other file system")
            << QByteArray("5: FLOCK  ADVISORY  WRITE 7 fe:00:3 0 EOF\n") << QList<qint64>{};
        QTest::newRow("among others, last line unended")
            << QByteArray("1: POSIX  ADVISORY  WRITE 11 00:1e:3 0 EOF\n"
                          "2: FLOCK  ADVISORY  WRITE 12 00:1e:4 0 EOF\n"
                          "3: FLOCK  ADVISORY  READ  13 00:1e:3 0 EOF\n"
                          "4: OFDLCK ADVISORY  WRITE -1 00:1e:3 0 EOF\n"
                          "5: FLOCK  ADVISORY  WRITE 14 00:1e:3 0 EOF")
            << QList<qint64>{13, 14};
        QTest::newRow("empty table") << QByteArray() << QList<qint64>{};
        QTest::newRow("damaged lines")
            << QByteArray("1: FLOCK\n2: FLOCK ADVISORY WRITE x 00:1e:3 0 EOF\n") << QList<qint64>{};
    }
    void flockHoldersFromTheLockTable()
    {
        QFETCH(QByteArray, table);
        QFETCH(QList<qint64>, pids);
        QCOMPARE(FlockHolders(table, 0, 30, 3), pids);
    }

    // Another process that holds the port is named by the lock it holds: a
    // program that only flock()s the device (picocom) and a second copy of
    // this program (its lock, its exclusive open and its lock file).
    void otherProcessHolderIsNamed_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("flock only, as picocom") << QStringLiteral("flock");
        QTest::newRow("second copy of this program") << QStringLiteral("hold");
    }
    void otherProcessHolderIsNamed()
    {
        QFETCH(QString, mode);
        if (!QFile::exists(HolderTool()))
            QSKIP("portholder tool not built");
        PtyPair pty;
        ::fcntl(pty.MasterFd(), F_SETFD, FD_CLOEXEC); // the holder is not the device
        QVERIFY(ini_.MapCom(2, pty.SlavePath()));
        QProcess holder;
        StartTool(holder, mode);
        QVERIFY(holder.waitForStarted(10000));
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));
        const qint64 pid = holder.processId();
        const QString error = OpenError(pty);
        holder.closeWriteChannel(); // the holder ends when its input ends
        QVERIFY(holder.waitForFinished(20000));
        QCOMPARE(error,
                 pty.SlavePath() + QStringLiteral(": in use by portholder (PID %1)").arg(pid));
        QCOMPARE(OpenError(pty), QString());
    }

    // A user without root's rights is refused by a holder's exclusive open
    // (TIOCEXCL) before any lock, and may not read the descriptors of
    // another user's holder: the holder is still named.
    void unprivilegedUserSeesTheHolder_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("holderUnprivileged");
        QTest::newRow("same user, exclusive open") << QStringLiteral("hold") << true;
        QTest::newRow("another user, exclusive open") << QStringLiteral("hold") << false;
        QTest::newRow("another user, flock only") << QStringLiteral("flock") << false;
    }
    void unprivilegedUserSeesTheHolder()
    {
        QFETCH(QString, mode);
        QFETCH(bool, holderUnprivileged);
        if (!QFile::exists(HolderTool()))
            QSKIP("portholder tool not built");
        if (::geteuid() != 0)
            QSKIP("needs root to run the tools as another user");
        PtyPair pty;
        ::fcntl(pty.MasterFd(), F_SETFD, FD_CLOEXEC);
        QVERIFY(ini_.MapCom(2, pty.SlavePath()));
        // Both users reach the device and the port map.
        QVERIFY(::chmod(QFile::encodeName(pty.SlavePath()).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(ini_.Folder()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(ini_.Path()).constData(), 0644) == 0);
        QProcess holder;
        StartTool(holder, mode, holderUnprivileged);
        QVERIFY(holder.waitForStarted(10000));
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));
        const qint64 pid = holder.processId();
        QProcess prober;
        StartTool(prober, QStringLiteral("try"), true);
        QVERIFY(prober.waitForFinished(20000));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(20000));
        QCOMPARE(QString::fromLocal8Bit(prober.readAllStandardOutput()),
                 QStringLiteral("refused\n") + pty.SlavePath() +
                     QStringLiteral(": in use by portholder (PID %1)\n").arg(pid));
    }

    // Two COM numbers mapped to one device: the second open is refused by
    // the first of this same program, which is named in its own words until
    // it closes.
    void thisProgramHolderIsNamed_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("named");
        QTest::newRow("terminal") << QStringLiteral("terminal") << QStringLiteral("terminal COM2");
        QTest::newRow("flash job") << QStringLiteral("flash") << QStringLiteral("flash COM2");
        QTest::newRow("no user given") << QString() << QStringLiteral("COM2");
    }
    void thisProgramHolderIsNamed()
    {
        QFETCH(QString, user);
        QFETCH(QString, named);
        PtyPair pty;
        QVERIFY(ini_.MapCom(2, pty.SlavePath()));
        std::unique_ptr<SerialDevice> first = CreateSerialDevice();
        first->SetUser(user);
        QString why;
        QVERIFY2(first->Open(2, &why), qPrintable(why));
        QCOMPARE(OpenError(pty), pty.SlavePath() + QStringLiteral(": in use by this program (") +
                                     named + QLatin1Char(')'));
        first->Close();
        QCOMPARE(RecordedUser(pty.SlavePath()), QString());
        QCOMPARE(OpenError(pty), QString());
    }

    // What the user of a port component sees when another component of this
    // program has the device under another COM number.
    void commPortNamesItsOwnHolder()
    {
        PtyPair pty;
        ini_.MapCom(1, pty.SlavePath());
        ini_.MapCom(2, pty.SlavePath());
        RecordingAnswerer answers;
        TCommPort first;
        first.SetUser(QStringLiteral("terminal"));
        first.SetPortin_nro(TCommPort::COM1);
        first.SetActive(true);
        QVERIFY(first.IsOpen());
        TCommPort second;
        second.SetUser(QStringLiteral("drawing board"));
        second.SetPortin_nro(TCommPort::COM2);
        second.SetActive(true);
        QVERIFY(!second.IsOpen());
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("Port COM2: doesn't exist or already in use !\n") +
                             pty.SlavePath() +
                             QStringLiteral(": in use by this program (terminal COM1)")});
        first.SetActive(false);
        second.SetActive(true);
        QVERIFY(second.IsOpen());
    }

    // The port component's refusal carries the reason to the user.
    void commPortShowsTheHolder()
    {
        PtyPair pty;
        ini_.MapCom(3, pty.SlavePath());
        QVERIFY(WriteFile(LockPath(pty), HdbText(1)));
        RecordingAnswerer answers;
        TCommPort port;
        port.SetPortin_nro(TCommPort::COM3);
        port.SetActive(true);
        QVERIFY(!port.IsOpen());
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY2(answers.Texts().first().contains(QStringLiteral("in use by ")), qPrintable(answers.Texts().first()));
        QFile::remove(LockPath(pty));
    }

    // An adapter's latency timer goes to 1 ms while low latency is on and
    // back to what it was at the close; a pty has no serial flags to change.
    void latencyTimerSavedAndRestored()
    {
        PtyPair pty;
        const QString name = QFileInfo(QFileInfo(pty.SlavePath()).canonicalFilePath()).fileName();
        const QString timer = sysfs_.filePath(name + QStringLiteral("/device/latency_timer"));
        QVERIFY(QDir().mkpath(QFileInfo(timer).path()));
        QVERIFY(WriteFile(timer, "16\n"));
        std::unique_ptr<SerialDevice> d;
        QCOMPARE(OpenError(pty, &d), QString());
        QCOMPARE(ReadAll(timer).trimmed(), QByteArray("16")); // only on request
        d->SetLowLatency(true);
        QCOMPARE(ReadAll(timer).trimmed(), QByteArray("1"));
        d->SetLowLatency(true); // again: the saved value stays 16
        d->Close();
        QCOMPARE(ReadAll(timer).trimmed(), QByteArray("16"));
        QFile::remove(timer);
    }

    void deviceWithoutLatencyControlsIsUsedAsItIs()
    {
        PtyPair pty;
        std::unique_ptr<SerialDevice> d;
        QCOMPARE(OpenError(pty, &d), QString());
        d->SetLowLatency(true);
        QVERIFY(d->StartWrite(QByteArray("ok")).status != IoStatus::Failed);
        QCOMPARE(pty.Read(2, 2000), QByteArray("ok"));
        d->Close();
    }

    // The port component keeps low latency across opens and drops it at the
    // close, as the board's transfer needs.
    void commPortLowLatencyFollowsOpens()
    {
        auto bank = FakeSerialBank::Install();
        {
            TCommPort port;
            port.SetPortin_nro(TCommPort::COM5);
            port.SetLowLatency(true);
            port.SetActive(true);
            QVERIFY(port.IsOpen());
            QVERIFY(bank->Port(5).LowLatency());
            port.SetActive(false);
            QVERIFY(!bank->Port(5).LowLatency());
            port.SetActive(true);
            QVERIFY(bank->Port(5).LowLatency());
            port.SetLowLatency(false);
            QVERIFY(!bank->Port(5).LowLatency());
        }
        SetSerialDeviceFactory(SerialDeviceFactory());
    }
};

QTEST_GUILESS_MAIN(TstPortClaim)
#include "tst_portclaim.moc"
