#include "designer/dialogs/ominaisuus.h"

#include "designer/board/boardview.h"
#include "designer/model/modemtypes.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "ui_omi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <algorithm>
#include <memory>

QPointer<Tominaisuus> ominaisuus;

namespace
{
constexpr int kTextBytes = 79;    // names and S values, in Windows-1252 bytes
constexpr int kAddressBytes = 32; // terminal address

// The text before the bar is the short hint, the text after it the long one.
void SetHint(QWidget* w, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    w->setToolTip(bar < 0 ? hint : hint.left(bar));
    w->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void SetTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(role, colour);
    w->setPalette(p);
}

// Read only in the button-face colour, editable in the window colour.
void SetReadOnlyLook(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, readOnly ? p.color(QPalette::Button)
                                        : QGuiApplication::palette().color(QPalette::Base));
    edit->setPalette(p);
}

bool InCodePage(const QString& text)
{
    return FromCp1252(ToCp1252(text)) == text;
}

QSize Grown(QWidget* w, int minWidth, int minHeight)
{
    const QSize hint = w->sizeHint();
    return {std::max(minWidth, hint.width()), std::max(minHeight, hint.height())};
}
} // namespace

Tominaisuus::Tominaisuus(ModemNetwork* network, ModemTypes* types, BoardView* view,
                         QWidget* parent)
    : QDialog(parent), ui(new Ui::Tominaisuus), network_(network), types_(types), view_(view)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    resize(310, height());
    SetHint(ui->nimi,
            QStringLiteral("Modem name|Inset Modem name. This name is used for documentation "
                           "purpose only."));
    SetHint(ui->no_address, QStringLiteral("If checked terminal address is ignored"));
    SetHint(ui->osoite, QStringLiteral("Terminal Address|Address of terminal device connected "
                                       "to this modem."));
    SetHint(ui->systemosoite, QStringLiteral("Modem Address|Modem Address used in source "
                                             "routing. Read only field."));
    SetHint(ui->ok, QStringLiteral("OK|Accept given properties."));
    SetHint(ui->pois, QStringLiteral("Cancel|Cancel properties without saving changes."));
    SetReadOnlyLook(ui->systemosoite, true);
    GuardText(ui->nimi, kTextBytes);
    GuardText(ui->osoite, kAddressBytes);
    connect(ui->osoite, &QLineEdit::textEdited, this, [this] { addressEdited_ = true; });
    connect(ui->no_address, &QCheckBox::clicked, this, &Tominaisuus::no_addressClick);
    connect(ui->ok, &QPushButton::clicked, this, &Tominaisuus::okClick);
    connect(ui->pois, &QPushButton::clicked, this, &Tominaisuus::poisClick);
    PlaceControls();
}

Tominaisuus::~Tominaisuus() = default;

int Tominaisuus::SecurityLevel() const
{
    return network_ ? network_->SecurityLevel : 0;
}

bool Tominaisuus::SingleMode() const
{
    return network_ && network_->SingleMode;
}

bool Tominaisuus::FactoryMode() const
{
    return View() && View()->FactoryMode();
}

// ------------------------------------------------------------ showing

void Tominaisuus::ShowModem(::Modem* modem)
{
    if (!modem)
        return;
    Modem = modem;
    PrepareControls(true);
    ui->vieritys->verticalScrollBar()->setValue(0);
    ui->vieritys->horizontalScrollBar()->setValue(0);
    if (!isVisible())
        show();
    raise();
    // Typing replaces the name, "Noname" of a new modem among others.
    ui->nimi->setFocus();
    ui->nimi->selectAll();
    // The activation that follows is this show's own (showing the window, or
    // a question of the loading handing the focus back): reloading then would
    // ask the question again, and again.
    skipActivation_ = !isActiveWindow();
}

