// The status popup: its form and the hide timer.
#include "designer/status.h"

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
};

QTEST_MAIN(TstStatus)
#include "tst_status.moc"
