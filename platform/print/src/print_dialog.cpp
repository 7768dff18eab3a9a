// The print dialog: answered by the run mode or shown by Qt, for PrintDlg and for HTML pages.
#include "print_device.h"
#include "print_state.h"

#include "platform/html_host.h"
#include "platform/html_printer.h"
#include "platform/run_mode.h"

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinterInfo>

#include <optional>

namespace print {
namespace {

constexpr const char* kCaption = "Print";
constexpr const char* kPrintButton = "Print";
constexpr const char* kCancelButton = "Cancel";

// What the user chose in the dialog: a printer set up for the page (output, paper, resolution
// within the printer DC's limits) and whether it takes bitmaps.
struct Choice {
    std::shared_ptr<html::Printer> printer;
    bool bitmaps = true;
};

// How the dialog is asked: PrintDlg prints one page, an HTML page as many as it has.
enum class Pages { FirstOnly, All };

std::vector<DialogRequest>& Requests() { return State().requests; }

QPageSize PageSizeOf(Paper paper) { return QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter); }

// What an answered dialog offers: the test's printer, else the system's default printer, else
// print to the file "print.pdf" in the current folder as the desktop's dialog offers.
Choice Offered()
{
    Choice choice{std::make_shared<html::Printer>()};
    QPrinter& printer = choice.printer->qt;
    printer.setCopyCount(1);
    if (const std::optional<OfferedPrinter>& offered = State().offered) {
        printer.setResolution(ClampDpi(offered->dpi));
        printer.setPageSize(PageSizeOf(offered->paper));
        if (!offered->pdfFile.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(offered->pdfFile));
        }
        choice.bitmaps = !offered->noBitmaps;
        return choice;
    }
    printer.setResolution(kDefaultDpi);
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (system.isNull()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir::current().absoluteFilePath("print.pdf"));
    } else {
        printer.setPrinterName(system.printerName());
    }
    return choice;
}

// Where a chosen printer sends the page, as the dialog shows it.
std::string DestinationOf(const QPrinter& printer)
{
    const QString name =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
    return name.toStdString();
}

// The run mode's answer in place of the dialog, logged before it takes effect.
std::optional<Choice> Answered()
{
    EnsureQtApplication();
    Choice choice = Offered();
    const size_t chosen = user::runmode::ChooseButton({kPrintButton, kCancelButton}, 0);
    user::runmode::LogDialog(user::runmode::DialogKind::Dialog, kCaption, DestinationOf(choice.printer->qt),
                             chosen == 0 ? kPrintButton : kCancelButton);
    if (chosen != 0)
        return std::nullopt;
    return choice;
}

// Qt's dialog: CUPS printers, and print to file as PDF.
std::optional<Choice> Shown(Pages pages)
{
    Choice choice{std::make_shared<html::Printer>()};
    QPrinter& printer = choice.printer->qt;
    printer.setResolution(kDefaultDpi);
    printer.setCopyCount(1);
    if (pages == Pages::FirstOnly)
        printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    printer.setResolution(ClampDpi(printer.resolution()));
    return choice;
}

// Records the request and asks the dialog: nothing when cancelled or when no dialog can be shown
// (no run-mode answers and no Qt widget application).
std::optional<Choice> Ask(const DialogRequest& request, Pages pages)
{
    Requests().push_back(request);
    if (user::runmode::AnswersDialogs())
        return Answered();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    return Shown(pages);
}

// The printer DC for a choice: a PDF covers the whole page, a printer its printable area.
HDC PrinterDcFor(HWND owner, Choice choice)
{
    QPrinter& printer = choice.printer->qt;
    const int dpi = ClampDpi(printer.resolution());
    const QPageSize pageSize = printer.pageLayout().pageSize();
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QSize pixels = pageSize.sizePixels(dpi);
        return CreatePrinterDC(owner, pixels.width(), pixels.height(), dpi, choice.bitmaps, pageSize,
                               printer.outputFileName().toStdString(), nullptr);
    }
    printer.setResolution(dpi);
    const QRect area = printer.pageLayout().paintRectPixels(dpi);
    return CreatePrinterDC(owner, area.width(), area.height(), dpi, choice.bitmaps, pageSize, {},
                           std::move(choice.printer));
}

// The printer an HTML page prints on. False when cancelled or when no dialog can be shown.
bool ChooseHtmlPrinter(HWND owner, html::PrintTarget* target, void*)
{
    std::optional<Choice> choice = Ask({owner, 0, 1, 0, 0}, Pages::All);
    if (!choice)
        return false;
    const QPrinter& printer = choice->printer->qt;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        target->pdfFile = printer.outputFileName().toStdString();
    else
        target->printerName = printer.printerName().toStdString();
    target->printer = std::move(choice->printer);
    return true;
}

} // namespace

void RouteHtmlPrinting() { html::SetPrintDialogHook(&ChooseHtmlPrinter, nullptr); }

void SetOfferedPrinter(OfferedPrinter printer) { State().offered = std::move(printer); }

std::vector<DialogRequest> DialogRequests() { return Requests(); }

void ClearDialogRequests() { Requests().clear(); }

} // namespace print

BOOL PrintDlgA(PRINTDLGA* dialog)
{
    if (!dialog || dialog->lStructSize != sizeof(PRINTDLGA))
        return FALSE;
    dialog->hDC = nullptr;
    std::optional<print::Choice> choice =
        print::Ask({dialog->hwndOwner, dialog->Flags, dialog->nCopies, dialog->nFromPage, dialog->nToPage},
                   print::Pages::FirstOnly);
    if (!choice)
        return FALSE;
    HDC dc = print::PrinterDcFor(dialog->hwndOwner, std::move(*choice));
    if (!dc)
        return FALSE;
    if (dialog->Flags & PD_RETURNDC)
        dialog->hDC = dc;
    else
        DeleteDC(dc);
    return TRUE;
}
