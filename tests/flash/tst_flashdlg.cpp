// The single-port flash dialog offscreen: key fields, settings, the checks
// before a run, and a run from the Flash button to the result text.
#include "flash/flash.h"
#include "flash/flashfolder.h"
#include "flash/mulflash.h"
#include "kffmaker.h"
#include "modemsim.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "serial/comm95.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/boxwatch.h"
#include "support/formfit.h"
#include "support/flashfixture.h"
#include "support/testfiles.h"
#include "support/pty.h"
#include "terminal/Txtest.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QMdiArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>

using Fault = ModemSimConfig::Fault;

namespace
{
// The key the tests type: K1 K2 K3 in the fields, K3 again in the last bytes.
const uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                          0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xEF};
constexpr int kPort = 3;

// Answers the dialog's open-file dialog with path once it runs.
void ChooseFile(QWidget* dialog, const QString& path)
{
    QTimer::singleShot(0, dialog, [dialog, path] {
        auto* box = dialog->findChild<QFileDialog*>(QStringLiteral("avaa"));
        QVERIFY(box);
        box->selectFile(path);
        QMetaObject::invokeMethod(box, "accept");
    });
    dialog->findChild<QPushButton*>(QStringLiteral("Luetiedosto"))->click();
}

// Notes whether a widget was ever disabled while it was watched.
class DisableWatch : public QObject
{
public:
    explicit DisableWatch(QWidget* w) : w_(w) { w->installEventFilter(this); }
    bool sawDisabled = false;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == w_ && e->type() == QEvent::EnabledChange && !w_->isEnabled())
            sawDisabled = true;
        return false;
    }

private:
    QWidget* w_;
};

void Write(const QString& path, const QByteArray& bytes)
{
    QVERIFY(WriteFile(path, bytes));
}
} // namespace

