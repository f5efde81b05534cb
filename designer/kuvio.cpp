/*
 * Shows a modem on the board as two sibling widgets, a picture and a name label above it. Name and
 * position live in the model: the setters write there first and then bring the widgets into line.
 * Mouse events are passed on as signals that carry the figure and a position relative to the
 * picture.
 */
#include "designer/kuvio.h"

#include "designer/modemmodel.h"
#include "platform/codepage.h"

#include <QHash>
#include <QImage>
#include <QMouseEvent>

void InitDesignerResources()
{
    // The initialiser of the static runs once, however often this is called.
    static const bool done = [] {
        Q_INIT_RESOURCE(designer);
        return true;
    }();
    Q_UNUSED(done)
}

TKuvio::TKuvio(Modem* model, QWidget* board)
    : QLabel(board), model_(model), nameLabel_(new QLabel(board))
{
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    font.setPointSize(10);
    nameLabel_->setFont(font);
    nameLabel_->setFixedHeight(16);
    // Clicks on the name go through to whatever lies beneath the label.
    nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLabel_->setText(FromCp1252(model_->Name));
    nameLabel_->adjustSize();
    setFixedSize(Modem::ImageWidth, Modem::ImageHeight);
    // With tracking on, MouseMove is also emitted while no button is held.
    setMouseTracking(true);
    // Right clicks then arrive as ordinary press and release events.
    setContextMenuPolicy(Qt::PreventContextMenu);
    SetBitmap("MODEEMI");
    SyncToModel();
    nameLabel_->show();
    show();
}

TKuvio::~TKuvio()
{
    // The label is a child of the board, not of the figure, and would otherwise stay on the board
    // without its picture.
    delete nameLabel_;
}

QByteArray TKuvio::GetName() const
{
    return model_->Name;
}

void TKuvio::SetName(const QByteArray& name)
{
    model_->Name = name;
    nameLabel_->setText(FromCp1252(name));
    nameLabel_->adjustSize();
}

QPixmap TKuvio::FigureBitmap(const char* name)
{
    static QHash<QByteArray, QPixmap> cache;
    const QByteArray key(name);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    InitDesignerResources();
    const QImage image(QStringLiteral(":/designer/") + QString::fromLatin1(name));
    QPixmap pixmap = QPixmap::fromImage(image);
    // The colour of pixel (1, 1) becomes transparent. The size test keeps that pixel inside the
    // image and skips the mask for a picture that did not load.
    if (image.width() > 1 && image.height() > 1)
        pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(1, 1)));
    cache.insert(key, pixmap);
    return pixmap;
}

void TKuvio::SetBitmap(const char* name)
{
    setPixmap(FigureBitmap(name));
}

// Changes the picture only; IsMobile keeps its value, unlike in the two methods below.
void TKuvio::ShowAsMaster()
{
    SetBitmap("PMASTER");
}

void TKuvio::ShowAsMobile()
{
    SetBitmap("MOBILE");
    model_->IsMobile = true;
}

void TKuvio::ShowAsModem()
{
    SetBitmap("MODEEMI");
    model_->IsMobile = false;
}

void TKuvio::SetShown(bool shown)
{
    setVisible(shown);
    nameLabel_->setVisible(shown);
}

void TKuvio::BringFigureToFront()
{
    // The label is raised last so that it ends up above its own picture.
    raise();
    update();
    nameLabel_->raise();
}

int TKuvio::GetX() const
{
    return model_->GetX();
}

int TKuvio::GetY() const
{
    return model_->GetY();
}

void TKuvio::SetX(int x)
{
    model_->SetX(x);
    SyncToModel();
}

void TKuvio::SetY(int y)
{
    model_->SetY(y);
    SyncToModel();
}

void TKuvio::MoveTo(int x, int y)
{
    model_->MoveTo(x, y);
    SyncToModel();
}

void TKuvio::SyncToModel()
{
    // The model's position is the top left corner of the label; the picture hangs ImageOffset
    // below it.
    nameLabel_->move(model_->GetX(), model_->GetY());
    move(model_->GetX(), model_->GetY() + Modem::ImageOffset);
}

void TKuvio::mousePressEvent(QMouseEvent* e)
{
    emit MouseDown(this, e->button(), e->position().toPoint());
}

void TKuvio::mouseMoveEvent(QMouseEvent* e)
{
    emit MouseMove(this, e->position().toPoint());
}

void TKuvio::mouseReleaseEvent(QMouseEvent* e)
{
    emit MouseUp(this, e->button(), e->position().toPoint());
}

void TKuvio::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is a press like any other.
    emit MouseDown(this, e->button(), e->position().toPoint());
}
