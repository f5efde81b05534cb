#include "designer/dialogs/arvotaulu.h"

#include "designer/board/boardview.h"
#include "designer/model/modemtypes.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "host/filedialog.h"
#include "host/mdiwindow.h"
#include "host/printchoice.h"
#include "host/windowhost.h"
#include "ui_arvotaulu.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

QPointer<Tarvotaulu> arvotaulu;

Tarvotaulu::Tarvotaulu(ModemNetwork* network, ModemTypes* types, BoardView* view,
                       QWidget* parent)
    : QMainWindow(parent), ui(new Ui::Tarvotaulu), network_(network), types_(types), view_(view)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    arvotaulu = this;
    connect(ui->PrintProTable1, &QAction::triggered, this, &Tarvotaulu::PrintProTable1Click);
    connect(ui->Closeprotable1, &QAction::triggered, this, &Tarvotaulu::Closeprotable1Click);
    connect(ui->Saveastextfile1, &QAction::triggered, this, &Tarvotaulu::Saveastextfile1Click);
    connect(ui->Exit1, &QAction::triggered, this, &Tarvotaulu::Exit1Click);
    connect(ui->Copy1, &QAction::triggered, this, &Tarvotaulu::Copy1Click);
    connect(ui->Selectall1, &QAction::triggered, this, &Tarvotaulu::Selectall1Click);
    connect(ui->valilehdet, &QTabBar::currentChanged, ui->taulut, &QStackedWidget::setCurrentIndex);
    // Copy works where the grid has the focus, merged menus or not.
    addAction(ui->Copy1);
    for (QMenu* m : {ui->File1, ui->Edit1})
        m->menuAction()->setStatusTip(m->statusTip());
    if (network) {
        connect(&network->Events(), &NetworkEvents::ModemEdited, this,
                &Tarvotaulu::RebuildTables);
        connect(&network->Events(), &NetworkEvents::FileRead, this, &Tarvotaulu::RebuildTables);
        connect(&network->Events(), &NetworkEvents::NetworkChanged, this,
                &Tarvotaulu::RebuildTables);
    }
    BuildTables();
    if (Host() && !parent) {
        menuBar()->hide(); // the main window shows these menus
        const QSize size = this->size().expandedTo(minimumSizeHint());
        QMdiSubWindow* sub = Host()->AddChild(this);
        sub->resize(sub->size() - sub->widget()->size() + size);
        FitInArea(sub); // on a small screen the grids scroll
    }
}

Tarvotaulu::~Tarvotaulu()
{
    if (arvotaulu == this)
        arvotaulu = nullptr;
}

QList<QMenu*> Tarvotaulu::MergedMenus() const
{
    return {ui->File1, ui->Edit1};
}

QTableWidget* Tarvotaulu::Grid(int k) const
{
    return qobject_cast<QTableWidget*>(ui->taulut->widget(k));
}

// ------------------------------------------------------------- building

void Tarvotaulu::BuildTables()
{
    tables_.clear();
    ui->valilehdet->setVisible(false);
    ModemNetwork* n = network_.get();
    if (!n || !n->Modems || !types_)
        return;
    PropertySheet sheet;
    const QStringList folders = types_->Folders();
    const bool factory = View() && View()->FactoryMode();
    tables_ = BuildPropertyTables(*n, [n, &sheet, &folders, factory](const Modem& m) {
        sheet.Prepare(m, folders, n->SecurityLevel, n->SingleMode, factory);
        return sheet.Rows();
    });
    for (const PropertyTable& t : std::as_const(tables_)) {
        ui->valilehdet->addTab(FromCp1252(t.Caption));
        ui->taulut->addWidget(MakeGrid(t));
    }
    ui->valilehdet->setVisible(!tables_.isEmpty());
    ui->valilehdet->setCurrentIndex(0);
    ui->taulut->setCurrentIndex(0);
}

