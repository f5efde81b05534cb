#pragma once
// The application object: shows an exception that escapes an event handler in
// the exception box and lets the message loop go on.
#include <QApplication>

class KelvatApplication : public QApplication
{
public:
    KelvatApplication(int& argc, char** argv);

    // Delivers e; a std::exception thrown on the way is shown (title, error
    // icon, its message) and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* e) override;
};

// The application's exception box for error.
void ShowException(const std::exception& error);