void Tominaisuus::PrepareControls(bool checkFile)
{
    if (!Modem)
        return;
    const bool typeChanged = sheet_.BuiltFor != Modem->DefinitionFileName();
    sheet_.TypeChanged = typeChanged;
    if (typeChanged || sheet_.BuiltLevel != char('0' + SecurityLevel())) {
        if (checkFile && Types())
            Types()->CheckTypeFileCrc(*Modem, FactoryMode());
        BuildControls();
        sheet_.TypeChanged = typeChanged;
    }
    LoadValues();
}

void Tominaisuus::hideEvent(QHideEvent* e)
{
    ownBox_.Returning(this, e);
    QDialog::hideEvent(e);
}

void Tominaisuus::ModemDeleted(const ::Modem* modem)
{
    if (Modem != modem)
        return;
    hide();
    Modem = nullptr;
}

void Tominaisuus::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // Given back by a box of its own (a refused character, the mismatch
    // question): the edits stay.
    if (ownBox_.Returning(this, e) || e->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (skipActivation_) {
        skipActivation_ = false;
        return;
    }
    // Every later activation shows the modem afresh: edits not accepted are lost.
    ShowModem();
}

// ----------------------------------------------------------- building

void Tominaisuus::DestroyControls()
{
    for (ControlRecord& c : controls_) {
        delete c.control;
        delete c.label;
    }
    controls_.clear();
    receiveCursor_ = -1;
}

QWidget* Tominaisuus::MakeControl(const PropertyRecord& r)
{
    QWidget* parent = ui->sisalto;
    switch (r.Parameter.Kind) {
    case 'B':
    case 'W': {
        auto* spin = new QSpinBox(parent);
        spin->setRange(0, r.Parameter.Kind == 'B' ? 255 : 65535);
        return spin;
    }
    case 'R': {
        auto* list = new QComboBox(parent);
        for (const QByteArray& item : r.Parameter.Items)
            list->addItem(FromCp1252(item));
        return list;
    }
    case 'M':
        return new QCheckBox(FromCp1252(r.Parameter.Label), parent);
    default: {
        auto* edit = new QLineEdit(parent);
        GuardText(edit, kTextBytes);
        return edit;
    }
    }
}

void Tominaisuus::BuildControls()
{
    DestroyControls();
    ui->factory_lbl->hide();
    ui->valiviiva->hide();
    SetReadOnlyLook(ui->nimi, SingleMode());
    QList<KmfParameter> parameters;
    const QString path = Types() ? Types()->DefinitionPath(*Modem) : QString();
    if (!path.isEmpty())
        parameters = ReadKmfParameters(IniFile(path));
    sheet_.Build(parameters, SecurityLevel(), SingleMode(), FactoryMode());
    sheet_.BuiltFor = Modem->DefinitionFileName();
    QByteArray type = sheet_.BuiltFor;
    type.chop(4);
    setWindowTitle(QStringLiteral("Modem %1 properties, version:%2")
                       .arg(FromCp1252(type))
                       .arg(Modem->Version));
    if (sheet_.Records.isEmpty()) {
        ShowError(QStringLiteral("ERROR: Check ini-file"));
        PlaceControls();
        return;
    }
    for (const PropertyRecord& r : sheet_.Records) {
        ControlRecord c;
        c.control = MakeControl(r);
        if (qobject_cast<QSpinBox*>(c.control) || qobject_cast<QComboBox*>(c.control)) {
            // A turn of the wheel that passes over the value column while the
            // window scrolls must not change what OK stores and Transmit sends.
            c.control->setFocusPolicy(Qt::StrongFocus);
            c.control->installEventFilter(this);
        }
        SetHint(c.control, FromCp1252(r.Parameter.Hint));
        c.control->setEnabled(r.Enabled);
        c.control->setVisible(r.Visible);
        if (r.Parameter.Kind != 'M') {
            c.label = new QLabel(FromCp1252(r.Parameter.Label) + QLatin1Char(':'), ui->sisalto);
            c.label->setVisible(r.Visible);
        }
        controls_.push_back(c);
    }
    PlaceControls();
    SizeWindow();
}

