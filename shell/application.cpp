#include "shell/application.h"

#include "host/messagepresenter.h"
#include "platform/message.h"

#include <exception>

KelvatApplication::KelvatApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The name only: a display name would be added to every window's title.
    setApplicationName(QStringLiteral("Kelvat 3"));
    InstallMessagePresenter();
}

bool KelvatApplication::notify(QObject* receiver, QEvent* e)
{
    try {
        return QApplication::notify(receiver, e);
    } catch (const std::exception& error) {
        ShowException(error);
    }
    return false;
}

void ShowException(const std::exception& error)
{
    // what() returns plain bytes, which are decoded here with the local 8-bit encoding.
    MessageBox(QString::fromLocal8Bit(error.what()), QString(), MsgButtons::Ok, MsgIcon::Error);
}
