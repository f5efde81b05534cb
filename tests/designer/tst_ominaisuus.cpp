// The modem properties dialog offscreen on a drawing board, with the
// definition files of tests/data/props (make_fixtures.py): the controls each
// level makes, shows and lets the user edit, their places, received values in
// red, OK and Cancel, the address box, text limits, and that nothing is cut.
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/board/piirtopohja.h"
#include "designer/model/modemtypes.h"
#include "platform/codepage.h"
#include "support/answerer.h"
#include "support/recordingboardview.h"
#include "support/testnetwork.h"
#include "support/testfiles.h"
#include "ui_kuva.h"
#include "ui_omi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <cstdlib>
#include <memory>

namespace
{
// Typed text that QTest's key names do not cover.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

bool IsRed(const QWidget* w)
{
    return w->palette().color(QPalette::Text) == QColor(Qt::red) &&
           w->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// Every child of the dialog's contents that is shown is at least as big as
// its text needs; gives the names of those that are not.
QStringList Clipped(Tominaisuus* d)
{
    QStringList out;
    for (QWidget* w : d->Form()->sisalto->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isHidden() || (qobject_cast<QFrame*>(w) && !qobject_cast<QLabel*>(w)))
            continue;
        const QSize hint = w->sizeHint();
        if (w->width() < hint.width() || w->height() < hint.height())
            out << QStringLiteral("%1 %2 %3x%4 < %5x%6")
                       .arg(w->metaObject()->className(), w->objectName())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(hint.width())
                       .arg(hint.height());
    }
    return out;
}
} // namespace

class TstOminaisuus : public QObject
{
    Q_OBJECT

    QTemporaryDir kmf_;
    std::unique_ptr<RecordingAnswerer> answers_;
    QPointer<Tpiirtopohja> board_;

    Tpiirtopohja* Open(bool single = false)
    {
        board_ = new Tpiirtopohja(single);
        board_->resize(800, 600);
        board_->show();
        if (!QTest::qWaitForWindowExposed(board_))
            qWarning("board not exposed");
        for (int i = 0; i < 100 && !ominaisuus; ++i)
            QTest::qWait(10);
        QCoreApplication::processEvents();
        answers_->Clear();
        return board_;
    }

    Modem* Add(const QByteArray& type, int x = 100, int y = 100)
    {
        Modem* m = board_->MakeModem(x, y);
        m->TypeFile = type;
        board_->Append(m);
        m->ModemAddress = board_->NextAddress();
        board_->ReadModemTypeInfo(m);
        return m;
    }

    // Top of the control of record i, relative to the first parameter row.
    int Row(int i) const
    {
        return (ominaisuus->Control(i)->y() - (16 + 4 * ominaisuus->RowPitch())) /
               ominaisuus->RowPitch();
    }

private slots:
    void initTestCase()
    {
        for (const char* name : {"px", "tri", "other", "mfirst", "empty"})
            QVERIFY(QFile::copy(TestDataPath(QStringLiteral("props/%1.kmf").arg(name)),
                                kmf_.filePath(QStringLiteral("%1.kmf").arg(name))));
        qputenv("KELVAT_KMF_DIR", kmf_.path().toLocal8Bit());
    }

    void init() { answers_ = std::make_unique<RecordingAnswerer>(MsgAnswer::Yes); }

    void cleanup()
    {
        if (board_) {
            board_->Modified = false;
            delete board_;
        }
        answers_.reset();
    }

