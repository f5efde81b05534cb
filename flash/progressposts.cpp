/*
 * Applies progress positions posted to a bar in the thread that owns it: AcceptProgressPosts
 * installs a ProgressPostFilter as the bar's child, which consumes PBM_SETPOS and lets other
 * events pass. A null bar is ignored.
 */
#include "flash/progressposts.h"

#include "flash/massflash.h"
#include "platform/postedmessage.h"

#include <QProgressBar>

namespace
{
class ProgressPostFilter : public QObject
{
public:
    explicit ProgressPostFilter(QProgressBar* bar) : QObject(bar), bar_(bar) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const PostedMessage* m = AsPostedMessage(e);
        if (watched != bar_ || !m || m->message != PBM_SETPOS)
            return false;
        bar_->setValue(static_cast<int>(m->wParam));
        return true;
    }

private:
    QProgressBar* bar_;
};
} // namespace

void AcceptProgressPosts(QProgressBar* bar)
{
    if (bar)
        bar->installEventFilter(new ProgressPostFilter(bar));
}