// The rows of the Part's layout at 25 pixels, each control at least as big
// as its text needs; the label column widens for long captions.
void Tominaisuus::PlaceControls()
{
    std::vector<QWidget*> rowWidgets = {ui->nimi, ui->no_address, ui->osoite, ui->systemosoite};
    for (const ControlRecord& c : controls_)
        rowWidgets.push_back(c.control);
    int tallest = 0;
    for (QWidget* w : rowWidgets)
        tallest = std::max(tallest, w->sizeHint().height());
    pitch_ = std::max(25, tallest + 3);

    int labelWidth = 0;
    for (QLabel* l : {ui->Label_nimi, ui->Label_os, ui->Label_sysadd})
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    for (const ControlRecord& c : controls_)
        if (c.label)
            labelWidth = std::max(labelWidth, c.label->sizeHint().width());
    const int editX = std::max(110, 20 + labelWidth + 6);
    const QSize nameSize = Grown(ui->nimi, 121, 0);
    int right = 0;
    auto put = [&right](QWidget* w, int x, int y, QSize size) {
        w->setGeometry(x, y, size.width(), size.height());
        right = std::max(right, x + size.width());
    };
    auto putLabel = [&](QLabel* l, int y, int height) {
        put(l, 20, y, QSize(std::max(l->sizeHint().width(), editX - 26), height));
    };

    put(ui->nimi, editX, 16, nameSize);
    putLabel(ui->Label_nimi, 16, nameSize.height());
    put(ui->no_address, 20, 16 + pitch_, Grown(ui->no_address, 0, 0));
    put(ui->osoite, editX, 16 + 2 * pitch_, nameSize);
    putLabel(ui->Label_os, 16 + 2 * pitch_, nameSize.height());
    put(ui->systemosoite, editX, 16 + 3 * pitch_, nameSize);
    putLabel(ui->Label_sysadd, 16 + 3 * pitch_, nameSize.height());

    int y = 16 + 4 * pitch_;
    bool factoryDone = false;
    for (size_t i = 0; i < controls_.size(); ++i) {
        const PropertyRecord& r = sheet_.Records[qsizetype(i)];
        QWidget* w = controls_[i].control;
        QLabel* l = controls_[i].label;
        const QSize size = r.Parameter.Kind == 'M'
                               ? Grown(w, nameSize.width() + 90, 0)
                               : Grown(w, 121, 0);
        auto place = [&](int top) {
            if (l) {
                l->setGeometry(20, top, std::max(l->sizeHint().width(), editX - 26), size.height());
                put(w, editX, top, size);
            } else {
                put(w, 20, top, size);
            }
        };
        place(y);
        if (r.Visible)
            y += pitch_;
        if (r.Parameter.Class == '9' && sheet_.BuiltLevel == '9' && !factoryDone) {
            factoryDone = true;
            // The header takes the row of the first factory parameter, which
            // moves one row down; a hidden one gets a row for the header all
            // the same, so the header never covers the row above.
            const int header = r.Visible ? y - pitch_ : y;
            if (!r.Visible)
                y += pitch_;
            ui->factory_lbl->setGeometry(20, header, ui->factory_lbl->sizeHint().width(),
                                         size.height());
            ui->valiviiva->move(8, header + pitch_ - size.height() - 6);
            ui->factory_lbl->show();
            ui->valiviiva->show();
            if (r.Visible) {
                place(y);
                y += pitch_;
            }
        }
    }
    const int bevelWidth = std::max({262, right, ui->factory_lbl->sizeHint().width() + 12});
    ui->Bevel1->setGeometry(8, 8, bevelWidth, y);
    ui->valiviiva->resize(bevelWidth, 1);
    y += pitch_;
    const QSize okSize = Grown(ui->ok, 73, 25);
    const QSize poisSize = Grown(ui->pois, 73, 25);
    ui->ok->setGeometry(8, y, okSize.width(), okSize.height());
    ui->pois->setGeometry(8 + okSize.width() + 7, y, poisSize.width(), poisSize.height());
    const int bottom = y + std::max(okSize.height(), poisSize.height());
    ui->sisalto->setMinimumSize(
        std::max(8 + bevelWidth + 32, ui->pois->geometry().right() + 16), bottom + 8);
}

