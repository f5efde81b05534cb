// The status popup: its form, the lines of ShowStatus in its three modes,
// where it shows, and the hide timer.
#include "designer/board/status.h"

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

class TstStatus : public QObject
{
    Q_OBJECT

private slots:
    void formAndHideTimer()
    {
        Tinfo popup;
        QCOMPARE(popup.windowTitle(), QString("Info transferer status"));
        QVERIFY(!popup.isVisible());
        QCOMPARE(popup.infot->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(popup.font().pixelSize(), 13);
        QCOMPARE(popup.infot->font().pixelSize(), 11);
        QCOMPARE(popup.size(), QSize(321, 214));
        QCOMPARE(popup.PiilotaTmr->interval(), 2000);
        QVERIFY(!popup.PiilotaTmr->isActive());

        popup.show();
        popup.infot->appendPlainText("line");
        popup.PiilotaTmr->start();
        // Fired at once here: the timer stops and the popup hides.
        QMetaObject::invokeMethod(popup.PiilotaTmr, "timeout", Qt::DirectConnection);
        QVERIFY(!popup.isVisible());
        QVERIFY(!popup.PiilotaTmr->isActive());
        QCOMPARE(popup.infot->toPlainText(), QString("line"));
    }

    void showStatusModes()
    {
        QMainWindow main;
        main.setGeometry(100, 80, 800, 600);
        main.show();
        auto* popup = new Tinfo(&main);
        popup->infot->setPlainText("left from before");
        popup->ShowStatus("Opening port", 0);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->frameGeometry().left(),
                 main.frameGeometry().left() + main.frameGeometry().width() / 2 -
                     popup->frameGeometry().width() / 2);
        QCOMPARE(popup->frameGeometry().top(), main.frameGeometry().top() + main.height() / 2 -
                                                    popup->frameGeometry().height() / 2);
        QCOMPARE(popup->windowTitle(), QString("Info transferer status"));
        QVERIFY(!popup->PiilotaTmr->isActive());

        popup->ShowStatus("Turn modem to remotestate", 0);
        popup->ShowStatus("station 7", 2);
        QCOMPARE(popup->windowTitle(),
                 QString("Transfering values to station 7. Status info..."));
        QVERIFY(!popup->PiilotaTmr->isActive());
        popup->ShowStatus("Ready", 1);
        QCOMPARE(popup->infot->toPlainText(),
                 QString("Opening port\nTurn modem to remotestate\nstation 7\nReady"));
        QVERIFY(popup->PiilotaTmr->isActive());
        QCOMPARE(popup->PiilotaTmr->interval(), 2000);

        // A transfer that starts before the timer ran out adds below the old
        // lines; once it hid the popup, the next line starts afresh.
        popup->ShowStatus("Opening port", 0);
        QCOMPARE(popup->infot->blockCount(), 5);
        QMetaObject::invokeMethod(popup->PiilotaTmr, "timeout", Qt::DirectConnection);
        QVERIFY(!popup->isVisible());
        popup->ShowStatus("Opening port", 0);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->infot->toPlainText(), QString("Opening port"));
    }
};

QTEST_MAIN(TstStatus)
#include "tst_status.moc"
