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

void BoxWatcher::LeaveOpen(const QString& text, int ms)
{
    leaveOpen_ = text;
    leaveMs_ = ms;
}

void BoxWatcher::Poll()
{
    QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == answering_ || !box->isVisible())
        return;
    Qt::Key key = key_;
    if (!leaveOpen_.isEmpty() && box->text() == leaveOpen_) {
        if (left_ != box) {
            left_ = box;
            leftFor_.start();
        }
        if (leftFor_.elapsed() < leaveMs_)
            return;
        key = Qt::Key_Escape;
    }
    // Taken before the wait below, whose events run this again.
    answering_ = box;
    // Answered only once it has become the active window, as a user would
    // see it; a box that never does is answered all the same, so that no
    // test hangs.
    if (!QTest::qWaitFor([&box] { return !box || box->isActiveWindow(); }, 1000))
        qWarning("box \"%s\" never became active", qPrintable(box->text()));
    if (!box)
        return;
    SeenBox seen;
    seen.text = box->text();
    seen.icon = box->icon();
    seen.parent = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    seen.active = box->isActiveWindow();
    seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (QPushButton* b = box->defaultButton())
        seen.defaultButton = b->text();
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (const auto* other = qobject_cast<const QMessageBox*>(w))
            if (other != box && other->isVisible())
                seen.beneath << other->text();
    seen_.append(seen);
    QTest::keyClick(box, key);
}

QStringList ShownBoxTexts()
{
    QStringList texts;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (const auto* box = qobject_cast<const QMessageBox*>(w))
            if (box->isVisible())
                texts << box->text();
    return texts;
}
