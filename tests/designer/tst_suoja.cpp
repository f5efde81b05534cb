// The security level dialog offscreen: the levels offered in and outside
// factory mode, the password paths against hashed installation settings,
// Cancel, the level in force on opening, and that no control is cut.
#include "designer/dialogs/arvotaulu.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/suoja.h"
#include "designer/model/modemtypes.h"
#include "support/answerer.h"
#include "support/formfit.h"
#include "support/recordingboardview.h"
#include "support/recordinghost.h"
#include "support/testnetwork.h"
#include "support/testfiles.h"
#include "ui_suojafrm.h"

#include <QCryptographicHash>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{
// Builds one password value of the installation settings: the word sha256, the salt in clear and
// the hex digest, parted by colons. The salt is hashed in front of the password, so Entry("a1b2",
// "secret55") hashes the bytes a1b2secret55 and gives sha256:a1b2: followed by 64 hex digits.
QByteArray Entry(const QByteArray& salt, const QByteArray& password)
{
    return "sha256:" + salt + ":" +
           QCryptographicHash::hash(salt + password, QCryptographicHash::Sha256).toHex();
}
} // namespace

// Most cases go through Open(), which makes a board and takes the dialog the board made. The
// others build the dialog on the stack over a bare network and point dialog_ at it, so that F(),
// Show() and Choose() serve both.
class TstSuoja : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Holds nothing but the copied tri.kmf, the type file the two property cases work with.
    QTemporaryDir kmf_;
    std::unique_ptr<RecordingAnswerer> answers_;
    std::unique_ptr<RecordingHost> host_;
    // Both are weak pointers. board_ stays null in a case that does not call Open(), and dialog_
    // clears itself when a dialog on the stack goes out of scope.
    QPointer<Tpiirtopohja> board_;
    QPointer<Tsuoja> dialog_;

    Ui::Tsuoja* F() const { return dialog_->Form(); }

    // The host is in place, with its factory mode set, before the board is constructed, so the
    // board and its dialog find it from the start.
    Tsuoja* Open(bool factory)
    {
        host_ = std::make_unique<RecordingHost>();
        host_->factoryMode = factory;
        board_ = new Tpiirtopohja(true);
        // The dialog may appear only after the constructor has returned, so the event loop runs
        // until the global pointer is filled. qFatal ends the run because QVERIFY returns without
        // a value and cannot stand in a function that returns a pointer.
        if (!QTest::qWaitFor([] { return !suoja.isNull(); }))
            qFatal("the board made no security level dialog");
        dialog_ = suoja.data();
        Show();
        return dialog_;
    }

    // Shown and active, as after the user opened it.
    void Show()
    {
        dialog_->show();
        dialog_->activateWindow();
        // Only a warning: a QVERIFY here would leave just this helper and not the case that called
        // it.
        if (!QTest::qWaitForWindowActive(dialog_))
            qWarning("security level dialog not active");
    }

    // The level comes first, since at level 0 the dialog opens with the password field disabled,
    // and a disabled field takes no keys. Typing adds to the text already there, so calls in a row
    // count on OK having emptied the field.
    void Choose(QRadioButton* level, const QString& password)
    {
        level->click(); // as a click on its caption
        QTest::keyClicks(F()->salasana, password);
        F()->ok->click();
    }

