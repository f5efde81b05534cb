// The program's entry: the application object, the main window and the
// windows that live for the whole run, then the message loop.
#include "designer/board/status.h"
#include "host/messagepresenter.h"
#include "platform/display.h"
#include "platform/message.h"
#include "shell/about.h"
#include "shell/application.h"
#include "shell/pohja.h"
#include "shell/remotestart.h"
#include "shell/toolicons.h"
#include "terminal/asetus.h"
#include "terminal/rxtxsaat.h"
#include "terminal/script.h"
#include "terminal/terminal.h"
#include "terminal/transmit.h"

#include <exception>

namespace
{

// Makes the long-lived windows after the main window, which comes first so
// that they can read its factory mode.
void CreateOtherForms()
{
    puskuriensaato = new Tpuskuriensaato(Pohjafrm);
    ScriptSetup = new TScriptSetup;
    info = new Tinfo(Pohjafrm);
    aboutfrm = new Taboutfrm(Pohjafrm);
    Lahetys = new TLahetys;
    portinasetus = new Tportinasetus(Pohjafrm);
}

// The main window goes first: its terminals still reach the other windows
// while they are destroyed.
void DestroyForms()
{
    delete Pohjafrm;
    delete Lahetys;
    delete ScriptSetup;
}

// The command line as the application object will hand it out.
QStringList Arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

} // namespace

int main(int argc, char** argv)
{
    // An unattended run needs no window, so it goes on where there is no
    // display (cron, a plain ssh session); anything else tells why it cannot.
    if (!DisplayNamed()) {
        if (ReadStartWord(Arguments(argc, argv)) != StartWord::Remote) {
            WriteStandardError(QStringLiteral(
                "Kelvat 3 needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set."));
            return 1;
        }
        UseOffscreenPlatform();
    }
    KelvatApplication app(argc, argv);
    // The program ends when the main window has agreed to close, also while
    // some tool window is still shown.
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(ProgramIcon());
    int code = 0;
    bool ended = false;
    try {
        Pohjafrm = new TPohjafrm(app.arguments());
        // An unattended run can end inside a box raised while the other
        // windows are made (its posted start runs in that box's loop): the
        // program then ends without waiting for that box or the loop.
        QObject::connect(
            Pohjafrm, &TPohjafrm::Ended, &app,
            [&ended] {
                if (ended)
                    return;
                ended = true;
                if (Pohjafrm->Unattended()) {
                    AnswerBoxesAtOnce(QStringLiteral("the run has ended"));
                    DismissMessageBoxes();
                }
                QCoreApplication::exit(Pohjafrm->ExitCode());
            },
            Qt::QueuedConnection);
        CreateOtherForms();
        if (ended) {
            code = Pohjafrm->ExitCode();
        } else {
            Pohjafrm->show();
            code = app.exec();
        }
    } catch (const std::exception& error) {
        ShowException(error);
    }
    DestroyForms();
    return code;
}
