// The drawing board's print commands: the graph, the properties of the active
// modem and of all modems, and the printer setup. The printouts themselves
// are BoardPrint's; these handlers only gather what it needs.
#include "designer/board/boardprint.h"
#include "designer/board/piirtopohja.h"
#include "host/printchoice.h"
#include "designer/model/propertysheet.h"
#include "host/windowhost.h"
#include "platform/message.h"
#include "ui_kuva.h"

#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

void Tpiirtopohja::ConnectPrintCommands()
{
    connect(ui->Drawing1, &QAction::triggered, this, &Tpiirtopohja::Drawing1Click);
    connect(ui->Properties1, &QAction::triggered, this, &Tpiirtopohja::Properties1Click);
    connect(ui->Tulostinasetukset1, &QAction::triggered, this, &Tpiirtopohja::PrintSetup1Click);
    connect(ui->Tulostaominaisuudet1, &QAction::triggered, this, &Tpiirtopohja::Print2Click);
}

void Tpiirtopohja::Drawing1Click()
{
    PrintGraph();
}

void Tpiirtopohja::Properties1Click()
{
    PrintAllProperties();
}

void Tpiirtopohja::PrintSetup1Click()
{
    if (Host())
        Host()->RunPrinterSetup();
}

void Tpiirtopohja::Print2Click()
{
    PrintModemProperties(ActiveModem);
}

BoardPrint Tpiirtopohja::MakePrint() const
{
    BoardPrint print(*this, font(), Project.Name);
    print.MobileRoutes = MobileRoutesMode();
    // One sheet for the job, so that modems of one type read their
    // definition file once.
    auto sheet = std::make_shared<PropertySheet>();
    print.Rows = [this, sheet](const Modem& modem) {
        sheet->Prepare(modem, Types.Folders(), SecurityLevel, SingleMode, FactoryMode());
        QList<PrintRow> rows;
        for (const PropertyRow& row : sheet->Rows())
            rows.append({row.Label, row.Value});
        return rows;
    };
    return print;
}

QPrinter* Tpiirtopohja::AskPrinter(const char* title, bool landscape)
{
    QPrinter* printer = Host() ? Host()->Printer() : nullptr;
    if (!printer)
        return nullptr;
    // Shown in the dialog as the job will print.
    printer->setDocName(QString::fromLatin1(title));
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return ChoosePrinter(printer, this) ? printer : nullptr;
}

void Tpiirtopohja::PrintGraph()
{
    const BoardPrint print = MakePrint();
    if (print.PrintedModems().isEmpty())
        return;
    QPrinter* printer = AskPrinter("Network of modems", true);
    if (!printer)
        return;
    ui->scroller->horizontalScrollBar()->setValue(0);
    ui->scroller->verticalScrollBar()->setValue(0);
    PrintTopMargin = BoardPrint::GraphTopMargin;
    ReportPrintResult(print.PrintGraph(*printer));
}

void Tpiirtopohja::PrintAllProperties()
{
    if (!Modems)
        return;
    QPrinter* printer = AskPrinter("List of modem properties", false);
    if (printer)
        ReportPrintResult(MakePrint().PrintAllProperties(*printer));
}

void Tpiirtopohja::PrintModemProperties(const Modem* modem)
{
    if (!modem || !Contains(modem))
        return;
    QPrinter* printer = AskPrinter("Properties of modem", false);
    if (printer)
        ReportPrintResult(MakePrint().PrintModemProperties(*printer, *modem));
}