QTableWidget* Tarvotaulu::MakeGrid(const PropertyTable& table)
{
    auto* grid = new QTableWidget(table.RowCount(), table.ColumnCount(), ui->taulut);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(
        std::max(grid->verticalHeader()->defaultSectionSize(), grid->fontMetrics().height() + 6));
    const QBrush grey = palette().button();
    for (int r = 0; r < table.RowCount(); ++r)
        for (int c = 0; c < table.ColumnCount(); ++c) {
            auto* item = new QTableWidgetItem(FromCp1252(table.Cell(r, c)));
            if (r == 0 || c == 0)
                item->setBackground(grey);
            grid->setItem(r, c, item);
        }
    // Widened, never narrowed: values with one blank after them in the
    // table's font, labels with an "i" after them in the board's font; and
    // never less than the cell needs, so nothing is cut.
    const QFontMetrics own(font());
    const QFontMetrics boardFont(View() ? View()->BoardFont() : font());
    for (int c = 0; c < table.ColumnCount(); ++c) {
        grid->resizeColumnToContents(c);
        int width = std::max(grid->horizontalHeader()->defaultSectionSize(), grid->columnWidth(c));
        for (int r = 0; r < table.RowCount(); ++r) {
            const QString text = FromCp1252(table.Cell(r, c));
            width = std::max(width, c == 0 ? boardFont.horizontalAdvance(text + QLatin1Char('i'))
                                           : own.horizontalAdvance(text + QLatin1Char(' ')));
        }
        grid->setColumnWidth(c, width);
    }
    connect(grid, &QTableWidget::cellDoubleClicked, this, &Tarvotaulu::GridDblClick);
    return grid;
}

void Tarvotaulu::RebuildTables()
{
    while (ui->valilehdet->count() > 0)
        ui->valilehdet->removeTab(0);
    while (QWidget* w = ui->taulut->widget(0)) {
        ui->taulut->removeWidget(w);
        delete w;
    }
    BuildTables();
}

// -------------------------------------------------------- copy and save

QByteArray Tarvotaulu::SelectionText() const
{
    const int k = ui->valilehdet->currentIndex();
    QTableWidget* grid = Grid(k);
    if (!grid || k >= tables_.size())
        return QByteArray();
    const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
    int top = grid->currentRow(), left = grid->currentColumn();
    int bottom = top, right = left;
    if (!ranges.isEmpty()) {
        top = ranges[0].topRow();
        left = ranges[0].leftColumn();
        bottom = ranges[0].bottomRow();
        right = ranges[0].rightColumn();
    } else if (top < 0 || left < 0) {
        top = left = bottom = right = 0;
    }
    return CellRangeText(tables_[k], top, left, bottom, right);
}

void Tarvotaulu::Copy1Click()
{
    if (tables_.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(FromCp1252(SelectionText()));
}

void Tarvotaulu::Selectall1Click()
{
    if (QTableWidget* grid = Grid(ui->valilehdet->currentIndex()))
        grid->selectAll();
}

bool Tarvotaulu::SaveAsText(const QString& path)
{
    QString error;
    if (SavePropertyTables(path, tables_, &error))
        return true;
    ShowError(QStringLiteral("Cannot create file \"%1\": %2").arg(path, error));
    return false;
}

void Tarvotaulu::Saveastextfile1Click()
{
    FileDialogRequest request;
    request.kind = QStringLiteral("Property table");
    request.save = true;
    request.title = QStringLiteral("Save grid to textfile.");
    request.filter = QStringLiteral("Text document (*.txt)");
    request.suffix = QStringLiteral("txt");
    request.objectName = QStringLiteral("SaveDialog1");
    const QString path = RunFileDialog(this, request);
    if (!path.isEmpty())
        SaveAsText(path);
}

// ------------------------------------------------------------ the rest

void Tarvotaulu::GridDblClick(int row, int column)
{
    Q_UNUSED(row);
    const int k = ui->valilehdet->currentIndex();
    if (column < 1 || k < 0 || k >= tables_.size() || !View())
        return;
    bool ok = false;
    const uint address = tables_[k].Cell(2, column).trimmed().toUInt(&ok);
    if (!ok)
        return;
    for (Modem* m : network_->ModemList())
        if (m->ModemAddress == address) {
            View()->OpenProperties(m);
            return;
        }
}

void Tarvotaulu::Closeprotable1Click()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void Tarvotaulu::Exit1Click()
{
    if (Host())
        Host()->CloseMainWindow();
}

void Tarvotaulu::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (arvotaulu == this)
        arvotaulu = nullptr;
    if (BoardView* view = View())
        view->Maximize();
}

