// The program's entry: the application object, the main window and the
// windows that live for the whole run, then the message loop.
#include "designer/board/status.h"
#include "shell/about.h"
#include "shell/application.h"
#include "shell/pohja.h"
#include "shell/toolicons.h"
#include "terminal/asetus.h"
#include "terminal/rxtxsaat.h"
#include "terminal/script.h"
#include "terminal/terminal.h"
#include "terminal/transmit.h"

#include <exception>

namespace
{

// Makes the long-lived windows in their order; the main window comes first
// so the others can read its factory mode.
void CreateForms(const QStringList& args)
{
    Pohjafrm = new TPohjafrm(args);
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

} // namespace

int main(int argc, char** argv)
{
    KelvatApplication app(argc, argv);
    // The program ends when the main window has agreed to close, also while
    // some tool window is still shown.
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(ProgramIcon());
    int code = 0;
    try {
        CreateForms(app.arguments());
        QObject::connect(
            Pohjafrm, &TPohjafrm::Ended, &app, [] { QCoreApplication::exit(Pohjafrm->ExitCode()); },
            Qt::QueuedConnection);
        Pohjafrm->show();
        code = app.exec();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    DestroyForms();
    return code;
}
