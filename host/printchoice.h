#pragma once
// The print dialog that opens before each print job of the designer: the
// user picks the printer (or a PDF file) and its settings. Tests put their
// own answer in place of the dialog. And the printer setup, which only sets
// the printer up for the jobs that follow, and what the jobs share: their
// resolution and how a refused job is reported.
#include <functional>

class QPainter;
class QPrinter;
class QString;
class QWidget;

// Shows the print dialog for printer; true when the user chose to print.
// The printer keeps the choice for later jobs either way.
bool ChoosePrinter(QPrinter* printer, QWidget* parent);

// Shows the printer setup for printer: the printer (or a PDF file) and, under
// its properties, the page size and orientation. It prints nothing; OK keeps
// the choice in printer for the jobs that follow, Cancel leaves printer as it
// was. True on OK.
bool SetUpPrinter(QPrinter* printer, QWidget* parent);

// Every job of the designer runs at this many dots per inch, whatever the
// device: Linux printing renders through PDF, so any resolution prints, and
// at 300 dpi the jobs' fixed margins give the page they were made for.
constexpr int PrintResolution = 300;

// Starts a job of the designer: printer at PrintResolution in the orientation,
// under title, and painter on it with a black pen and a white brush. False
// when the printer refused to begin the job.
bool BeginPrintJob(QPrinter& printer, QPainter& painter, const QString& title, bool landscape);

enum class PrintResult {
    Printed,
    NothingToPrint, // no job was started
    NotStarted,     // the printer refused to begin the job
    Failed,         // the printer refused a new page; the job was aborted
};

// Tells the user when the printer refused a job (NotStarted, Failed); says
// nothing for the other results.
void ReportPrintResult(PrintResult result);

// Tests: chooser answers in place of the dialog; an empty function restores
// the dialog.
using PrinterChooser = std::function<bool(QPrinter*)>;
void SetPrinterChooser(PrinterChooser chooser);
