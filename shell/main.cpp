// The program's entry: the application object, the main window and the
// windows that live for the whole run, then the message loop.
#include "designer/status.h"
#include "shell/about.h"
#include "shell/application.h"
#include "shell/pohja.h"

#include <exception>

namespace {

// Makes the long-lived windows in their order; the main window comes first
// so the others can read its factory mode.
void CreateForms(const QStringList& args)
{
    Pohjafrm = new TPohjafrm(args);
    info = new Tinfo(Pohjafrm);
    aboutfrm = new Taboutfrm(Pohjafrm);
}

}  // namespace

int main(int argc, char** argv)
{
    KelvatApplication app(argc, argv);
    // The program ends when the main window has agreed to close, also while
    // some tool window is still shown.
    app.setQuitOnLastWindowClosed(false);
    int code = 0;
    try {
        CreateForms(app.arguments());
        QObject::connect(Pohjafrm, &TPohjafrm::Ended, &app,
                         [] { QCoreApplication::exit(Pohjafrm->ExitCode()); },
                         Qt::QueuedConnection);
        Pohjafrm->show();
        code = app.exec();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    delete Pohjafrm;
    return code;
}