// Grows to the contents; taller than the board (or the screen) it scrolls.
void Tominaisuus::SizeWindow()
{
    const QSize content = ui->sisalto->minimumSize();
    int limit = QGuiApplication::primaryScreen()->availableGeometry().height() - 40;
    int boardHeight = limit;
    if (View()) {
        boardHeight = View()->ViewHeight();
        limit = std::min(limit, boardHeight - 5);
    }
    int h = content.height();
    int w = content.width();
    if (h > std::max(limit, height()) && limit > 100) {
        h = limit;
        w += ui->vieritys->verticalScrollBar()->sizeHint().width();
    }
    const bool hidden = !isVisible();
    resize(std::max(w, 310), h);
    if (hidden && View()) {
        const QRect main = View()->WindowFrame();
        move(main.left() + 5, std::abs(boardHeight - h) / 2 + main.top() + 32);
    }
}

// ------------------------------------------------------------ values

void Tominaisuus::SetControlValue(size_t i, const QByteArray& value)
{
    QWidget* w = controls_[i].control;
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value.toInt());
    else if (auto* list = qobject_cast<QComboBox*>(w))
        list->setCurrentIndex(value.toInt());
    else if (auto* box = qobject_cast<QCheckBox*>(w))
        box->setChecked(value == "1");
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(FromCp1252(value));
}

QByteArray Tominaisuus::ControlValue(size_t i) const
{
    QWidget* w = controls_[i].control;
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return QByteArray::number(spin->value());
    if (auto* list = qobject_cast<QComboBox*>(w))
        return QByteArray::number(list->currentIndex());
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? "1" : "0";
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return ToCp1252(edit->text());
    return QByteArray();
}

void Tominaisuus::LoadValues()
{
    // What the controls show stays where a new modem has no node.
    if (Modem->IsNew)
        for (size_t i = 0; i < controls_.size(); ++i)
            sheet_.Records[qsizetype(i)].Value = ControlValue(i);
    sheet_.Load(*Modem, [] {
        return MessageBox(QStringLiteral("Error matching <modem type>.ksf file to <modem "
                                         "type>.kmf. Continue anyway ?"),
                          QStringLiteral("Error in file types"), MsgButtons::YesNo,
                          MsgIcon::Warning) == MsgAnswer::Yes;
    });
    ui->nimi->setText(FromCp1252(sheet_.Name));
    ui->no_address->setChecked(Modem->NoAddress);
    SetAddressReadOnly(Modem->NoAddress);
    ui->osoite->setText(FromCp1252(sheet_.TerminalAddress));
    ui->systemosoite->setText(FromCp1252(sheet_.ModemAddress));
    for (size_t i = 0; i < controls_.size(); ++i)
        SetControlValue(i, sheet_.Records[qsizetype(i)].Value);
    addressEdited_ = false;
}

void Tominaisuus::ReadControls()
{
    for (size_t i = 0; i < controls_.size(); ++i)
        sheet_.Records[qsizetype(i)].Value = ControlValue(i);
    sheet_.Name = ToCp1252(ui->nimi->text());
    sheet_.TerminalAddress = ToCp1252(ui->osoite->text());
    sheet_.ModemAddress = ToCp1252(ui->systemosoite->text());
}

bool Tominaisuus::GetRow(int index, PropertyRow& row)
{
    if (index == 0)
        ReadControls();
    return sheet_.GetRow(index, row);
}

