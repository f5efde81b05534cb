/*
 * Asks an installed chooser function for the print decision, and opens the modal print dialog only
 * while that function is empty.
 */
#include "designer/printchoice.h"

#include <QPrintDialog>
#include <QPrinter>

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

void SetPrinterChooser(PrinterChooser chooser)
{
    Chooser() = std::move(chooser);
}
