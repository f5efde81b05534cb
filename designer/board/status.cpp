#include "designer/board/status.h"

#include "ui_status.h"

#include <QTimer>

Tinfo* info = nullptr;

Tinfo::Tinfo(QWidget* parent) : QDialog(parent), ui(new Ui::Tinfo)
{
    ui->setupUi(this);
    // The form's fonts are sized in pixels, which the form file cannot say.
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    setFont(font);
    font.setPixelSize(11);
    ui->infot->setFont(font);
    setFixedSize(size());
    infot = ui->infot;
    PiilotaTmr = new QTimer(this);
    PiilotaTmr->setInterval(2000);
    connect(PiilotaTmr, &QTimer::timeout, this, &Tinfo::PiilotaTmrTimer);
}

Tinfo::~Tinfo()
{
    if (info == this)
        info = nullptr;
}

void Tinfo::ShowStatus(const QString& text, int mode)
{
    if (mode == 2)
        setWindowTitle(QStringLiteral("Transfering values to ") + text +
                       QStringLiteral(". Status info..."));
    if (isHidden()) {
        infot->clear();
        show();
        // Placed once shown, when the window frame's size is known.
        if (const QWidget* owner = parentWidget()) {
            const QRect frame = owner->frameGeometry();
            move(frame.left() + frame.width() / 2 - frameGeometry().width() / 2,
                 frame.top() + owner->height() / 2 - frameGeometry().height() / 2);
        }
    }
    infot->appendPlainText(text);
    if (mode == 1)
        PiilotaTmr->start();
}

void Tinfo::PiilotaTmrTimer()
{
    PiilotaTmr->stop();
    hide();
}
