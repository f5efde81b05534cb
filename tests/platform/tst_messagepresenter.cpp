// The program's message boxes as the user meets them: which button Enter
// presses, so that a question whose safe answer is not the first one keeps
// it.
#include "host/messagepresenter.h"
#include "platform/message.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(MsgButtons)
Q_DECLARE_METATYPE(MsgAnswer)

class TstMessagePresenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallMessagePresenter(); }
    void cleanupTestCase() { SetMessageAnswerer(MessageAnswerer()); }

    void enterPressesTheDefault_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("ok") << MsgButtons::Ok << 0 << "OK" << MsgAnswer::Ok;
        QTest::newRow("yes/no first") << MsgButtons::YesNo << 0 << "&Yes" << MsgAnswer::Yes;
        QTest::newRow("yes/no, No default") << MsgButtons::YesNo << 1 << "&No" << MsgAnswer::No;
        QTest::newRow("yes/no/cancel third") << MsgButtons::YesNoCancel << 2 << "Cancel" << MsgAnswer::Cancel;
        QTest::newRow("ok/cancel second") << MsgButtons::OkCancel << 1 << "Cancel" << MsgAnswer::Cancel;
        QTest::newRow("out of range keeps the first") << MsgButtons::YesNo << 5 << "&Yes" << MsgAnswer::Yes;
    }
    void enterPressesTheDefault()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QString, caption);
        QFETCH(MsgAnswer, answer);
        QString seen;
        QTimer::singleShot(50, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (QPushButton* b = box->defaultButton())
                seen = b->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const MsgAnswer got = MessageBox(QStringLiteral("Continue anyway ?"), QStringLiteral("FLASH ERROR !!"),
                                         buttons, MsgIcon::Warning, defaultButton);
        QCOMPARE(seen, caption);
        QCOMPARE(got, answer);
    }

    // A box for an unattended run closes itself; a stopped run dismisses
    // whatever box is open, answered as closed by its frame.
    void boxesThatEndByThemselves()
    {
        QElapsedTimer t;
        t.start();
        ShowMessageFor(QStringLiteral("Port1: ERROR"), 1, MsgIcon::Warning);
        QVERIFY(t.elapsed() >= 900);
        QTimer::singleShot(50, [] { DismissMessageBoxes(); });
        QCOMPARE(MessageBox(QStringLiteral("Continue anyway ?"), QString(), MsgButtons::YesNo), MsgAnswer::No);
    }

    // A question its asker takes back closes, answered as closed by its
    // frame, and is not asked again with the same recall.
    void recalledQuestionCloses()
    {
        QuestionRecall recall;
        bool shown = false;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            shown = box && box->isVisible();
            recall.Recall();
        });
        QCOMPARE(RecallableMessageBox(recall, QStringLiteral("Interrupt ?"), QString(),
                                      MsgButtons::YesNoCancel, MsgIcon::Warning),
                 MsgAnswer::Cancel);
        QVERIFY(shown);
        QVERIFY(!QApplication::activeModalWidget());
        bool again = false;
        QTimer::singleShot(0, [&again] {
            again = QApplication::activeModalWidget() != nullptr;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(-1);
        });
        QCOMPARE(RecallableMessageBox(recall, QStringLiteral("Interrupt ?"), QString(),
                                      MsgButtons::YesNo, MsgIcon::Warning),
                 MsgAnswer::No);
        QCoreApplication::processEvents(); // the check above runs now
        QVERIFY(!again);
    }
};

QTEST_MAIN(TstMessagePresenter)
#include "tst_messagepresenter.moc"
