#include "support/boxwatch.h"

#include "host/messagepresenter.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

BoxWatcher::BoxWatcher(Qt::Key key) : key_(key)
{
    previous_ = SetMessageAnswerer(MessageAnswerer());
    InstallMessagePresenter();
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
}

BoxWatcher::~BoxWatcher()
{
    SetMessageAnswerer(std::move(previous_));
}

QStringList BoxWatcher::Texts() const
{
    QStringList out;
    for (const SeenBox& b : seen_)
        out << b.text;
    return out;
}

void BoxWatcher::Poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == answering_ || !box->isVisible())
        return;
    // Answered only once it has become the active window, as a user would
    // see it; a box that never does is answered all the same, so that no
    // test hangs.
    if (!box->isActiveWindow() && !QTest::qWaitForWindowActive(box, 1000))
        qWarning("box \"%s\" never became active", qPrintable(box->text()));
    answering_ = box;
    SeenBox seen;
    seen.text = box->text();
    seen.icon = box->icon();
    seen.parent = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    seen.active = box->isActiveWindow();
    seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (QPushButton* b = box->defaultButton())
        seen.defaultButton = b->text();
    seen_.append(seen);
    QTest::keyClick(box, key_);
}
