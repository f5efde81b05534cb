#pragma once
// The print dialog that opens before each print job of the designer: the
// user picks the printer (or a PDF file) and its settings. Tests put their
// own answer in place of the dialog.
#include <functional>

class QPrinter;
class QWidget;

// Shows the print dialog for printer; true when the user chose to print.
// The printer keeps the choice for later jobs either way.
bool ChoosePrinter(QPrinter* printer, QWidget* parent);

// Tests: chooser answers in place of the dialog; an empty function restores
// the dialog.
using PrinterChooser = std::function<bool(QPrinter*)>;
void SetPrinterChooser(PrinterChooser chooser);
