/*
 * Shows one modem as sibling widgets on the board: the picture, a name label and, once it is
 * needed, a list of route lines. Name, position, highlight and route lines live in the model. The
 * setters write there first, and SyncToModel or SyncRouteList then brings the widgets into line,
 * so code that changes the model directly must call the matching one itself. Mouse events on the
 * picture leave as signals.
 */
#include "designer/board/kuvio.h"

#include "designer/model/modemmodel.h"
#include "platform/codepage.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

// The lines of a modem's route table, made into texts only as the view
// shows them: a table near the master of a long chain holds thousands.
class RouteTableModel : public QAbstractListModel
{
public:
    RouteTableModel(Modem* modem, QObject* parent) : QAbstractListModel(parent), modem_(modem) {}
    int rowCount(const QModelIndex& parent) const override
    {
        // A flat list: only the invisible root, an invalid index, has rows.
        return parent.isValid() ? 0 : int(modem_->RouteLines().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto& lines = modem_->RouteLines();
        // The lines are read live from the modem and may have changed before Refill tells the
        // view, so the row is checked against their present number.
        if (role != Qt::DisplayRole || index.row() < 0 || size_t(index.row()) >= lines.size())
            return {};
        return QString::fromLatin1(lines[size_t(index.row())].Text());
    }
    void Refill()
    {
        // Nothing happens between the two calls because the modem already holds the new lines; the
        // reset only makes the view read them again.
        beginResetModel();
        endResetModel();
    }

private:
    // Not owned. It is read whenever the view asks for a row, so the modem must outlive this
    // model.
    Modem* modem_;
};

namespace
{
constexpr int kRouteListTop = 69;    // below the label's top
constexpr int kRouteListHeight = 97; // a list box's usual height
constexpr int kAddressListWidth = 200;
} // namespace

void InitDesignerResources()
{
    // The static initialiser runs once however often the function is called. Q_INIT_RESOURCE does
    // not work inside a namespace, so the function must stay outside one.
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
    // Lets presses on the name reach the widget beneath it.
    nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLabel_->setText(FromCp1252(model_->Name));
    nameLabel_->adjustSize();
    setFixedSize(Modem::ImageWidth, Modem::ImageHeight);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    SetBitmap("MODEEMI");
    SyncToModel();
    nameLabel_->show();
    show();
}

TKuvio::~TKuvio()
{
    // The list and the label are children of the board, not of this widget, so they would remain
    // on the board if they were not deleted here.
    DropRouteList();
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
    // Shared by all figures, so a bitmap is loaded and masked once. An image that cannot be loaded
    // is kept as an empty pixmap and is not tried again.
    static QHash<QByteArray, QPixmap> cache;
    const QByteArray key(name);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    InitDesignerResources();
    const QImage image(QStringLiteral(":/designer/") + QString::fromLatin1(name));
    QPixmap pixmap = QPixmap::fromImage(image);
    // The colour of pixel (1, 1) becomes transparent; a smaller image has no such pixel and stays
    // unmasked.
    if (image.width() > 1 && image.height() > 1)
        pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(1, 1)));
    cache.insert(key, pixmap);
    return pixmap;
}

void TKuvio::SetBitmap(const char* name)
{
    setPixmap(FigureBitmap(name));
}

// Changes the picture only: IsMobile keeps its value, unlike in the two methods below.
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

// Covers the picture and the label; an open route list keeps its own visibility.
void TKuvio::SetShown(bool shown)
{
    setVisible(shown);
    nameLabel_->setVisible(shown);
}

void TKuvio::BringFigureToFront()
{
    raise();
    update();
    // Raised last, so that the name ends up above its own picture.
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
    nameLabel_->move(model_->GetX(), model_->GetY());
    move(model_->GetX(), model_->GetY() + Modem::ImageOffset);
    if (routeList_)
        routeList_->move(model_->GetX(), model_->GetY() + kRouteListTop);
}

// Brings the list box into line with the model's route table: removes it without a table, creates
// it when first shown and refills it afterwards. Each way out sets the highlight again from the
// model.
void TKuvio::SyncRouteList()
{
    if (!model_->HasRouteList()) {
        DropRouteList();
        SetHighlight(model_->Highlight);
        return;
    }
    // A hidden table needs no list box until it is shown: the model has its
    // lines, and boards of a thousand modems stay quick.
    if (!routeList_ && !model_->RouteListShown) {
        SetHighlight(model_->Highlight);
        return;
    }
    if (!routeList_) {
        routeList_ = new QListView(parentWidget());
        // Parented to the list, so deleting the list deletes this model too.
        routeModel_ = new RouteTableModel(model_, routeList_);
        routeList_->setModel(routeModel_);
        // Spares the view from measuring every line of a long table.
        routeList_->setUniformItemSizes(true);
        routeList_->setSelectionMode(QAbstractItemView::SingleSelection);
        routeList_->setFont(parentWidget()->font());
        routeList_->resize(kAddressListWidth, kRouteListHeight);
        routeList_->hide();
        routeList_->move(model_->GetX(), model_->GetY() + kRouteListTop);
    } else {
        routeModel_->Refill();
    }
    // A table that comes into view gets the width of a toggled one.
    if (model_->RouteListShown && routeList_->isHidden())
        ToggleWidth();
    routeList_->setVisible(model_->RouteListShown);
    SetHighlight(model_->Highlight);
}

// Needs an existing routeList_. The sample text sets the width for all lines, whatever they hold.
void TKuvio::ToggleWidth()
{
    const QFontMetrics metrics(routeList_->font());
    const int text = metrics.horizontalAdvance(QStringLiteral("00001111 <-> 5555 566"));
    // Room for the frame and a scroll bar, so that no line is clipped.
    const int extra =
        2 * routeList_->frameWidth() + routeList_->verticalScrollBar()->sizeHint().width() + 4;
    routeList_->resize(text + extra, routeList_->height());
}

void TKuvio::ToggleRouteList()
{
    model_->ToggleRouteList();
    SyncRouteList();
}

bool TKuvio::RouteListVisible() const
{
    return model_->RouteListVisible();
}

bool TKuvio::HasRouteList() const
{
    return model_->HasRouteList();
}

void TKuvio::DropRouteList()
{
    // The route model goes with its parent list. Both pointers are cleared because SyncRouteList
    // takes a null routeList_ as the sign to build a new pair.
    delete routeList_;
    routeList_ = nullptr;
    routeModel_ = nullptr;
}

void TKuvio::SetHighlight(bool flag)
{
    // The flag is stored in the model as well, so SyncRouteList can pass the model's own value
    // back in without changing it.
    model_->SetHighlight(flag);
    nameLabel_->setAutoFillBackground(flag);
    QPalette palette = nameLabel_->palette();
    palette.setColor(QPalette::Window,
                     flag ? QColor(Qt::red) : parentWidget()->palette().color(QPalette::Window));
    nameLabel_->setPalette(palette);
}

void TKuvio::mousePressEvent(QMouseEvent* e)
{
    // The position is relative to the picture, not to the board; this holds for the other mouse
    // signals too.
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