void Tominaisuus::ShowReceivedValue(int index, char kind, const QByteArray& value)
{
    int target = receiveCursor_ + 1;
    if (index == 1) {
        target = 0;
    } else if (index == 1001) {
        target = int(controls_.size());
        for (size_t i = 0; i < controls_.size(); ++i)
            if (sheet_.Records[qsizetype(i)].Parameter.Class == '9') {
                target = int(i);
                break;
            }
    }
    receiveCursor_ = target;
    if (target < 0 || size_t(target) >= controls_.size())
        return;
    QWidget* w = controls_[size_t(target)].control;
    bool shown = true;
    auto* spin = qobject_cast<QSpinBox*>(w);
    auto* list = qobject_cast<QComboBox*>(w);
    auto* box = qobject_cast<QCheckBox*>(w);
    auto* edit = qobject_cast<QLineEdit*>(w);
    if ((kind == 'B' || kind == 'W') && spin) {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        spin->setValue(int(std::clamp<qint64>(ok ? n : 0, spin->minimum(), spin->maximum())));
    } else if (kind == 'M' && box) {
        box->setChecked(value == "1");
    } else if (kind == 'R' && list) {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        list->setCurrentIndex(ok && n >= 0 && n < list->count() ? n : -1);
    } else if (kind == 'S' && edit) {
        edit->setText(FromCp1252(value));
    } else {
        shown = false;
    }
    if (shown)
        SetTextColour(w, Qt::red);
}

// -------------------------------------------------------------- input

void Tominaisuus::SetAddressReadOnly(bool readOnly)
{
    SetReadOnlyLook(ui->osoite, readOnly);
}

// Texts travel as Windows-1252 bytes with a length byte: longer texts and
// characters without a code are refused where they are typed.
void Tominaisuus::GuardText(QLineEdit* edit, int maxBytes)
{
    auto last = std::make_shared<QString>(edit->text());
    connect(edit, &QLineEdit::textChanged, edit, [edit, last, maxBytes](const QString& t) {
        // Texts set by the program (loading a modem, a refusal) pass as they are.
        if (!edit->isModified() ||
            (InCodePage(t) && (t.size() <= maxBytes || t.size() <= last->size()))) {
            *last = t;
            return;
        }
        const bool foreign = !InCodePage(t);
        edit->setText(*last);
        if (foreign)
            ShowWarning(QStringLiteral("Only characters of the Windows-1252 code page can be "
                                       "used here."));
    });
}

void Tominaisuus::no_addressClick()
{
    if (Modem && network_ && Modem == network_->Master) {
        // The master always has a terminal address.
        ui->no_address->setChecked(false);
    } else {
        ui->osoite->setText(ui->no_address->isChecked() ? QStringLiteral("No address") : QString());
        addressEdited_ = true;
    }
    SetAddressReadOnly(ui->no_address->isChecked());
}

// ----------------------------------------------------------- OK, Cancel

void Tominaisuus::okClick()
{
    ui->ok->setFocus();
    if (!Modem) {
        hide();
        return;
    }
    ReadControls();
    Modem->Name = sheet_.Name;
    Modem->NoAddress = ui->no_address->isChecked();
    Modem->TerminalAddress = sheet_.TerminalAddress;
    bool ok = false;
    const uint address = sheet_.ModemAddress.trimmed().toUInt(&ok);
    Modem->ModemAddress = ok && address <= 0xFFFF ? uint16_t(address) : 0;
    sheet_.StoreParameters(*Modem, sheet_.TypeChanged);
    for (const ControlRecord& c : controls_)
        SetTextColour(c.control, QGuiApplication::palette().color(QPalette::Text));
    Modem->IsNew = false;
    hide();
    const bool addressEdited = addressEdited_;
    addressEdited_ = false;
    if (ModemNetwork* network = network_.get()) {
        network->Modified = true;
        if (addressEdited)
            network->RoutesStale = true;
        // The board shows the name and redraws, an open table rebuilds.
        emit network->Events().ModemEdited(Modem);
    }
}

void Tominaisuus::poisClick()
{
    // A new modem always receives the values the dialog showed.
    if (Modem && Modem->IsNew)
        okClick();
    else
        hide();
}

bool Tominaisuus::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && !w->hasFocus()) {
            QCoreApplication::sendEvent(ui->vieritys->viewport(), e);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Tominaisuus::reject()
{
    poisClick();
}

void Tominaisuus::closeEvent(QCloseEvent* e)
{
    DestroyControls();
    sheet_.BuiltFor.clear();
    sheet_.BuiltLevel = 0;
    e->accept();
    hide();
}
