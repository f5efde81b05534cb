// The boxes the program raises, shown for real, as the user meets them:
// whose window they belong to and stay above, and where the keyboard goes
// once they close.
#define QTEST_QPA_MOUSE_HANDLING
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "designer/dialogs/suoja.h"
#include "shell/pohja.h"
#include "support/boxwatch.h"
#include "ui_kuva.h"
#include "ui_omi.h"
#include "ui_suojafrm.h"

#include <QCryptographicHash>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace
{
QByteArray Entry(const QByteArray& salt, const QByteArray& password)
{
    return "sha256:" + salt + ":" +
           QCryptographicHash::hash(salt + password, QCryptographicHash::Sha256).toHex();
}

QPoint Centre(const Modem* m)
{
    return QPoint(m->GetX() + 15, m->GetY() + Modem::ImageOffset + 25);
}
} // namespace

class TstRaisedBoxes : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TPohjafrm> main_;
    QPointer<Tpiirtopohja> board_;

    // The main window with a project board in it, the project properties
    // that a new project shows put away.
    Tpiirtopohja* OpenBoard()
    {
        main_ = std::make_unique<TPohjafrm>(QStringList{"kelvat3"});
        Pohjafrm = main_.get();
        main_->show();
        if (!QTest::qWaitForWindowActive(main_.get()))
            qWarning("main window not active");
        main_->OpenDrawingBoard(false);
        board_ = piirtopohja.data();
        if (!QTest::qWaitFor([] { return prj_ominaisuus && prj_ominaisuus->isVisible(); }))
            qWarning("no project properties");
        prj_ominaisuus->hide();
        main_->activateWindow();
        if (!QTest::qWaitForWindowActive(main_.get()))
            qWarning("main window not active again");
        board_->Canvas()->setFocus();
        return board_;
    }

    // A new modem of the one type, put down where it was made.
    Modem* PlaceNew(QPoint at)
    {
        KuvaCanvas* canvas = board_->Canvas();
        QTest::mousePress(canvas, Qt::RightButton, {}, at);
        board_->BoardPopup()->hide();
        QTest::mouseRelease(canvas, Qt::RightButton, {}, at);
        board_->Form()->PopUusiModeemi1->actions().value(0)->trigger();
        Modem* m = board_->CurrentModem;
        if (m)
            QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(m));
        return m;
    }

