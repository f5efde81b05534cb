// The project properties dialog offscreen as a view of the board's project
// record: creation and caption, the protocol rules as the user changes the
// protocol, a read that keeps offset and length, OK and Cancel, the mobile
// routes rule, the text limits, and that no control is cut.
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "support/answerer.h"
#include "support/formfit.h"
#include "support/recordingboardview.h"
#include "ui_kuva.h"
#include "ui_prj_omi.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{
// Returns the bytes that ProjectRecord itself writes, so Load hands the dialog a genuine project
// block. Fields without a parameter keep the record's defaults. The protocol is passed as text,
// not as an index, which lets a test store one that the dialog doesn't list, such as "Modbus".
QByteArray Block(const QByteArray& protocol, int offset, int length, int routing)
{
    ProjectRecord p;
    p.Name = "plant";
    p.ProtocolText = protocol;
    p.Offset = offset;
    p.Length = length;
    p.RoutingType = routing;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    p.SaveToStream(out);
    return out.data();
}

// One key that types text (QTest's key clicks know only ASCII).
void Type(QWidget* w, const QString& text)
{
    // Only the text counts here, so the key code is left unknown. sendEvent delivers before it
    // returns and doesn't take ownership, so the event can live on the stack and the caller can
    // check the result at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}
} // namespace

// Most tests call Open, work the widgets with key and mouse events, and then compare the widgets
// with the record in board_->Project and with the board's caption and menu. init and cleanup run
// around each test and each data row, so no board outlives its test.
class TstPrjOminaisuus : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingAnswerer> answers_;
    // Both pointers become null when their object is deleted. cleanup relies on this: after a test
    // that makes no board, such as overTheModel, board_ is null and nothing is deleted twice.
    QPointer<Tpiirtopohja> board_;
    QPointer<Tprj_ominaisuus> dialog_;

    Ui::Tprj_ominaisuus* F() const { return dialog_->Form(); }

    // The dialog is not made here: showing the board brings it up, and the global prj_ominaisuus
    // then points to it. A timeout ends the run with qFatal, because QVERIFY returns without a
    // value and can't be used in a function that returns a pointer.
    Tprj_ominaisuus* Open()
    {
        board_ = new Tpiirtopohja(false);
        board_->show();
        if (!QTest::qWaitFor([] { return prj_ominaisuus && prj_ominaisuus->isVisible(); }))
            qFatal("the board showed no project properties");
        dialog_ = prj_ominaisuus.data();
        return dialog_;
    }

    // The buffer must be open for reading before the call. A failed QVERIFY leaves only this
    // helper: the test is marked as failed, but its remaining lines still run.
    void Load(const QByteArray& block, const QByteArray& file = "plant.kpf")
    {
        QBuffer in;
        in.setData(block);
        in.open(QIODevice::ReadOnly);
        QVERIFY(dialog_->LoadFromStream(in, file));
    }

    // Moves by arrow keys so that the change reaches the dialog as a user's, not as a program's.
    // Protocols in between are selected too: from 2 to 0 the box passes through 1 and its rules
    // run on the way. The index must be 0 to 2, since a key at either end no longer moves the box
    // and the loop would not finish.
    void ChooseProtocol(int index)
    {
        F()->addresstype->setFocus();
        while (F()->addresstype->currentIndex() > index)
            QTest::keyClick(F()->addresstype, Qt::Key_Up);
        while (F()->addresstype->currentIndex() < index)
            QTest::keyClick(F()->addresstype, Qt::Key_Down);
    }

