#include "host/printchoice.h"

#include "platform/message.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace
{
PrinterChooser& Chooser()
{
    static PrinterChooser chooser;
    return chooser;
}
} // namespace

bool ChoosePrinter(QPrinter* printer, QWidget* parent)
{
    if (Chooser())
        return Chooser()(printer);
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool SetUpPrinter(QPrinter* printer, QWidget* parent)
{
    // The print dialog is the one that offers the printers; without page
    // ranges and copies, under its own title and with OK in place of its
    // "Print", it is the setup and nothing more.
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("Printer setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // What "Options >>" opens (page range, copies, page order, colour,
    // duplex) belongs to a job, and each job's own print dialog asks for it:
    // a range chosen in setup was dropped, so setup offers none of it.
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) != QDialogButtonBox::AcceptRole &&
                box->buttonRole(button) != QDialogButtonBox::RejectRole)
                button->hide();
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    return dialog.exec() == QDialog::Accepted;
}

bool BeginPrintJob(QPrinter& printer, QPainter& painter, const QString& title, bool landscape)
{
    printer.setResolution(PrintResolution);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(title);
    if (!painter.begin(&printer))
        return false;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    return true;
}

void ReportPrintResult(PrintResult result)
{
    if (result == PrintResult::NotStarted)
        MessageBox(QStringLiteral("The print job could not be started. Check the printer or "
                                  "the file chosen in the print dialog."),
                   QStringLiteral("Print"), MsgButtons::Ok, MsgIcon::Error);
    else if (result == PrintResult::Failed)
        MessageBox(QStringLiteral("Printing failed and the print job was cancelled."),
                   QStringLiteral("Print"), MsgButtons::Ok, MsgIcon::Error);
}

void SetPrinterChooser(PrinterChooser chooser)
{
    Chooser() = std::move(chooser);
}