private slots:
    void initTestCase()
    {
        const QString install = dir_.filePath("install.ini");
        QFile f(install);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Access]\r\nLevel5Password=" + Entry("a1b2", "secret55") + "\r\n");
        f.close();
        qputenv("KELVAT_INSTALL", QFile::encodeName(install));
        qputenv("KELVAT_INI", QFile::encodeName(dir_.filePath("prog.ini")));
        const QString data = qEnvironmentVariable("KELVAT_TEST_DATA");
        QVERIFY(QFile::copy(data + "/kmf/rm100.kmf", dir_.filePath("rm100.kmf")));
        qputenv("KELVAT_KMF_DIR", QFile::encodeName(dir_.path()));
    }

    // The board's three questions, each with its warning icon and the
    // default button its Part gives it (Escape answers them here, so that
    // nothing is changed or saved).
    void questionsKeepTheirDefaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("defaultButton");
        QTest::newRow("delete") << "Do you want to delete this modem ?" << "&Yes";
        QTest::newRow("replace") << "Replace existing route ??" << "&Yes";
        QTest::newRow("save changes") << "Save changes ??" << "&Yes";
    }
    void questionsKeepTheirDefaults()
    {
        QFETCH(QString, text);
        QFETCH(QString, defaultButton);
        Tpiirtopohja* b = OpenBoard();
        Modem* a = PlaceNew(QPoint(100, 100));
        QTRY_COMPARE(QApplication::activeWindow(), ominaisuus.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Modem* c = PlaceNew(QPoint(300, 100));
        QTRY_COMPARE(QApplication::activeWindow(), ominaisuus.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Modem* d = PlaceNew(QPoint(500, 100));
        QTRY_COMPARE(QApplication::activeWindow(), ominaisuus.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        c->RouteParent = a;
        BoxWatcher boxes(Qt::Key_Escape);
        const QString row = QTest::currentDataTag();
        if (row == QLatin1String("delete")) {
            QTest::mouseClick(b->Canvas(), Qt::LeftButton, {}, Centre(c));
            QTest::keyClick(b->Canvas(), Qt::Key_Delete);
        } else if (row == QLatin1String("replace")) {
            b->CurrentModem = d;
            b->Form()->Viiva1->trigger();
            QTest::mouseMove(b->Canvas(), Centre(c));
            QTest::mouseClick(b->Canvas(), Qt::LeftButton, {}, Centre(c));
        } else {
            b->Form()->Uusi1->trigger();
        }
        QCOMPARE(boxes.Texts(), QStringList{text});
        QCOMPARE(boxes.Seen()[0].defaultButton, defaultButton);
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Warning);
        QCOMPARE(b->Count(), 3);
        QCOMPARE(c->RouteParent, a);
    }

    void cleanup()
    {
        if (board_)
            board_->Modified = false;
        main_.reset();
    }

    void wrongPasswordAndAnotherTry()
    {
        Tpiirtopohja* b = OpenBoard();
        BoxWatcher boxes;
        b->Form()->Suojaus1->trigger();
        QVERIFY(QTest::qWaitForWindowActive(suoja));
        Ui::Tsuoja* f = suoja->Form();
        f->taso_5->click();
        QTest::keyClicks(f->salasana, "secret56");
        QTest::keyClick(f->salasana, Qt::Key_Return);
        QCOMPARE(boxes.Texts(), QStringList{"Wrong password !!"});
        const SeenBox& box = boxes.Seen()[0];
        QCOMPARE(box.parent.data(), suoja.data());
        QVERIFY(box.active);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(b->SecurityLevel, 0);
        QTRY_COMPARE(QApplication::activeWindow(), suoja.data());
        QVERIFY(suoja->isVisible());
        QVERIFY(f->taso_5->isChecked());
        QVERIFY(f->salasana->isEnabled());
        QCOMPARE(f->salasana->text(), QString());
        QCOMPARE(QApplication::focusWidget(), f->salasana);
        QTest::keyClicks(QApplication::focusWidget(), "secret55");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(b->SecurityLevel, 5);
        QVERIFY(!suoja->isVisible());
    }

    // Put down, a new modem's properties take the keyboard, also when the
    // window was already open behind the board's; after OK the board has it
    // again.
    void placedModemsPropertiesGetTheKeyboard()
    {
        Tpiirtopohja* b = OpenBoard();
        BoxWatcher boxes;
        for (const QPoint at : {QPoint(200, 150), QPoint(400, 150)}) {
            Modem* m = PlaceNew(at);
            QTRY_COMPARE(QApplication::activeWindow(), ominaisuus.data());
            QCOMPARE(QApplication::focusWidget(), ominaisuus->Form()->nimi);
            QTest::keyClicks(QApplication::focusWidget(), "Pump");
            QVERIFY(ominaisuus->Form()->nimi->text().endsWith("Pump"));
            QCOMPARE(ominaisuus->Modem, m);
            // The user goes back to the board; the window stays open.
            main_->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), main_.get());
            QVERIFY(ominaisuus->isVisible());
        }
        // A click on a modem makes the open window follow; the board keeps
        // the keyboard, and Enter there brings the window forward.
        Modem* first = b->ModemList()[0];
        QTest::mouseClick(b->Canvas(), Qt::LeftButton, {}, Centre(first));
        QCOMPARE(ominaisuus->Modem, first);
        QCOMPARE(QApplication::activeWindow(), main_.get());
        QCOMPARE(QApplication::focusWidget(), b->Canvas());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::activeWindow(), ominaisuus.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!ominaisuus->isVisible());
        QCOMPARE(boxes.Texts(), QStringList());
    }

    // Delete, Enter on a modem whose properties are open: the question is
    // the main window's, above the properties; afterwards the board has the
    // keyboard again and its shortcuts work.
    void deleteQuestionGivesTheBoardBack()
    {
        Tpiirtopohja* b = OpenBoard();
        BoxWatcher boxes;
        Modem* m = PlaceNew(QPoint(200, 150));
        QTRY_COMPARE(QApplication::activeWindow(), ominaisuus.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Modem* n = PlaceNew(QPoint(400, 150));
        QTRY_COMPARE(QApplication::activeWindow(), ominaisuus.data());
        main_->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), main_.get());
        QCOMPARE(b->ActiveModem, n);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(boxes.Texts(), QStringList{"Do you want to delete this modem ?"});
        const SeenBox& box = boxes.Seen()[0];
        QCOMPARE(box.parent.data(), main_.get());
        QVERIFY(box.active);
        QVERIFY(box.onTop);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(b->ModemList(), QList<Modem*>{m});
        QVERIFY(!ominaisuus->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), main_.get());
        QCOMPARE(QApplication::focusWidget(), b->Canvas());
        QTest::mouseClick(b->Canvas(), Qt::LeftButton, {}, Centre(m));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(b->CopyMode);
    }
};

QTEST_MAIN(TstRaisedBoxes)
#include "tst_raisedboxes.moc"