private slots:
    void init() { answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::No); }
    void cleanup()
    {
        if (board_) {
            board_->Modified = false;
            delete board_;
        }
        // Goes after the board, so a message raised while the board is being destroyed still finds
        // the answerer.
        answers_.reset();
    }

    void createdWithTheDefaults()
    {
        Tprj_ominaisuus* d = Open();
        QCOMPARE(board_->windowTitle(), QStringLiteral("Project: noname"));
        QVERIFY(d->NewProject); // the board's New in project mode
        QCOMPARE(d->windowTitle(), QStringLiteral("Project properties"));
        QCOMPARE(F()->nimi->text(), QStringLiteral("noname"));
        QCOMPARE(F()->netid->text(), QStringLiteral("netid"));
        QCOMPARE(F()->addresstype->currentText(), QStringLiteral("User Defined"));
        QCOMPARE(F()->addresstype->count(), 3);
        QCOMPARE(F()->m->value(), 0);
        QCOMPARE(F()->n->value(), 1);
        QCOMPARE(F()->n->maximum(), 4);
        QVERIFY(F()->hexaddress_0->isChecked() && F()->RoutingType_0->isChecked());
        QVERIFY(F()->m->isEnabled() && F()->n->isEnabled());
        QCOMPARE(F()->nimi->toolTip(), QStringLiteral("Name of network"));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(d->width() >= 301 && d->height() >= 304);
        QCOMPARE(UnfitControls(d), QStringList());
    }

    // A dialog border without minimise and maximise buttons. The frame asks
    // for its close button (Qt adds the window menu to it), since an X11
    // window manager gives a frame that asks for no button at all every one,
    // minimise and maximise included; closing it is Cancel.
    void dialogBorderWithoutMinimiseOrMaximise()
    {
        Tprj_ominaisuus* d = Open();
        const Qt::WindowFlags flags = d->windowFlags();
        // The mask is needed because Qt::Dialog contains the bit of Qt::Window. Testing flags &
        // Qt::Dialog alone would also succeed for a plain window.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowShadeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // Equal minimum and maximum sizes mean that the user can't resize the dialog.
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QVERIFY(d->close());
        QVERIFY(!d->isVisible());
        QVERIFY(!d->NewProject);
        QVERIFY(!board_->Modified);
    }

    void userChangesTheProtocol_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("offsetOn");
        QTest::addColumn<bool>("lengthOn");
        QTest::addColumn<int>("maximum");
        QTest::newRow("IEC60870-5-101") << 0 << 1 << false << true << 2;
        // RP570 leaves the maximum as the protocol before set it.
        QTest::newRow("RP570 / 571") << 1 << 2 << false << false << 2;
        // Choosing 2 from the start passes through 1, which lowers the maximum to 2, so the 4
        // expected here shows that User Defined raises it again.
        QTest::newRow("back to User Defined") << 2 << 0 << true << true << 4;
    }

    void userChangesTheProtocol()
    {
        QFETCH(int, from);
        QFETCH(int, protocol);
        QFETCH(bool, offsetOn);
        QFETCH(bool, lengthOn);
        QFETCH(int, maximum);
        Open();
        ChooseProtocol(from);
        // A reference to the board's live record, so the checks below see what the dialog wrote
        // into it and not a copy.
        ProjectRecord& r = board_->Project;
        // 7 and 2 differ from the defaults 0 and 1, so the values found after the change can only
        // come from the reset. A length of 2 also fits the smaller maximum of the second protocol.
        r.Offset = 7;
        r.Length = 2;
        dialog_->ShowRecord();
        QCOMPARE(F()->m->value(), 7);
        ChooseProtocol(protocol);
        QCOMPARE(r.ProtocolIndex(), protocol);
        QCOMPARE(F()->m->isEnabled(), offsetOn);
        QCOMPARE(F()->n->isEnabled(), lengthOn);
        QCOMPARE(F()->n->maximum(), maximum);
        QCOMPARE(F()->m->value(), 0);
        QCOMPARE(F()->n->value(), 1);
        QCOMPARE(r.Offset, 0);
        QCOMPARE(r.Length, 1);
        QCOMPARE(UnfitControls(dialog_), QStringList());
    }

    void userEditsGoIntoTheRecord()
    {
        Open();
        // With the old 1 selected, the typed 3 replaces it. Otherwise the two digits would stand
        // together and exceed the maximum of 4.
        F()->n->selectAll();
        QTest::keyClicks(F()->n, "3");
        QTest::keyClick(F()->m, Qt::Key_Up);
        QCOMPARE(board_->Project.Length, 3);
        QCOMPARE(board_->Project.Offset, 1);
    }

    void readKeepsOffsetAndLength()
    {
        Tprj_ominaisuus* d = Open();
        d->hide();
        Load(Block("User Defined", 5, 3, 0));
        d->show();
        QCOMPARE(F()->m->value(), 5);
        QCOMPARE(F()->n->value(), 3);
        // Cancel must not write anything over the values just read.
        F()->CancelBtn->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(board_->Project.Offset, 5);
        QCOMPARE(board_->Project.Length, 3);

        // A protocol whose rules would reset them keeps them too.
        Load(Block("IEC60870-5-101", 4, 2, 0));
        d->show();
        QCOMPARE(F()->addresstype->currentIndex(), 1);
        QVERIFY(!F()->m->isEnabled());
        // The user choosing this protocol would get 0 and 1. The values 4 and 2 from the block
        // stay, even in a disabled field.
        QCOMPARE(F()->m->value(), 4);
        QCOMPARE(F()->n->value(), 2);
        QCOMPARE(board_->Project.Offset, 4);

        // An unknown protocol selects nothing; both fields are disabled.
        d->hide();
        Load(Block("Modbus", 1, 1, 0));
        d->show();
        // -1 is the combo box's index for no selection. The read still succeeds, and the last
        // check shows that it raises no message.
        QCOMPARE(F()->addresstype->currentIndex(), -1);
        QVERIFY(!F()->m->isEnabled() && !F()->n->isEnabled());
        QCOMPARE(answers_->Texts(), QStringList());
    }

    void readSetsCaptionAndMobileRoutesItem()
    {
        Open();
        Load(Block("User Defined", 0, 1, 1), "/data/plant.kpf");
        QCOMPARE(board_->windowTitle(), QStringLiteral("Project: plant | file: /data/plant.kpf"));
        QCOMPARE(F()->nimi->text(), QStringLiteral("plant"));
        QVERIFY(F()->RoutingType_1->isChecked());
        QVERIFY(dialog_->IsVirtualRouting());
        QVERIFY(!board_->Form()->MobileRoutes1->isEnabled());
        // The second read has routing 0 and must enable the item again, so the state follows the
        // latest block.
        Load(Block("User Defined", 0, 1, 0));
        QVERIFY(board_->Form()->MobileRoutes1->isEnabled());
    }

    void okNamesANewProject()
    {
        Tprj_ominaisuus* d = Open();
        F()->nimi->clear();
        QTest::keyClicks(F()->nimi, "plant");
        // The record already has the name before OK is clicked: edits go in as they are typed.
        QCOMPARE(board_->Project.Name, QByteArray("plant"));
        F()->OKBtn->click();
        QVERIFY(!d->isVisible());
        QVERIFY(!d->NewProject);
        QVERIFY(board_->Modified);
        // For a new project OK derives the file name from the project name, "plant" giving
        // "plant.kpf". Named stays false all the same.
        QCOMPARE(board_->ProjectFileName, QByteArray("plant.kpf"));
        QCOMPARE(board_->windowTitle(), QStringLiteral("Project: plant | file: plant.kpf"));
        QVERIFY(!board_->Named);

        // A project already named only gets its name into the caption.
        board_->Named = true;
        d->show();
        // End drops any selection and puts the cursor behind the text, so the 2 is appended and
        // gives "plant2".
        QTest::keyClick(F()->nimi, Qt::Key_End);
        QTest::keyClicks(F()->nimi, "2");
        F()->OKBtn->click();
        QCOMPARE(board_->windowTitle(), QStringLiteral("Project: plant2"));
        QCOMPARE(board_->ProjectFileName, QByteArray("plant.kpf"));
        QVERIFY(board_->Named);
    }

    void cancelAndEscapeKeepTheEdits()
    {
        Tprj_ominaisuus* d = Open();
        QTest::keyClicks(F()->netid, "X");
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QVERIFY(!d->NewProject);
        // Leaving by Escape doesn't undo the typing, as the record was changed with the key press.
        // Only Modified and the caption stay as they were.
        QCOMPARE(board_->Project.NetworkId, QByteArray("netidX"));
        QCOMPARE(board_->windowTitle(), QStringLiteral("Project: noname"));
        QVERIFY(!board_->Modified);
    }

    void virtualRoutingDisablesMobileRoutes()
    {
        Tprj_ominaisuus* d = Open();
        // Mobile routes are switched on first, so that OK has something to switch off.
        board_->Form()->MobileRoutes1->trigger();
        QVERIFY(board_->MobileRoutes);
        // Cleared so that the true found after the click can only come from the click.
        board_->RoutesStale = false;
        QTest::mouseClick(F()->RoutingType_1, Qt::LeftButton);
        QVERIFY(board_->RoutesStale);
        QVERIFY(board_->Project.IsVirtualRouting());
        F()->OKBtn->click();
        QVERIFY(!board_->MobileRoutes);
        QVERIFY(!board_->Form()->MobileRoutes1->isChecked());
        QVERIFY(!board_->Form()->MobileRoutes1->isEnabled());

        d->show();
        QTest::mouseClick(F()->RoutingType_0, Qt::LeftButton);
        F()->OKBtn->click();
        QVERIFY(board_->Form()->MobileRoutes1->isEnabled());
        // Going back to the first routing type enables the menu item but doesn't switch mobile
        // routes on again.
        QVERIFY(!board_->MobileRoutes);
    }

    void textLimits()
    {
        Open();
        F()->netid->clear();
        QTest::keyClicks(F()->netid, "123456789");
        // Nine characters are typed and the ninth is dropped, in the field and in the record
        // alike.
        QCOMPARE(F()->netid->text(), QStringLiteral("12345678"));
        QCOMPARE(board_->Project.NetworkId, QByteArray("12345678"));
        QCOMPARE(F()->nimi->maxLength(), 79);

        // A character outside the code page is refused, the text stays.
        Type(F()->nimi, QStringLiteral(u"\u0394"));
        // The Greek letter raises exactly one message, and neither record nor field changes. The
        // letter typed next is in the code page and is stored as the single byte E4, not as two
        // bytes of UTF-8.
        QCOMPARE(answers_->Texts().size(), 1);
        QVERIFY(answers_->Texts()[0].contains("Windows-1252"));
        QCOMPARE(board_->Project.Name, QByteArray("noname"));
        QCOMPARE(F()->nimi->text(), QStringLiteral("noname"));
        Type(F()->nimi, QStringLiteral(u"\u00e4"));
        QCOMPARE(board_->Project.Name, QByteArray("noname\xe4"));
    }

    void addressesInTheProjectFormat()
    {
        Tprj_ominaisuus* d = Open();
        QTest::mouseClick(F()->hexaddress_1, Qt::LeftButton);
        QVERIFY(board_->Project.HexAddresses());
        const QByteArray text = " 1F ";
        // Blanks around the number are ignored: 1F is 1 * 16 + 15 = 31. The check after it makes
        // sure that the caller's text is left unchanged.
        QCOMPARE(d->AddressToInt(text).Value, qint64(31));
        QCOMPARE(text, QByteArray(" 1F "));
        QTest::mouseClick(F()->hexaddress_0, Qt::LeftButton);
        // The same kind of text is refused once decimal is chosen, because "a" is no decimal
        // digit.
        QVERIFY(!d->AddressToInt("12a").Valid);
    }

    // A file read while the dialog is open shows the file's project in it.
    void fileReadShowsInTheOpenDialog()
    {
        QTemporaryDir dir;
        Open();
        board_->Project.Name = "dam";
        const QString path = dir.filePath("dam.kpf");
        QVERIFY(board_->SaveToFile(path));
        // The record gets another name after the save, so "dam" in the field can only have come
        // from the file.
        board_->Project.Name = "other";
        dialog_->ShowRecord();
        QVERIFY(dialog_->isVisible());
        QVERIFY(board_->LoadFromFile(path));
        QCOMPARE(F()->nimi->text(), QStringLiteral("dam"));
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // Without a board: the record is the network's, the caption and the
    // state of "&Mobile routes" go to the view, and a file read shows in the
    // open dialog.
    void overTheModel()
    {
        // The network and the view are declared before the dialog, which is given pointers to
        // them, so they are destroyed after it.
        ModemNetwork network;
        RecordingBoardView view;
        Tprj_ominaisuus d(&network, &view);
        // F() reads dialog_, so it has to point to this local dialog. The pointer doesn't own it
        // and becomes null when the test ends.
        dialog_ = &d;
        QCOMPARE(view.calls, QStringList({"SetCaption Project: noname"}));
        d.NewProject = true;
        d.show();
        F()->nimi->clear();
        QTest::keyClicks(F()->nimi, "plant");
        QCOMPARE(network.Project.Name, QByteArray("plant"));
        QTest::mouseClick(F()->RoutingType_1, Qt::LeftButton);
        QVERIFY(network.RoutesStale);
        F()->OKBtn->click();
        QVERIFY(network.Modified);
        // The whole sequence is compared. Typing five letters added no caption call; the last
        // three calls come with OK, and the mobile routes state is sent last, not at the click on
        // the routing type.
        QCOMPARE(view.calls,
                 QStringList({"SetCaption Project: noname", "SetCaption Project: plant",
                              "SetProjectName plant", "SetMobileRoutesAllowed 0 1"}));

        d.show();
        network.Project.Name = "dam";
        // The signal alone must make the open dialog show the record again; ShowRecord is not
        // called here.
        emit network.Events().FileRead();
        QCOMPARE(F()->nimi->text(), QStringLiteral("dam"));
        network.SingleMode = true;
        // Emptied first, so the list below covers only the call to UpdateBoardCaption, which sends
        // nothing in single mode.
        view.calls.clear();
        d.UpdateBoardCaption();
        QCOMPARE(view.calls, QStringList());
    }

    void singleModeBoardKeepsItsCaption()
    {
        board_ = new Tpiirtopohja(true);
        board_->show();
        // Open is not used, since it waits for a visible dialog and ends the run without one. Here
        // it is enough that the dialog exists.
        QTRY_VERIFY(prj_ominaisuus);
        QTRY_COMPARE(board_->windowTitle(), QStringLiteral("Setup single modem : default.kof"));
        prj_ominaisuus->UpdateBoardCaption();
        QCOMPARE(board_->windowTitle(), QStringLiteral("Setup single modem : default.kof"));
    }
};

// Creates the application object that widgets need and runs the private slots as tests. The moc
// file has to be included after it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstPrjOminaisuus)
#include "tst_prj_ominaisuus.moc"
