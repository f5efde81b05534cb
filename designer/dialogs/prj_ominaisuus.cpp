#include "designer/dialogs/prj_ominaisuus.h"

#include "designer/board/boardview.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "ui_prj_omi.h"

#include <QButtonGroup>
#include <QFile>
#include <QSignalBlocker>

QPointer<Tprj_ominaisuus> prj_ominaisuus;

Tprj_ominaisuus::Tprj_ominaisuus(ModemNetwork* network, BoardView* view, QWidget* parent)
    : QDialog(parent), ui(new Ui::Tprj_ominaisuus), network_(network), view_(view)
{
    ui->setupUi(this);
    // A dialog border without minimise and maximise, always on top. A frame
    // that asks for none of its buttons gets every one from an X11 window
    // manager, so it asks for the close button, which cancels like Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    hexaddress_ = new QButtonGroup(this);
    hexaddress_->addButton(ui->hexaddress_0, 0);
    hexaddress_->addButton(ui->hexaddress_1, 1);
    routingType_ = new QButtonGroup(this);
    routingType_->addButton(ui->RoutingType_0, 0);
    routingType_->addButton(ui->RoutingType_1, 1);
    // Only the user's own edits: none of these fire for values set by code.
    connect(ui->addresstype, &QComboBox::activated, this, &Tprj_ominaisuus::addresstypeChange);
    connect(routingType_, &QButtonGroup::idClicked, this, &Tprj_ominaisuus::RoutingTypeClick);
    connect(hexaddress_, &QButtonGroup::idClicked, this, &Tprj_ominaisuus::hexaddressClick);
    connect(ui->m, &QSpinBox::valueChanged, this, [this](int v) { Record().Offset = v; });
    connect(ui->n, &QSpinBox::valueChanged, this, [this](int v) { Record().Length = v; });
    connect(ui->nimi, &QLineEdit::textEdited, this,
            [this] { TextEdited(ui->nimi, Record().Name, ProjectRecord::NameLimit); });
    connect(ui->netid, &QLineEdit::textEdited, this,
            [this] { TextEdited(ui->netid, Record().NetworkId, ProjectRecord::NetworkIdLimit); });
    connect(ui->OKBtn, &QPushButton::clicked, this, &Tprj_ominaisuus::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &Tprj_ominaisuus::CancelBtnClick);
    // A file read while the dialog is open shows the file's project.
    if (network)
        connect(&network->Events(), &NetworkEvents::FileRead, this, [this] {
            if (isVisible())
                ShowRecord();
        });

    // FormCreate: the first protocol, no new project, the board's caption.
    Record().SetProtocolIndex(ProjectRecord::UserDefined);
    NewProject = false;
    ShowRecord();
    // Texts may need more room than the form's 301 by 304 pixels.
    setFixedSize(sizeHint().expandedTo(size()));
    UpdateBoardCaption();
}

Tprj_ominaisuus::~Tprj_ominaisuus() = default;

ProjectRecord& Tprj_ominaisuus::Record() const
{
    return network_ ? network_->Project : const_cast<ProjectRecord&>(own_);
}

bool Tprj_ominaisuus::IsVirtualRouting() const
{
    return ::IsVirtualRouting(Record());
}

AddressValue Tprj_ominaisuus::AddressToInt(const QByteArray& text) const
{
    return ::AddressToInt(text, Record());
}

void Tprj_ominaisuus::UpdateBoardCaption()
{
    if (View() && !network_->SingleMode)
        View()->SetCaption(QStringLiteral("Project: ") + FromCp1252(Record().Name));
}

void Tprj_ominaisuus::SaveToStream(QIODevice& out) const
{
    Record().SaveToStream(out);
}

bool Tprj_ominaisuus::LoadFromStream(QIODevice& in, const QByteArray& fileName)
{
    if (!Record().LoadFromStream(in))
        return false;
    ShowRecord();
    if (BoardView* view = View()) {
        view->SetCaption(QStringLiteral("Project: ") + FromCp1252(Record().Name) +
                         QStringLiteral(" | file: ") + QFile::decodeName(fileName));
        view->SetMobileRoutesAllowed(!IsVirtualRouting(), false);
    }
    return true;
}

void Tprj_ominaisuus::ShowRecord()
{
    const ProjectRecord& r = Record();
    const QSignalBlocker b1(ui->m), b2(ui->n), b3(ui->addresstype);
    ui->nimi->setText(FromCp1252(r.Name));
    ui->netid->setText(FromCp1252(r.NetworkId));
    ui->addresstype->setCurrentIndex(r.ProtocolIndex());
    // A length above the protocol's maximum, read from a file, stays visible.
    ui->n->setMaximum(qMax(ui->n->maximum(), r.Length));
    ui->m->setValue(r.Offset);
    ui->n->setValue(r.Length);
    (r.HexAddresses() ? ui->hexaddress_1 : ui->hexaddress_0)->setChecked(true);
    (r.IsVirtualRouting() ? ui->RoutingType_1 : ui->RoutingType_0)->setChecked(true);
}

void Tprj_ominaisuus::ApplyProtocolRules()
{
    const ProtocolRule rule = ProjectRecord::RuleFor(Record().ProtocolIndex());
    const QSignalBlocker block(ui->n);
    ui->m->setEnabled(rule.OffsetEnabled);
    ui->n->setEnabled(rule.LengthEnabled);
    if (rule.LengthMaximum > 0)
        ui->n->setMaximum(qMax(rule.LengthMaximum, Record().Length));
}

void Tprj_ominaisuus::addresstypeChange(int index)
{
    Record().ChangeProtocol(index);
    ApplyProtocolRules();
    ShowRecord();
}

void Tprj_ominaisuus::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ShowRecord();
    ApplyProtocolRules();
    ui->nimi->setFocus();
}

void Tprj_ominaisuus::OKBtnClick()
{
    UpdateBoardCaption();
    if (network_)
        network_->Modified = true;
    if (BoardView* view = View()) {
        if (NewProject)
            view->SetProjectName(Record().Name);
        view->SetMobileRoutesAllowed(!IsVirtualRouting(), true);
    }
    NewProject = false;
    hide();
}

void Tprj_ominaisuus::CancelBtnClick()
{
    NewProject = false;
    hide();
}

void Tprj_ominaisuus::reject()
{
    CancelBtnClick();
}

void Tprj_ominaisuus::RoutingTypeClick(int index)
{
    Record().RoutingType = index;
    if (network_)
        network_->RoutesStale = true;
}

void Tprj_ominaisuus::hexaddressClick(int index)
{
    // The routes hold the terminal addresses as numbers read in the old format.
    if (Record().AddressFormat != index && network_)
        network_->RoutesStale = true;
    Record().AddressFormat = index;
}

void Tprj_ominaisuus::TextEdited(QLineEdit* edit, QByteArray& field, int limit)
{
    const QString problem = Cp1252TextProblem(edit->text(), limit);
    if (problem.isEmpty()) {
        field = ToCp1252(edit->text());
        return;
    }
    edit->setText(FromCp1252(field));
    ShowWarning(problem);
}