private slots:
    void initTestCase()
    {
        const QString path = dir_.filePath("install.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is opened without text mode, so the line ends go out exactly as written. The
        // two levels have their own salt and password, which lets a case try one level's password
        // on the other.
        f.write("[Access]\r\nLevel5Password=" + Entry("a1b2", "secret55") +
                "\r\nLevel9Password=" + Entry("c3d4", "Factory9") + "\r\n");
        f.close();
        // The variable holds for the whole process, so each case that follows reads this file
        // unless it sets another.
        qputenv("KELVAT_INSTALL", QFile::encodeName(path));
        QVERIFY(QFile::copy(TestDataPath("props/tri.kmf"), kmf_.filePath("tri.kmf")));
        qputenv("KELVAT_KMF_DIR", QFile::encodeName(kmf_.path()));
    }

    void init() { answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::Ok); }
    // The board goes first, while the host and the answerer it worked with still exist. Deleting a
    // null board_ does nothing, which covers the cases without a board.
    void cleanup()
    {
        delete board_;
        host_.reset();
        answers_.reset();
    }

    void levelsOutsideFactoryMode()
    {
        Tsuoja* d = Open(false);
        QCOMPARE(d->windowTitle(), QStringLiteral("Security level."));
        QVERIFY(F()->taso_0->isVisible() && F()->taso_5->isVisible());
        QVERIFY(!F()->taso_9->isVisible() && !F()->taso_9->isEnabled());
        QVERIFY(F()->taso_0->isChecked());
        QVERIFY(!F()->salasana->isEnabled() && !F()->Label1->isEnabled());
        QCOMPARE(F()->salasana->echoMode(), QLineEdit::Password);
        // Both test passwords are exactly eight characters long and so just fit.
        QCOMPARE(F()->salasana->maxLength(), 8);
        QCOMPARE(UnfitControls(d), QStringList());
        // Level 9 cannot be had without factory mode, even checked from code.
        F()->taso_9->setChecked(true);
        // setChecked() does not emit clicked(), so the click handler is called by hand to give the
        // dialog all that a real click would.
        d->taso_9Click();
        QTest::keyClicks(F()->salasana, "Factory9");
        F()->ok->click();
        QCOMPARE(board_->SecurityLevel, 0);
    }

    // inForce is the level expected after OK. A row that asks for 5 or 9 and expects 0 is a
    // refused password; the last row asks for 0 and gets it without one.
    void passwordPaths_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("inForce");
        QTest::newRow("5 right") << false << 5 << "secret55" << 5;
        QTest::newRow("5 wrong") << false << 5 << "secret56" << 0;
        QTest::newRow("5 in other case") << false << 5 << "SECRET55" << 0;
        QTest::newRow("5 prefix only") << false << 5 << "secret5" << 0;
        QTest::newRow("5 empty") << false << 5 << "" << 0;
        // Factory mode is on here, so the level 9 password is a valid one, yet it does not open
        // the lower level 5.
        QTest::newRow("5 with level 9's") << true << 5 << "Factory9" << 0;
        QTest::newRow("9 right") << true << 9 << "Factory9" << 9;
        QTest::newRow("9 in other case") << true << 9 << "factory9" << 0;
        QTest::newRow("0 needs none") << false << 0 << "" << 0;
    }

    void passwordPaths()
    {
        QFETCH(bool, factory);
        QFETCH(int, level);
        QFETCH(QString, password);
        QFETCH(int, inForce);
        Tsuoja* d = Open(factory);
        board_->SecurityLevel = 5; // a wrong password drops even a level in force
        // The level was set behind the dialog's back after it opened, so the activation handler is
        // run again to take it up.
        d->FormActivate();
        QRadioButton* button = level == 9 ? F()->taso_9 : level == 5 ? F()->taso_5 : F()->taso_0;
        Choose(button, password);
        QCOMPARE(board_->SecurityLevel, inForce);
        QCOMPARE(d->Level(), inForce);
        QCOMPARE(F()->salasana->text(), QString());
        // True only when a level above 0 was asked for and refused. The row "5 wrong" gives true:
        // the dialog stays open with one warning. "0 needs none" also ends at 0 but gives false:
        // the dialog closes silently.
        const bool wrong = level != 0 && inForce == 0;
        QCOMPARE(d->isVisible(), wrong);
        QCOMPARE(answers_->Texts(), wrong ? QStringList{"Wrong password !!"} : QStringList());
        QCOMPARE(answers_->Icons(), wrong ? QList<MsgIcon>{MsgIcon::Warning} : QList<MsgIcon>());
        if (wrong) {
            QVERIFY(F()->salasana->isEnabled());
            QVERIFY(button->isChecked());
        }
    }

    // With a settings file that does not exist neither level has a password. An empty entry must
    // not count as equal to the missing one, and a password valid elsewhere must fail too.
    void unsetPasswordMatchesNothing()
    {
        qputenv("KELVAT_INSTALL", QFile::encodeName(dir_.filePath("none.ini")));
        Tsuoja* d = Open(true);
        Choose(F()->taso_5, "");
        QCOMPARE(board_->SecurityLevel, 0);
        Choose(F()->taso_9, "Factory9");
        QCOMPARE(board_->SecurityLevel, 0);
        QVERIFY(d->isVisible());
        // Put back for the cases that run after this one, as the variable outlives the function.
        qputenv("KELVAT_INSTALL", QFile::encodeName(dir_.filePath("install.ini")));
    }

    // tri.kmf: B5X (class 5, project mode), W0Z (single-modem mode only),
    // B9Y (factory, both modes).
    void openPropertiesDialogIsRebuilt()
    {
        Open(false);
        Modem* m = board_->MakeModem(100, 100);
        // The type file name has to be set before ReadModemTypeInfo(), which has nothing else here
        // to tell it which type to read.
        m->TypeFile = "tri";
        board_->Append(m);
        board_->ReadModemTypeInfo(m);
        QTRY_VERIFY(ominaisuus);
        ominaisuus->ShowModem(m);
        QVERIFY(ominaisuus->isVisible());
        QCOMPARE(ominaisuus->ControlCount(), 3);
        // Control 0 is the class 5 parameter, shown but locked while the level is 0.
        QVERIFY(!ominaisuus->Control(0)->isEnabled());
        Choose(F()->taso_5, "secret55");
        QCOMPARE(board_->SecurityLevel, 5);
        QVERIFY(ominaisuus->isVisible());
        QCOMPARE(ominaisuus->Modem, m);
        QVERIFY(ominaisuus->Control(0)->isEnabled());  // class 5
        QVERIFY(!ominaisuus->Control(2)->isVisible()); // factory
        ominaisuus->hide();
        // A hidden properties dialog stays hidden.
        Show();
        Choose(F()->taso_0, "");
        QVERIFY(!ominaisuus->isVisible());
    }

    // Without a board: the level is the network's, factory mode the view's.
    void overTheModel()
    {
        ModemNetwork network;
        RecordingBoardView view;
        view.factoryMode = true;
        Tsuoja d(&network, &view);
        // Lets the helpers work on this dialog. No board exists here, so the results are read from
        // the network and not from board_.
        dialog_ = &d;
        Show();
        QVERIFY(F()->taso_9->isVisible());
        Choose(F()->taso_9, "Factory9");
        QCOMPARE(network.SecurityLevel, 9);
        QVERIFY(!d.isVisible());
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // An open property table shows the factory parameters once level 9 is
    // in force, and hides them again at level 0.
    void levelChangesTheTable()
    {
        ModemNetwork network;
        ModemTypes types({kmf_.path()});
        RecordingBoardView view;
        view.factoryMode = true;
        AddModem(network, "tri", "T1");
        QPointer<Tarvotaulu> table = new Tarvotaulu(&network, &types, &view);
        // Collects the first column of the first grid. The grid is fetched anew on each call, so
        // the list is right even if a level change replaced it; without a grid the list is empty.
        const auto labels = [&] {
            QStringList out;
            QTableWidget* grid = table->Grid(0);
            for (int r = 0; grid && r < grid->rowCount(); ++r)
                out << grid->item(r, 0)->text();
            return out;
        };
        QVERIFY(!labels().contains("FACTORY SETTINGS"));
        Tsuoja d(&network, &view);
        dialog_ = &d;
        Show();
        Choose(F()->taso_9, "Factory9");
        QCOMPARE(network.SecurityLevel, 9);
        QVERIFY(labels().contains("FACTORY SETTINGS"));
        Show();
        Choose(F()->taso_0, "");
        QVERIFY(!labels().contains("FACTORY SETTINGS"));
        QCOMPARE(answers_->Texts(), QStringList());
        // The QPointer does not own the table. It is deleted here while the network, types and
        // view it was given are still alive.
        delete table.data();
    }

    void openingShowsTheLevelInForce()
    {
        Tsuoja* d = Open(true);
        QVERIFY(F()->taso_9->isVisible());
        Choose(F()->taso_9, "Factory9");
        QCOMPARE(board_->SecurityLevel, 9);
        QVERIFY(!d->isVisible());

        // Cancel keeps the level in force; the buttons show it again on
        // opening, with the password field empty and enabled.
        Show();
        QVERIFY(F()->taso_9->isChecked());
        F()->taso_0->click();
        QTest::keyClicks(F()->salasana, "x");
        // Escape acts as Cancel: level 0 was chosen and a letter typed, but neither may have any
        // effect.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QCOMPARE(board_->SecurityLevel, 9);
        Show();
        QVERIFY(F()->taso_9->isChecked());
        QCOMPARE(F()->salasana->text(), QString());
        QVERIFY(F()->salasana->isEnabled());

        // From level 9 down to 0 no password is asked; the next opening then shows the field
        // disabled.
        Choose(F()->taso_0, "");
        QCOMPARE(board_->SecurityLevel, 0);
        QVERIFY(!d->isVisible());
        Show();
        QVERIFY(F()->taso_0->isChecked());
        QVERIFY(!F()->salasana->isEnabled());
    }
};

QTEST_MAIN(TstSuoja)
#include "tst_suoja.moc"