// ------------------------------------------------------------- printing

void Tarvotaulu::PrintProTable1Click()
{
    if (tables_.isEmpty())
        return;
    QPrinter* printer = Host() ? Host()->Printer() : nullptr;
    if (!printer)
        return;
    printer->setDocName(QStringLiteral("Grid of modem properties"));
    printer->setPageOrientation(QPageLayout::Landscape);
    if (!ChoosePrinter(printer, this))
        return;
    ReportPrintResult(PrintTables(*printer));
}

QByteArray Tarvotaulu::Header(int tab, int page, bool firstPage) const
{
    const QByteArray type =
        "Modem type " + tables_[tab].Caption + " page " + QByteArray::number(page);
    if (!network_ || network_->SingleMode)
        return type;
    const QByteArray name = network_->Project.Name;
    return firstPage ? "Project: " + name + " " + type : name + " " + type;
}

namespace
{
// One cell: outlined and filled, its text clipped inside by 2 pixels.
void PrintCell(QPainter& p, const QString& text, double x, double y, int w, int h, double xs,
               double ys)
{
    const QRect cell(QPoint(int(x * xs), int(y * ys)),
                     QPoint(int((x + w) * xs + 1) - 1, int((y + h) * ys + 1) - 1));
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    p.drawText(cell.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               text);
}
} // namespace

PrintResult Tarvotaulu::PrintTables(QPrinter& printer) const
{
    if (tables_.isEmpty())
        return PrintResult::NothingToPrint;
    QPainter p;
    if (!BeginPrintJob(printer, p, QStringLiteral("Grid of modem properties"), true))
        return PrintResult::NotStarted;
    QFont printFont(font().family());
    printFont.setPointSizeF(font().pointSizeF());
    p.setFont(printFont);
    const QFontMetrics window(font());
    const QFontMetrics paper = p.fontMetrics();
    const double xs = double(paper.horizontalAdvance(QStringLiteral("Wg"))) /
                      window.horizontalAdvance(QStringLiteral("Wg"));
    const double ys = double(paper.height()) / window.height();
    const int headerHeight = paper.height();
    int page = 1;
    for (int k = 0; k < tables_.size(); ++k) {
        QTableWidget* grid = Grid(k);
        QList<int> widths, heights;
        for (int c = 0; c < grid->columnCount(); ++c)
            widths.append(grid->columnWidth(c));
        for (int r = 0; r < grid->rowCount(); ++r)
            heights.append(grid->rowHeight(r));
        const QList<PrintBand> bands = PrintBands(widths, heights, xs, ys, printer.width(),
                                                  printer.height(), headerHeight);
        for (int b = 0; b < bands.size(); ++b) {
            if ((k > 0 || b > 0) && !printer.newPage()) {
                p.end();
                printer.abort();
                return PrintResult::Failed;
            }
            p.drawText(QPoint(55, 27 + paper.ascent()), FromCp1252(Header(k, page, b == 0)));
            ++page;
            const PrintBand& band = bands[b];
            const auto text = [&](int r, int c) { return FromCp1252(tables_[k].Cell(r, c)); };
            PrintCell(p, text(0, 0), 55, 55, widths[0], heights[0], xs, ys);
            double y = 55 + heights[0];
            for (int r = band.FirstRow; r <= band.LastRow; ++r) {
                PrintCell(p, text(r, 0), 55, y, widths[0], heights[r], xs, ys);
                y += heights[r];
            }
            double x = 55 + widths[0];
            for (int c = band.FirstColumn; c <= band.LastColumn; ++c) {
                PrintCell(p, text(0, c), x, 55, widths[c], heights[0], xs, ys);
                double cy = 55 + heights[0];
                for (int r = band.FirstRow; r <= band.LastRow; ++r) {
                    PrintCell(p, text(r, c), x, cy, widths[c], heights[r], xs, ys);
                    cy += heights[r];
                }
                x += widths[c];
            }
        }
    }
    p.end();
    return PrintResult::Printed;
}