class TstFlashDlg : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString ini_;

    template <typename T> static T* Get(QWidget* w, const char* name)
    {
        T* child = w->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("no child %s", name);
        return child;
    }

    QString Image(const QByteArray& bytes = QByteArray("not really an image"))
    {
        const QString path = dir_->filePath(QStringLiteral("modem.kff"));
        Write(path, bytes);
        return path;
    }

    // A run on the simulated modem, from the key fields to the result text.
    struct Run {
        QStringList texts;
        QList<MsgIcon> icons;
        int loaderMax = 0; // highest position the loader bar showed
        int fileMax = 0;
        bool cancelDisabled = false; // the erase report reached the dialog
    };

    void TypeKey(QWidget* dlg, const QString& k4 = QStringLiteral("not read"))
    {
        Get<QLineEdit>(dlg, "key_id1")->setText(QStringLiteral("01234567"));
        Get<QLineEdit>(dlg, "key_id2")->setText(QStringLiteral("89abcdef"));
        Get<QLineEdit>(dlg, "key_id3")->setText(QStringLiteral("DEADBEEF"));
        Get<QLineEdit>(dlg, "key_id4")->setText(k4);
    }

    // The image of data made with the key the tests type.
    QString KeyedImage(const QByteArray& data)
    {
        return Image(
            MakeKff(flashfixture::Srec(data), flashfixture::kMagic, kKey, flashfixture::kInit));
    }

    // Port, key and file chosen in dlg as for a run on the simulated modem.
    void ChooseRun(QWidget* dlg, const QString& image)
    {
        Get<QComboBox>(dlg, "portti_id")->setCurrentIndex(kPort - 1);
        TypeKey(dlg);
        ChooseFile(dlg, image);
    }

    // The loaders installed and sim started on the dialog's port.
    void StartOnPort(ModemSim& sim)
    {
        qputenv("KELVAT_INSTALL", flashfixture::InstallFlash(dir_->path()).toLocal8Bit());
        flashfixture::MapPort(ini_, kPort, sim.SlavePath());
        sim.Start();
    }

    // A modem as slow as a real one, so that a run lasts for the test's steps
    // (the loader takes seconds at 9600 bit/s).
    static ModemSimConfig Paced()
    {
        ModemSimConfig config;
        config.pace = true;
        return config;
    }

    Run FlashWith(ModemSim& sim, const QByteArray& kff)
    {
        Run run;
        StartOnPort(sim);
        const QString image = Image(kff);
        TCSingleFlashDlg dlg;
        ChooseRun(&dlg, image);
        connect(Get<QProgressBar>(&dlg, "init_bar"), &QProgressBar::valueChanged, this,
                [&run](int v) { run.loaderMax = qMax(run.loaderMax, v); });
        connect(Get<QProgressBar>(&dlg, "prog_bar"), &QProgressBar::valueChanged, this,
                [&run](int v) { run.fileMax = qMax(run.fileMax, v); });
        DisableWatch cancel(Get<QPushButton>(&dlg, "peruuta"));
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        if (!SpinUntil([&] { return !dlg.Running(); }, 180000))
            qWarning("the run did not end");
        run.texts = answers.Texts();
        for (const MessageRequest& r : answers.Requests())
            run.icons.append(r.icon);
        run.cancelDisabled = cancel.sawDisabled;
        return run;
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        // No loader is installed: every run ends before a port is touched.
        ini_ = flashfixture::UseTestFolder(dir_->path());
    }

    void parseKeyPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("digits") << "01234567" << 8 << QByteArray::fromHex("01234567");
        QTest::newRow("upper") << "89ABCDEF" << 8 << QByteArray::fromHex("89abcdef");
        QTest::newRow("lower") << "89abcdef" << 8 << QByteArray::fromHex("89abcdef");
        QTest::newRow("mixed case") << "aAbBcCdD" << 8 << QByteArray::fromHex("aabbccdd");
        QTest::newRow("seven") << "1234567" << 0 << QByteArray();
        QTest::newRow("nine") << "123456789" << 0 << QByteArray();
        QTest::newRow("empty") << "" << 0 << QByteArray();
        QTest::newRow("g") << "1234567g" << 0 << QByteArray();
        QTest::newRow("space") << "1234 678" << 0 << QByteArray();
        QTest::newRow("sign") << "+1234567" << 0 << QByteArray();
        QTest::newRow("above F") << "G0000000" << 0 << QByteArray();
        QTest::newRow("colon") << "0000000:" << 0 << QByteArray();
    }

    void parseKeyPart()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QByteArray, bytes);
        uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        QCOMPARE(TCSingleFlashDlg::ParseKeyPart(text, out), result);
        const QByteArray got(reinterpret_cast<const char*>(out), 4);
        QCOMPARE(got, result ? bytes : QByteArray(4, char(0xEE))); // untouched on failure
    }

    void folderFromSetting_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("folder");
        QTest::newRow("drive root") << "C:\\"
                                    << "C:";
        QTest::newRow("folder in a drive") << "C:\\flash"
                                           << "C:\\flash";
        QTest::newRow("two backslashes") << "C:\\flash\\"
                                         << "C:\\flash\\";
        QTest::newRow("linux folder") << "/home/user/images"
                                      << "/home/user/images";
        QTest::newRow("lone backslash") << "\\"
                                        << "";
    }

    void folderFromSetting()
    {
        QFETCH(QString, saved);
        QFETCH(QString, folder);
        QCOMPARE(FlashFolderFromSetting(saved), folder);
    }

    void errorFolderIsHome()
    {
        QCOMPARE(FlashFolderFromSetting(QStringLiteral("ERROR")), QDir::homePath());
    }

    void formStartState()
    {
        TCSingleFlashDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Flash Update"));
        QCOMPARE(Get<QComboBox>(&dlg, "portti_id")->count(), 8);
        QCOMPARE(Get<QComboBox>(&dlg, "portti_id")->currentText(), QStringLiteral("COM1"));
        QVERIFY(Get<QCheckBox>(&dlg, "paivita")->isChecked());
        QVERIFY(!Get<QPushButton>(&dlg, "Flash_tiedosto")->isEnabled());
        QVERIFY(Get<QPushButton>(&dlg, "Luetiedosto")->isEnabled());
        for (const char* name : {"key_id1", "key_id2", "key_id3", "key_id4"})
            QCOMPARE(Get<QLineEdit>(&dlg, name)->text(), QStringLiteral("00000000"));
        QCOMPARE(dlg.MergedMenus().size(), 1);
        QVERIFY(dlg.CanCloseForExit());
        QVERIFY(!dlg.Running());
    }

    // What is typed stays readable while typing and after the focus has left.
    void keyFieldsShowWhatIsTyped()
    {
        TCSingleFlashDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit* key = Get<QLineEdit>(&dlg, "key_id2");
        key->setFocus();
        key->selectAll();
        QTest::keyClicks(key, QStringLiteral("DEADBEEF"));
        QCOMPARE(key->displayText(), QStringLiteral("DEADBEEF"));
        Get<QLineEdit>(&dlg, "key_id3")->setFocus();
        QCOMPARE(key->displayText(), QStringLiteral("DEADBEEF"));
    }

    void loadSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("port");
        QTest::newRow("none") << QByteArray() << 0;
        QTest::newRow("COM6") << QByteArray("[Single Flash]\r\nSerial port=5\r\n") << 5;
        QTest::newRow("beyond the list") << QByteArray("[Single Flash]\r\nSerial port=12\r\n") << 0;
        QTest::newRow("negative") << QByteArray("[Single Flash]\r\nSerial port=-1\r\n") << 0;
        QTest::newRow("garbage") << QByteArray("[Single Flash]\r\nSerial port=x\r\n") << 0;
    }

    void loadSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, port);
        Write(ini_, ini);
        TCSingleFlashDlg dlg;
        QCOMPARE(Get<QComboBox>(&dlg, "portti_id")->currentIndex(), port);
    }

    void openFileEnablesFlash()
    {
        const QString image = Image();
        TCSingleFlashDlg dlg;
        ChooseFile(&dlg, image);
        QVERIFY(Get<QPushButton>(&dlg, "Flash_tiedosto")->isEnabled());
        QCOMPARE(dlg.windowTitle(), image);
    }

    void missingFileStopsBeforeSettings()
    {
        const QString image = Image();
        TCSingleFlashDlg dlg;
        ChooseFile(&dlg, image);
        QFile::remove(image);
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QCOMPARE(answers.Texts(), QStringList{QStringLiteral("File ") + image +
                                              QStringLiteral(" does not exists !!!")});
        QVERIFY(!QFile::exists(ini_));
        QVERIFY(!dlg.Running());
    }

    void malformedKeyStopsAfterSettings_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("which");
        QTest::newRow("first, seven") << "key_id1"
                                      << "1234567"
                                      << "first";
        QTest::newRow("second, nine") << "key_id2"
                                      << "123456789"
                                      << "second";
        QTest::newRow("third, g") << "key_id3"
                                  << "0000000g"
                                  << "third";
        QTest::newRow("third, space") << "key_id3"
                                      << "0000 000"
                                      << "third";
    }

    // The box names the field at fault under the usual text, with a warning;
    // once it is answered the keyboard is in that field, its text selected
    // for typing over.
    void malformedKeyStopsAfterSettings()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, which);
        const QString image = Image();
        TCSingleFlashDlg dlg;
        Get<QComboBox>(&dlg, "portti_id")->setCurrentIndex(2);
        ChooseFile(&dlg, image);
        dlg.show();
        dlg.activateWindow();
        // The file dialog's window may still count as the active one.
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dlg; }, 5000));
        QLineEdit* edit = dlg.findChild<QLineEdit*>(field);
        edit->setText(text);
        BoxWatcher boxes;
        QPushButton* flash = Get<QPushButton>(&dlg, "Flash_tiedosto");
        QTest::mouseClick(flash, Qt::LeftButton);
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("The format of key is NOT valid! Check It!\nThe ") +
                             which +
                             QStringLiteral(" key field must be exactly 8 hexadecimal digits "
                                            "(0-9, A-F, a-f).")});
        QCOMPARE(boxes.Seen().first().icon, QMessageBox::Warning);
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dlg; }, 5000));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), text);
        QVERIFY(!dlg.Running());
        QVERIFY(Get<QPushButton>(&dlg, "Luetiedosto")->isEnabled());
        const IniFile ini(ini_);
        QCOMPARE(ini.ReadInteger(QStringLiteral("Single Flash"), QStringLiteral("Serial port"), -1),
                 2);
        QCOMPARE(
            ini.ReadString(QStringLiteral("Single Flash"), QStringLiteral("Directory"), QString()),
            dir_->path());
    }

    // The fourth field is never read, so nothing in it stops a run.
    void fourthKeyFieldIsNotRead()
    {
        const QString image = Image();
        TCSingleFlashDlg dlg;
        ChooseFile(&dlg, image);
        Get<QLineEdit>(&dlg, "key_id4")->setText(QStringLiteral("not hex"));
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 30000));
        QVERIFY(!answers.Texts().join(QString()).contains(QStringLiteral("key is NOT valid")));
    }

    // Without an installed loader the job ends before any port is opened; the
    // dialog shows the result and returns to idle, ready for a second run.
    void runEndsWithResultAndIdle()
    {
        const QString image = Image();
        TCSingleFlashDlg dlg;
        ChooseFile(&dlg, image);
        RecordingAnswerer answers;
        for (int run = 0; run < 2; ++run) {
            answers.Clear();
            Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
            QVERIFY(dlg.Running() || !answers.Texts().isEmpty());
            QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 30000));
            // the result line, then which setting is missing
            QCOMPARE(answers.Texts(),
                     QStringList{CMassFlash::ResultText(FLASH_LOADER_NOT_INSTALLED) +
                                 QStringLiteral("\nNo SlowLoader file is set in section [Flash] of %1.")
                                     .arg(InstallSettingsPath())});
            QCOMPARE(answers.Requests().first().icon, MsgIcon::Error);
            QVERIFY(Get<QPushButton>(&dlg, "Luetiedosto")->isEnabled());
            QVERIFY(Get<QPushButton>(&dlg, "Flash_tiedosto")->isEnabled());
            QVERIFY(Get<QPushButton>(&dlg, "peruuta")->isEnabled());
            QCOMPARE(Get<QProgressBar>(&dlg, "init_bar")->value(), 0);
            QCOMPARE(Get<QProgressBar>(&dlg, "init_bar")->maximum(), CMassFlash::kLoaderLength);
            QCOMPARE(Get<QProgressBar>(&dlg, "prog_bar")->maximum(), int(QFileInfo(image).size()));
        }
    }

    void settingsFileBytes()
    {
        const QString image = Image();
        TCSingleFlashDlg dlg;
        Get<QComboBox>(&dlg, "portti_id")->setCurrentIndex(7);
        ChooseFile(&dlg, image);
        Get<QLineEdit>(&dlg, "key_id1")->setText(QStringLiteral("bad"));
        RecordingAnswerer answers;
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QCOMPARE(ReadAll(ini_), QByteArray("[Single Flash]\r\nSerial port=7\r\nDirectory=") +
                                 dir_->path().toLocal8Bit() + "\r\n");
    }

    // The key layout K1 K2 K3 K3: an image made with it programs the modem,
    // whatever the fourth field holds; progress reaches both bars.
    void flashesEncryptedImage()
    {
        const QByteArray data = flashfixture::Bytes(3000, 7);
        ModemSim sim;
        const Run run = FlashWith(sim, MakeKff(flashfixture::Srec(data), flashfixture::kMagic, kKey,
                                               flashfixture::kInit));
        QCOMPARE(run.texts, QStringList{QStringLiteral("Programming completed succesfully!")});
        QCOMPARE(run.icons, QList<MsgIcon>{MsgIcon::None}); // success needs no icon
        QCOMPARE(sim.Image(), data);
        const ModemSim::Report report = sim.Snapshot();
        QVERIFY(report.flashRequest); // Update is ticked at start
        QVERIFY(report.endByte);
        QCOMPARE(report.loaderBaud, 38400); // the slow loader, always
        QCOMPARE(run.loaderMax, CMassFlash::kLoaderLength);
        QVERIFY(run.fileMax > 0);
        QVERIFY(run.cancelDisabled);
    }

    // An image whose last key bytes are a fourth field of their own is
    // refused as a wrong key before the modem is addressed.
    void fourthFieldKeyIsWrongKey()
    {
        uint8_t other[16];
        std::memcpy(other, kKey, sizeof other);
        other[12] = 0x11;
        ModemSim sim;
        const Run run = FlashWith(sim, MakeKff(flashfixture::Srec(flashfixture::Bytes(100, 1)),
                                               flashfixture::kMagic, other, flashfixture::kInit));
        QCOMPARE(run.texts, QStringList{CMassFlash::ResultText(FLASH_WRONG_KEY)});
        QCOMPARE(run.icons, QList<MsgIcon>{MsgIcon::Error});
        QVERIFY(!run.cancelDisabled);
        QCOMPARE(sim.Snapshot().syncBytes, 0);
    }

    // A port that cannot be opened: the result line, the open's reason under
    // it, and the error icon. A window of this program that has the port is
    // named as the reason.
    void refusedPortSaysWhy_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("reason"); // after the device path
        QTest::newRow("no such device")
            << QString() << QStringLiteral(": No such file or directory");
        QTest::newRow("held by a terminal")
            << QStringLiteral("terminal")
            << QStringLiteral(": in use by this program (terminal COM%1)").arg(kPort);
        QTest::newRow("held by the radio test")
            << QStringLiteral("radio test")
            << QStringLiteral(": in use by this program (radio test COM%1)").arg(kPort);
    }
    void refusedPortSaysWhy()
    {
        QFETCH(QString, holder);
        QFETCH(QString, reason);
        qputenv("KELVAT_INSTALL", flashfixture::InstallFlash(dir_->path()).toLocal8Bit());
        PtyPair pty;
        const QString device =
            holder.isEmpty() ? dir_->filePath(QStringLiteral("ttyGone")) : pty.SlavePath();
        flashfixture::MapPort(ini_, kPort, device);
        RecordingAnswerer answers;
        Tterminaali terminal;
        Ttxtestfrm radioTest;
        TCommPort* held = holder == QLatin1String("terminal")     ? terminal.CommPort1
                          : holder == QLatin1String("radio test") ? radioTest.CommPort1
                                                                  : nullptr;
        if (held) {
            held->SetPortin_nro(TCommPort::TPortnro(kPort - 1));
            held->SetActive(true);
            QVERIFY(held->IsOpen());
        }
        const QString image = KeyedImage(flashfixture::Bytes(100, 5));
        TCSingleFlashDlg dlg;
        ChooseRun(&dlg, image);
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return !dlg.Running(); }, 30000));
        QCOMPARE(answers.Texts(),
                 QStringList{QStringLiteral("ERROR: Couldn't open com port!\n") + device + reason});
        QCOMPARE(answers.Requests().first().icon, MsgIcon::Error);
    }

    void escapeCloses_data()
    {
        QTest::addColumn<bool>("fourPort");
        QTest::newRow("single-port") << false;
        QTest::newRow("four-port") << true;
    }

    // Escape presses Cancel, which closes an idle flash dialog.
    void escapeCloses()
    {
        QFETCH(bool, fourPort);
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        if (fourPort)
            main.OpenMultiFlash();
        else
            main.OpenSingleFlash();
        QPointer<QWidget> dlg = fourPort ? static_cast<QWidget*>(CMultiFlashDlg) : CSingleFlashDlg;
        QVERIFY(dlg);
        QVERIFY(dlg->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(flashfixture::Deleted(dlg));
        QVERIFY(!CMultiFlashDlg && !CSingleFlashDlg);
        Pohjafrm = nullptr;
    }

    // No and Cancel leave the run going; Yes stops it at its next check and
    // the dialog stays open with the result shown.
    void interruptAsksAndWaits()
    {
        ModemSim sim(Paced());
        StartOnPort(sim);
        const QString image = KeyedImage(flashfixture::Bytes(500, 2));
        TCSingleFlashDlg dlg;
        dlg.show();
        ChooseRun(&dlg, image);
        RecordingAnswerer answers;
        answers.Push(MsgAnswer::No);
        answers.Push(MsgAnswer::Cancel);
        answers.Push(MsgAnswer::Yes);
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(
            SpinUntil([&] { return Get<QProgressBar>(&dlg, "init_bar")->value() > 20; }, 60000));
        QVERIFY(!dlg.close());
        QVERIFY(!dlg.CanCloseForExit());
        QVERIFY(dlg.Running());
        QVERIFY(!dlg.close()); // Yes: returns once the worker has ended
        QVERIFY(!dlg.Running());
        QVERIFY(dlg.isVisible());
        const QString question = flashfixture::kInterruptQuestion;
        QCOMPARE(answers.Texts(), (QStringList{question, question, question,
                                               QStringLiteral("User interrupted flashing!")}));
        QCOMPARE(answers.Requests().first().buttons, MsgButtons::YesNoCancel);
        QCOMPARE(answers.Requests().first().icon, MsgIcon::Warning);
        QVERIFY(Get<QPushButton>(&dlg, "peruuta")->isEnabled());
        QVERIFY(sim.Snapshot().loader.size() < CMassFlash::kLoaderLength);
        QVERIFY(dlg.close()); // idle now
    }

    // Interrupted while it waits for the answer to its flash-mode request,
    // the worker asks nothing more: its question could only come before the
    // interrupt (were it already on its way, the dialog's wait still serves
    // it, so neither waits for the other).
    void workerQuestionServedWhileWaiting()
    {
        ModemSimConfig config;
        config.fault = Fault::NoFlashOk;
        ModemSim sim(config);
        StartOnPort(sim);
        const QString image = KeyedImage(flashfixture::Bytes(100, 3));
        TCSingleFlashDlg dlg;
        ChooseRun(&dlg, image);
        RecordingAnswerer answers(MsgAnswer::Yes);
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return sim.Snapshot().flashRequest; }, 60000));
        QVERIFY(!dlg.close());
        QVERIFY(!dlg.Running());
        const QStringList texts = answers.Texts();
        const int interrupt = int(texts.indexOf(flashfixture::kInterruptQuestion));
        QVERIFY2(interrupt >= 0, qPrintable(texts.join('|')));
        for (int i = interrupt + 1; i < texts.size(); ++i)
            QVERIFY2(!texts.at(i).endsWith(QStringLiteral("Continue anyway ?")),
                     qPrintable(texts.join('|')));
        QCOMPARE(texts.last(), QStringLiteral("User interrupted flashing!"));
    }

    void placedWithinSmallMainWindow_data()
    {
        QTest::addColumn<bool>("fourPort");
        QTest::newRow("flash") << false;
        QTest::newRow("four-port flash") << true;
    }

    // In a main window narrower and lower than the dialog it opens at the
    // left and top edges of the area, no larger than the area, and its form
    // scrolls: every control, the Flash button among them, can be reached.
    void placedWithinSmallMainWindow()
    {
        QFETCH(bool, fourPort);
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.showNormal();
        main.resize(300, 200);
        QPointer<QWidget> dlg;
        if (fourPort) {
            main.OpenMultiFlash();
            dlg = CMultiFlashDlg;
        } else {
            main.OpenSingleFlash();
            dlg = CSingleFlashDlg;
        }
        QVERIFY(dlg);
        QWidget* sub = dlg->parentWidget();
        QVERIFY(sub);
        QWidget* area = main.MdiArea()->viewport();
        SpinEvents(50); // layouts settle
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QVERIFY(area->rect().contains(sub->geometry()));
        QVERIFY(dlg->findChild<QPushButton*>(QStringLiteral("Flash_tiedosto")));
        QCOMPARE(UnreachableControls(dlg, area), QStringList());
        // With room enough it is shown whole, without scrolling.
        main.resize(1000, 800);
        SpinEvents(50);
        sub->adjustSize();
        SpinEvents(50);
        const QScrollArea* form = dlg->findChild<QScrollArea*>();
        QVERIFY(form);
        QVERIFY(!form->verticalScrollBar()->isVisible());
        QVERIFY(!form->horizontalScrollBar()->isVisible());
        delete sub;
        QVERIFY(dlg.isNull());
        Pohjafrm = nullptr;
    }

    // Opening the dialog disables the five buttons of the tool-button rule,
    // a second command brings the same dialog back, and closing it enables
    // them again and clears the global.
    void toolButtonsAndGlobal()
    {
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.FlashmBtn->setVisible(true); // as in factory mode; hidden actions read disabled
        main.show();
        const QList<QAction*> five = {main.OpenBtn, main.DrawingBtn, main.SingleModemBtn,
                                      main.FlashBtn, main.FlashmBtn};
        main.OpenSingleFlash();
        QPointer<TCSingleFlashDlg> dlg = CSingleFlashDlg;
        QVERIFY(dlg);
        for (QAction* b : five)
            QVERIFY(!b->isEnabled());
        main.OpenSingleFlash();
        QCOMPARE(CSingleFlashDlg, dlg.data());
        QCOMPARE(main.MdiChildren().size(), 1);
        QCOMPARE(main.ActiveChild(), dlg.data());
        QVERIFY(main.ShownMenus().contains(dlg->MergedMenus().first()));
        Get<QPushButton>(dlg, "peruuta")->click(); // idle: Cancel closes
        QVERIFY(flashfixture::Deleted(dlg));
        QVERIFY(!CSingleFlashDlg);
        for (QAction* b : five)
            QVERIFY(b->isEnabled());
        Pohjafrm = nullptr;
    }

    void exitClosesMainWindow()
    {
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.show();
        main.OpenSingleFlash();
        QSignalSpy ended(&main, &TPohjafrm::Ended);
        Get<QAction>(CSingleFlashDlg, "Lopeta1")->trigger();
        QVERIFY(SpinUntil([&] { return ended.count() == 1; }, 10000));
        Pohjafrm = nullptr;
    }

    void runEndsWhileAskingToInterrupt_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("main window closed") << true;
        QTest::newRow("dialog closed from its menu") << false;
    }

    // Asked before the erase and left open until the run has ended, the
    // interrupt question goes by itself: the result comes alone and the close
    // asked for is carried out.
    void runEndsWhileAskingToInterrupt()
    {
        QFETCH(bool, mainWindow);
        ModemSim sim(Paced());
        StartOnPort(sim);
        const QByteArray data = flashfixture::Bytes(100, 8);
        const QString image = KeyedImage(data);
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.show();
        main.OpenSingleFlash();
        QPointer<TCSingleFlashDlg> dlg = CSingleFlashDlg;
        ChooseRun(dlg, image);
        QSignalSpy ended(&main, &TPohjafrm::Ended);
        const QString question = flashfixture::kInterruptQuestion;
        BoxWatcher boxes;
        boxes.LeaveOpen(question, 120000);
        Get<QPushButton>(dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return sim.Snapshot().loader.size() > 5; }, 60000));
        QVERIFY(Get<QPushButton>(dlg, "peruuta")->isEnabled()); // not erased yet
        if (mainWindow)
            QVERIFY(main.close()); // returns once the question has gone
        else
            Get<QAction>(dlg, "SuljeFlash1")->trigger();
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Programming completed succesfully!")});
        QCOMPARE(boxes.Seen().first().beneath, QStringList());
        QCOMPARE(ShownBoxTexts(), QStringList());
        if (mainWindow) {
            QCOMPARE(ended.count(), 1);
            QVERIFY(!main.isVisible());
        } else {
            QVERIFY(flashfixture::Deleted(dlg));
            QVERIFY(main.isVisible());
        }
        QCOMPARE(sim.Image(), data);
        Pohjafrm = nullptr;
    }

    // A Yes given after the run has passed the erase interrupts it there: the
    // answer is judged by the run as it stands when it is given.
    void yesAfterEraseInterrupts()
    {
        ModemSim sim(Paced());
        StartOnPort(sim);
        const QString image = KeyedImage(flashfixture::Bytes(4000, 9));
        TCSingleFlashDlg dlg;
        dlg.show();
        ChooseRun(&dlg, image);
        QPushButton* cancel = Get<QPushButton>(&dlg, "peruuta");
        bool askedBeforeErase = false;
        QStringList texts;
        const MessageAnswerer previous = SetMessageAnswerer([&](const MessageRequest& r) {
            texts << r.text;
            if (r.buttons != MsgButtons::YesNoCancel)
                return MsgAnswer::Ok;
            askedBeforeErase = cancel->isEnabled();
            // The user answers once the erase has been reported.
            SpinUntil([&] { return !cancel->isEnabled(); }, 120000);
            return MsgAnswer::Yes;
        });
        Get<QPushButton>(&dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return sim.Snapshot().loader.size() > 5; }, 60000));
        QVERIFY(!dlg.close());
        SetMessageAnswerer(previous);
        QVERIFY(askedBeforeErase);
        QVERIFY(!dlg.Running());
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.last(), QStringLiteral("User interrupted flashing!"));
        QCOMPARE(sim.Snapshot().loader.size(), CMassFlash::kLoaderLength);
        QVERIFY(sim.Image() != flashfixture::Bytes(4000, 9));
        QVERIFY(dlg.isVisible());
    }

    // A programming dialog keeps the program open when the main window closes.
    void runningDialogKeepsProgramOpen()
    {
        ModemSim sim(Paced());
        StartOnPort(sim);
        const QString image = KeyedImage(flashfixture::Bytes(300, 4));
        TPohjafrm main(QStringList{QStringLiteral("kelvat3")});
        Pohjafrm = &main;
        main.show();
        main.OpenSingleFlash();
        QPointer<TCSingleFlashDlg> dlg = CSingleFlashDlg;
        ChooseRun(dlg, image);
        RecordingAnswerer answers;
        answers.Push(MsgAnswer::No);
        answers.Push(MsgAnswer::Yes);
        Get<QPushButton>(dlg, "Flash_tiedosto")->click();
        QVERIFY(SpinUntil([&] { return sim.Snapshot().loader.size() > 5; }, 60000));
        QVERIFY(!main.close());
        QVERIFY(dlg && dlg->Running());
        QVERIFY(!main.close());
        QVERIFY(dlg && !dlg->Running());
        QVERIFY(main.isVisible());
        QCOMPARE(answers.Texts().last(), QStringLiteral("User interrupted flashing!"));
        QVERIFY(main.close());
        Pohjafrm = nullptr;
    }
};

QTEST_MAIN(TstFlashDlg)
#include "tst_flashdlg.moc"
