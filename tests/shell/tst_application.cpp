// The application object: an exception thrown in an event handler is shown in
// the exception box and the message loop goes on.
#include "shell/application.h"
#include "support/answerer.h"
#include "support/pty.h"

#include <QtTest>
#include <stdexcept>

namespace
{

class Thrower : public QObject
{
public:
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++handled;
        if (handled == 1)
            throw std::runtime_error("Disk full while writing");
        return true;
    }
};

} // namespace

class TstApplication : public QObject
{
    Q_OBJECT

private slots:
    void exceptionShownAndLoopGoesOn()
    {
        RecordingAnswerer answers;
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QVERIFY(SpinUntil([&] { return thrower.handled == 2; }, 10000));
        QCOMPARE(answers.Texts(), QStringList{"Disk full while writing"});
        QCOMPARE(answers.Requests().at(0).icon, MsgIcon::Error);
        QCOMPARE(QCoreApplication::applicationName(), QString("Kelvat 3"));
    }

    // A display name set on the application is added by the window system
    // to every title ("Security level. — Kelvat 3"): none is set, so the
    // display name is only the application name and follows it.
    void titlesAreTheCaptionsAlone()
    {
        QCoreApplication::setApplicationName(QStringLiteral("probe"));
        const QString shown = QGuiApplication::applicationDisplayName();
        QCoreApplication::setApplicationName(QStringLiteral("Kelvat 3"));
        QCOMPARE(shown, QStringLiteral("probe"));
    }
};

int main(int argc, char** argv)
{
    KelvatApplication app(argc, argv);
    TstApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