    // Three parameters: B5X (mask 1), W0Z (mask 2), B9Y (mask 3), project
    // mode. Rows count from the first parameter row, in row pitches.
    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("b5xEnabled");
        QTest::addColumn<bool>("factoryShown");
        QTest::addColumn<int>("buttonRow");
        QTest::newRow("level 0") << 0 << false << false << 2;
        QTest::newRow("level 5") << 5 << true << false << 2;
        QTest::newRow("level 9") << 9 << true << true << 4;
    }

    void levels()
    {
        QFETCH(int, level);
        QFETCH(bool, b5xEnabled);
        QFETCH(bool, factoryShown);
        QFETCH(int, buttonRow);
        Tpiirtopohja* b = Open();
        b->SecurityLevel = level;
        Modem* m = Add("tri");
        ominaisuus->ShowModem(m);
        QVERIFY(ominaisuus->isVisible());
        QCOMPARE(ominaisuus->windowTitle(), QStringLiteral("Modem tri properties, version:3"));
        QCOMPARE(ominaisuus->ControlCount(), 3);
        const int pitch = ominaisuus->RowPitch();
        QVERIFY(pitch >= 25);
        Ui::Tominaisuus* f = ominaisuus->Form();
        QCOMPARE(f->osoite->y(), 16 + 2 * pitch);

        QCOMPARE(Row(0), 0);
        QVERIFY(ominaisuus->Control(0)->isVisible());
        QCOMPARE(ominaisuus->Control(0)->isEnabled(), b5xEnabled);
        QVERIFY(ominaisuus->Label(0)->isVisible());
        QCOMPARE(ominaisuus->Label(0)->text(), QStringLiteral("Power:"));
        QVERIFY(!ominaisuus->Control(1)->isVisible()); // single-modem mask only
        QVERIFY(!ominaisuus->Label(1)->isVisible());
        QCOMPARE(ominaisuus->Control(1)->isEnabled(), true);
        QCOMPARE(ominaisuus->Control(2)->isVisible(), factoryShown);
        QCOMPARE(ominaisuus->Control(2)->isEnabled(), level == 9);
        QCOMPARE(f->factory_lbl->isVisible(), factoryShown);
        QCOMPARE(f->valiviiva->isVisible(), factoryShown);
        if (factoryShown) {
            QCOMPARE(f->factory_lbl->y(), 16 + 5 * pitch);
            QCOMPARE(Row(2), 2);
            QCOMPARE(ominaisuus->Label(2)->y(), ominaisuus->Control(2)->y());
            QVERIFY(f->valiviiva->y() < f->factory_lbl->y());
        }
        QCOMPARE((f->ok->y() - (16 + 4 * pitch)) / pitch, buttonRow);
        QCOMPARE(f->pois->y(), f->ok->y());
        QCOMPARE(f->Bevel1->geometry().bottom() + 1, f->ok->y() - pitch + 8);
        QCOMPARE(Clipped(ominaisuus), QStringList());

        ominaisuus->okClick();
        QVERIFY(!ominaisuus->isVisible());
        QCOMPARE(m->Parameters().size(), size_t(3));
        QCOMPARE(m->Parameters()[0].Flag, uint8_t(1));
        QCOMPARE(m->Parameters()[1].Flag, uint8_t(0));
        QCOMPARE(m->Parameters()[2].Flag, uint8_t(factoryShown ? 1 : 0));
        QVERIFY(b->Modified);
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // Every kind of control, its caption, hint, list and state as the
    // records say, at the three levels.
    void controlsMirrorRecords()
    {
        Tpiirtopohja* b = Open();
        Modem* m = Add("px");
        for (int level : {0, 5, 9}) {
            b->SecurityLevel = level;
            ominaisuus->ShowModem(m);
            const PropertySheet& sheet = ominaisuus->Sheet();
            QCOMPARE(ominaisuus->ControlCount(), 9);
            for (int i = 0; i < 9; ++i) {
                const PropertyRecord& r = sheet.Records[i];
                QWidget* c = ominaisuus->Control(i);
                QCOMPARE(c->isVisible(), r.Visible);
                QCOMPARE(c->isEnabled(), r.Enabled);
                switch (r.Parameter.Kind) {
                case 'B':
                    QCOMPARE(qobject_cast<QSpinBox*>(c)->maximum(), 255);
                    break;
                case 'W':
                    QCOMPARE(qobject_cast<QSpinBox*>(c)->maximum(), 65535);
                    break;
                case 'R':
                    QCOMPARE(qobject_cast<QComboBox*>(c)->count(), r.Parameter.Items.size());
                    break;
                case 'S':
                    QVERIFY(qobject_cast<QLineEdit*>(c));
                    break;
                case 'M':
                    QCOMPARE(qobject_cast<QCheckBox*>(c)->text(), FromCp1252(r.Parameter.Label));
                    QVERIFY(!ominaisuus->Label(i));
                    break;
                }
                if (ominaisuus->Label(i))
                    QCOMPARE(ominaisuus->Label(i)->isVisible(), r.Visible);
            }
            QCOMPARE(Clipped(ominaisuus), QStringList());
        }
        QCOMPARE(ominaisuus->Control(0)->toolTip(), QStringLiteral("Power hint"));
        QCOMPARE(ominaisuus->Control(0)->statusTip(), QStringLiteral("Transmit power of the radio"));
        QCOMPARE(ominaisuus->Control(5)->toolTip(), QStringLiteral("ERROR"));
        // The empty R list that ends the section: nothing chosen, OK stores -1.
        QCOMPARE(qobject_cast<QComboBox*>(ominaisuus->Control(8))->currentIndex(), -1);
        ominaisuus->okClick();
        QCOMPARE(m->Parameters()[8].Value, QByteArray("-1"));
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // The dialog's rows are what its controls show, edits included.
    void rowsFollowControls()
    {
        Tpiirtopohja* b = Open();
        b->SecurityLevel = 9;
        Modem* m = Add("tri");
        m->Name = "Alpha";
        m->SetParameter('B', '5', "8", 1, true);
        ominaisuus->ShowModem(m);
        qobject_cast<QSpinBox*>(ominaisuus->Control(0))->setValue(42);
        QStringList rows;
        PropertyRow row;
        for (int i = 0; ominaisuus->GetRow(i, row); ++i)
            rows << QString::fromLatin1(row.Label + '=' + row.Value);
        QCOMPARE(rows, QStringList({"Name:=Alpha", "Terminal address:=", "Modem address:=1",
                                    "Power:=42", "Timeout:=0", "FACTORY SETTINGS=******",
                                    "Trim:=0"}));
        QCOMPARE(m->Parameters()[0].Value, QByteArray("8"));
    }

    void firstFactoryCheckBox()
    {
        Tpiirtopohja* b = Open();
        b->SecurityLevel = 9;
        ominaisuus->ShowModem(Add("mfirst"));
        Ui::Tominaisuus* f = ominaisuus->Form();
        QVERIFY(f->factory_lbl->isVisible());
        QCOMPARE(Row(0), 0);
        QCOMPARE(f->factory_lbl->y(), 16 + 5 * ominaisuus->RowPitch());
        QCOMPARE(Row(1), 2);
        QCOMPARE(ominaisuus->Control(1)->x(), 20);
        QCOMPARE(Row(2), 3);
    }

    void receivedValuesInRed()
    {
        Tpiirtopohja* b = Open();
        b->SecurityLevel = 9;
        Modem* m = Add("px");
        ominaisuus->ShowModem(m);
        ominaisuus->ShowReceivedValue(1, 'B', "300");
        ominaisuus->ShowReceivedValue(2, 'W', "1234");
        ominaisuus->ShowReceivedValue(3, 'R', "1");
        QCOMPARE(qobject_cast<QSpinBox*>(ominaisuus->Control(0))->value(), 255);
        QCOMPARE(qobject_cast<QSpinBox*>(ominaisuus->Control(1))->value(), 1234);
        QCOMPARE(qobject_cast<QComboBox*>(ominaisuus->Control(2))->currentIndex(), 1);
        for (int i = 0; i < 3; ++i)
            QVERIFY(IsRed(ominaisuus->Control(i)));
        QVERIFY(!IsRed(ominaisuus->Control(3)));
        // A kind that does not fit takes its record but changes nothing.
        ominaisuus->ShowReceivedValue(4, 'B', "9");
        ominaisuus->ShowReceivedValue(5, 'M', "1");
        QVERIFY(!IsRed(ominaisuus->Control(3)));
        QVERIFY(qobject_cast<QCheckBox*>(ominaisuus->Control(4))->isChecked());
        QVERIFY(IsRed(ominaisuus->Control(4)));

        ominaisuus->ShowReceivedValue(1001, 'B', "77");
        ominaisuus->ShowReceivedValue(1002, 'M', "1");
        ominaisuus->ShowReceivedValue(1003, 'R', "5"); // no such item: none chosen
        ominaisuus->ShowReceivedValue(1004, 'B', "1"); // past the last record
        QCOMPARE(qobject_cast<QSpinBox*>(ominaisuus->Control(6))->value(), 77);
        QVERIFY(IsRed(ominaisuus->Control(6)) && IsRed(ominaisuus->Control(7)));
        QVERIFY(!IsRed(ominaisuus->Control(5)));

        ominaisuus->okClick();
        for (int i = 0; i < 9; ++i)
            QVERIFY(!IsRed(ominaisuus->Control(i)));
        QCOMPARE(m->Parameters()[0].Value, QByteArray("255"));
        QCOMPARE(m->Parameters()[1].Value, QByteArray("1234"));
        QCOMPARE(m->Parameters()[6].Value, QByteArray("77"));
        QCOMPARE(m->Parameters()[7].Value, QByteArray("1"));
        QCOMPARE(m->Parameters()[8].Value, QByteArray("-1"));
    }

    // Cancel keeps the modem's values, except for a new modem, which gets
    // what the dialog showed, exactly as with OK.
    void cancelAndNewModems()
    {
        Open();
        Modem* old = Add("tri");
        old->SetParameter('B', '5', "3", 1, true);
        ominaisuus->ShowModem(old);
        qobject_cast<QSpinBox*>(ominaisuus->Control(0))->setValue(99);
        ominaisuus->Form()->pois->click();
        QVERIFY(!ominaisuus->isVisible());
        QCOMPARE(old->Parameters().size(), size_t(1));
        QCOMPARE(old->Parameters()[0].Value, QByteArray("3"));

        Modem* fresh = Add("tri");
        fresh->IsNew = true;
        ominaisuus->ShowModem(fresh);
        qobject_cast<QSpinBox*>(ominaisuus->Control(0))->setValue(12);
        QTest::keyClick(ominaisuus, Qt::Key_Escape);
        QVERIFY(!ominaisuus->isVisible());
        QVERIFY(!fresh->IsNew);
        QCOMPARE(fresh->Parameters().size(), size_t(3));
        QCOMPARE(fresh->Parameters()[0].Value, QByteArray("12"));
    }

    // A modem placed with the mouse and confirmed carries its parameters and
    // its name shows on the board.
    void placedModemGetsParameters()
    {
        Tpiirtopohja* b = Open();
        QAction* type = nullptr;
        for (QAction* a : b->Form()->PopUusiModeemi1->actions())
            if (a->text() == QLatin1String("px"))
                type = a;
        QVERIFY(type);
        b->NewModemMenuClick(type);
        Modem* m = b->CurrentModem;
        QVERIFY(m);
        QTest::keyClick(b->Canvas(), Qt::Key_Return);
        QTRY_VERIFY(ominaisuus->isVisible());
        QCOMPARE(ominaisuus->Modem, m);
        // The name has the focus, selected: typing replaces "Noname".
        QLineEdit* name = ominaisuus->Form()->nimi;
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(name->selectedText(), QStringLiteral("Noname"));
        QTest::keyClicks(name, "Hill");
        QCOMPARE(name->text(), QStringLiteral("Hill"));
        ominaisuus->Form()->ok->click();
        QCOMPARE(m->Parameters().size(), size_t(9));
        QCOMPARE(m->Name, QByteArray("Hill"));
        QCOMPARE(b->FigureOf(m)->NameLabel()->text(), QStringLiteral("Hill"));
    }

    // Where a modem has no node for a parameter: a new modem takes what the
    // dialog shows, the values of the modem of its type shown before, with
    // OK as with Cancel; a stored modem with a short list (a file of an older
    // definition file) shows and keeps fresh values, never another modem's.
    void valuesBeyondTheNodes_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("new modem, OK") << true << false << QStringList{"2", "300", "4"};
        QTest::newRow("new modem, Cancel") << true << true << QStringList{"2", "300", "4"};
        QTest::newRow("stored modem, OK") << false << false << QStringList{"2", "0", "0"};
    }
    void valuesBeyondTheNodes()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, cancel);
        QFETCH(QStringList, values);
        Open();
        Modem* before = Add("tri");
        before->SetParameter('B', '5', "8", 1, true);
        before->SetParameter('W', '0', "300", 1, true);
        before->SetParameter('B', '9', "4", 1, true);
        ominaisuus->ShowModem(before);
        Modem* m = Add("tri");
        m->IsNew = isNew;
        m->SetParameter('B', '5', "2", 1, true);
        ominaisuus->ShowModem(m);
        QStringList shown;
        for (int i = 0; i < 3; ++i)
            shown << QString::number(qobject_cast<QSpinBox*>(ominaisuus->Control(i))->value());
        QCOMPARE(shown, values);
        (cancel ? ominaisuus->Form()->pois : ominaisuus->Form()->ok)->click();
        QStringList stored;
        for (const ParameterNode& node : m->Parameters())
            stored << QString::fromLatin1(node.Value);
        QCOMPARE(stored, values);
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // In a window that scrolls, the wheel over a spin box or list that is not
    // being edited scrolls the window and leaves the value; over the control
    // that has the focus it changes the value.
    void wheelScrollsUnlessEditing_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("changed"); // the value after one step down
        QTest::newRow("spin box") << 0 << 4;
        QTest::newRow("list") << 2 << 1;
    }
    void wheelScrollsUnlessEditing()
    {
        QFETCH(int, record);
        QFETCH(int, changed);
        Tpiirtopohja* b = Open();
        b->resize(800, 240); // too low for the window, which then scrolls
        b->SecurityLevel = 9;
        Modem* m = Add("px");
        m->SetParameter('B', '5', "5", 1, true);
        m->SetParameter('W', '0', "300", 1, true);
        m->SetParameter('R', '3', "0", 1, true);
        ominaisuus->ShowModem(m);
        QWidget* c = ominaisuus->Control(record);
        auto value = [c] {
            if (auto* spin = qobject_cast<QSpinBox*>(c))
                return spin->value();
            return qobject_cast<QComboBox*>(c)->currentIndex();
        };
        auto wheelDown = [c] {
            const QPointF at(c->width() / 2.0, c->height() / 2.0);
            QWheelEvent e(at, c->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(c, &e);
        };
        QScrollBar* bar = ominaisuus->Form()->vieritys->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int before = value();
        QVERIFY(!c->hasFocus());
        // A real wheel gives its widget the focus first when the widget takes
        // it so; these take it by click and Tab only.
        QCOMPARE(c->focusPolicy(), Qt::StrongFocus);
        wheelDown();
        QCOMPARE(value(), before);
        QVERIFY(bar->value() > 0);

        QApplication::setActiveWindow(ominaisuus);
        QTRY_VERIFY(ominaisuus->isActiveWindow());
        c->setFocus();
        QTRY_VERIFY(c->hasFocus());
        const int scrolled = bar->value();
        wheelDown();
        QCOMPARE(value(), changed);
        QCOMPARE(bar->value(), scrolled);
        ominaisuus->okClick();
        QCOMPARE(m->Parameters()[size_t(record)].Value, QByteArray::number(changed));
    }

    // From type A to type B: OK empties B's list before writing it; the same
    // type rewrites the nodes in place and keeps those past the last record.
    void typeSwitchEmptiesList()
    {
        Open();
        Modem* a = Add("px");
        Modem* bm = Add("tri");
        for (int i = 0; i < 5; ++i)
            bm->SetParameter('B', '5', "6", 1, true);
        ominaisuus->ShowModem(a);
        ominaisuus->ShowModem(bm);
        answers_->Clear();
        ominaisuus->okClick();
        QCOMPARE(bm->Parameters().size(), size_t(3));

        for (int i = 0; i < 2; ++i)
            bm->SetParameter('B', '5', "6", 1, true);
        ominaisuus->ShowModem(bm);
        ominaisuus->okClick();
        QCOMPARE(bm->Parameters().size(), size_t(5));
    }

    void mismatchQuestion()
    {
        Open();
        Modem* m = Add("tri");
        m->SetParameter('S', '5', "7", 1, true);
        m->SetParameter('S', '0', "9", 1, true);
        answers_->Push(MsgAnswer::Yes);
        answers_->Push(MsgAnswer::No);
        ominaisuus->ShowModem(m);
        QCOMPARE(answers_->Texts(),
                 QStringList(2, "Error matching <modem type>.ksf file to <modem type>.kmf. "
                                "Continue anyway ?"));
        QCOMPARE(answers_->Requests()[0].caption, QStringLiteral("Error in file types"));
        QCOMPARE(answers_->Requests()[0].buttons, MsgButtons::YesNo);
        QCOMPARE(qobject_cast<QSpinBox*>(ominaisuus->Control(0))->value(), 7);
        QCOMPARE(qobject_cast<QSpinBox*>(ominaisuus->Control(1))->value(), 0);

        // A question box takes the focus and hands it back when answered: that
        // activation does not load (and ask) again; a later activation by the
        // user shows the modem afresh.
        int asked = 0;
        SetMessageAnswerer([&](const MessageRequest&) {
            ++asked;
            QApplication::setActiveWindow(board_);
            return MsgAnswer::Yes;
        });
        QApplication::setActiveWindow(ominaisuus);
        QCoreApplication::processEvents();
        ominaisuus->ShowModem(m);
        QCOMPARE(asked, 2);
        QApplication::setActiveWindow(ominaisuus);
        QCoreApplication::processEvents();
        QCOMPARE(asked, 2);
        QApplication::setActiveWindow(board_);
        QApplication::setActiveWindow(ominaisuus);
        QCoreApplication::processEvents();
        QCOMPARE(asked, 4);
        SetMessageAnswerer({});
    }

    void emptyDefinition()
    {
        Open();
        ominaisuus->ShowModem(Add("empty"));
        QCOMPARE(answers_->Texts(), QStringList({"ERROR: Check ini-file"}));
        QCOMPARE(ominaisuus->ControlCount(), 0);
        QVERIFY(ominaisuus->isVisible());
    }

    void noAddressBox()
    {
        Tpiirtopohja* b = Open();
        Modem* master = Add("tri");
        Modem* other = Add("tri");
        b->MakeMaster(master);
        master->TerminalAddress = "5";
        Ui::Tominaisuus* f = ominaisuus->Form();
        ominaisuus->ShowModem(master);
        f->no_address->click();
        QVERIFY(!f->no_address->isChecked());
        QVERIFY(!f->osoite->isReadOnly());
        QCOMPARE(f->osoite->text(), QStringLiteral("5"));

        ominaisuus->ShowModem(other);
        b->RoutesStale = false;
        f->no_address->click();
        QVERIFY(f->osoite->isReadOnly());
        QCOMPARE(f->osoite->text(), QStringLiteral("No address"));
        ominaisuus->okClick();
        QVERIFY(other->NoAddress);
        QCOMPARE(other->TerminalAddress, QByteArray("No address"));
        QVERIFY(b->RoutesStale);

        // OK without touching the address leaves the routes alone.
        b->RoutesStale = false;
        ominaisuus->ShowModem(other);
        ominaisuus->okClick();
        QVERIFY(!b->RoutesStale);
    }

    void singleModeNameReadOnly()
    {
        Open(true);
        ominaisuus->ShowModem(Add("tri"));
        QVERIFY(ominaisuus->Form()->nimi->isReadOnly());
        // B5X is for project mode, W0Z for single-modem mode.
        QVERIFY(!ominaisuus->Control(0)->isVisible());
        QVERIFY(ominaisuus->Control(1)->isVisible());
    }

    // Names and S values are Windows-1252 bytes, at most 79 of them.
    void textLimits()
    {
        Open();
        ominaisuus->ShowModem(Add("px"));
        QLineEdit* name = ominaisuus->Form()->nimi;
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QString(79, QLatin1Char('a')));
        QTest::keyClicks(name, QStringLiteral("b"));
        QCOMPARE(name->text(), QString(79, QLatin1Char('a')));
        QCOMPARE(answers_->Texts(), QStringList());

        auto* station = qobject_cast<QLineEdit*>(ominaisuus->Control(3));
        station->setFocus();
        Type(station, QStringLiteral("K\u00e4"));
        Type(station, QStringLiteral("\u0416"));
        QCOMPARE(station->text(), QStringLiteral("K\u00e4"));
        QCOMPARE(answers_->Texts().size(), 1);
        ominaisuus->okClick();
        QCOMPARE(ominaisuus->Modem->Parameters()[3].Value, QByteArray("K\xE4"));
    }

    // A type with more parameters than the board holds: the dialog stays
    // within the board and scrolls; long captions widen it.
    void growsAndScrolls()
    {
        QByteArray text = "[Version]\r\nKelvat ini=1\r\n[Properties]\r\n";
        for (int i = 0; i < 120; ++i)
            text += "B0" + QByteArray::number(i) + "=Parameter " + QByteArray::number(i) +
                    "\r\nB0" + QByteArray::number(i) + "_v=1\r\n";
        text += "S0Z=A caption much longer than the label column of the Part\r\nS0Z_v=1\r\n";
        QVERIFY(WriteFile(kmf_.filePath("big.kmf"), text));
        Tpiirtopohja* b = Open();
        ominaisuus->ShowModem(Add("big"));
        QCOMPARE(ominaisuus->ControlCount(), 121);
        QVERIFY(ominaisuus->height() <= b->Scroller()->height());
        QVERIFY(ominaisuus->Form()->vieritys->verticalScrollBar()->maximum() > 0);
        QVERIFY(ominaisuus->width() > 310);
        QCOMPARE(Clipped(ominaisuus), QStringList());
        QFile::remove(kmf_.filePath("big.kmf"));
    }

    // Without a board: the dialog works on the network and the types, sizes
    // and places itself by the view, and tells the network what OK wrote,
    // which is how the board's figure and an open table learn of it.
    void overTheModel()
    {
        ModemNetwork network;
        ModemTypes types({kmf_.path()});
        RecordingBoardView view;
        view.viewHeight = 200;
        view.windowFrame = QRect(40, 30, 900, 700);
        network.SecurityLevel = 5;
        Modem* m = AddModem(network, "tri", "Noname");
        types.ReadModemTypeInfo(*m, false);
        Modem* master = new Modem;
        network.Append(master);
        network.MakeMaster(master);
        QList<Modem*> edited;
        connect(&network.Events(), &NetworkEvents::ModemEdited, this,
                [&edited](Modem* e) { edited << e; });

        Tominaisuus d(&network, &types, &view);
        d.ShowModem(m);
        QCOMPARE(d.ControlCount(), 3);
        QVERIFY(d.Control(0)->isEnabled());     // class 5 at the network's level
        QVERIFY(!d.Control(1)->isVisible());    // single-modem mode only
        // Placed by the window the board stands in and the board's height.
        QCOMPARE(d.frameGeometry().topLeft(), QPoint(45, std::abs(200 - d.height()) / 2 + 62));
        d.Form()->nimi->setText("Hill");
        d.Form()->no_address->click();
        d.okClick();
        QCOMPARE(m->Name, QByteArray("Hill"));
        QVERIFY(m->NoAddress);
        QVERIFY(network.Modified && network.RoutesStale);
        QCOMPARE(edited, QList<Modem*>({m}));

        // The network's master keeps its address; the view's factory mode
        // shows every parameter.
        view.factoryMode = true;
        network.SecurityLevel = 9;
        master->TypeFile = "tri";
        d.ShowModem(master);
        d.Form()->no_address->click();
        QVERIFY(!d.Form()->no_address->isChecked());
        QVERIFY(d.Control(1)->isVisible() && d.Control(2)->isVisible());
        QCOMPARE(answers_->Texts(), QStringList());
    }

    // Closing with the close box forgets the controls; the next show builds.
    void closeBoxRebuilds()
    {
        Open();
        Modem* m = Add("tri");
        ominaisuus->ShowModem(m);
        ominaisuus->close();
        QCOMPARE(ominaisuus->ControlCount(), 0);
        QCOMPARE(ominaisuus->Sheet().BuiltFor, QByteArray());
        QVERIFY(m->Parameters().empty());
        ominaisuus->ShowModem(m);
        QCOMPARE(ominaisuus->ControlCount(), 3);
    }
};

QTEST_MAIN(TstOminaisuus)
#include "tst_ominaisuus.moc"
