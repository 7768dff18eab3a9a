#include "print_device.h"
#include "print_state.h"

#include "platform/html_host.h"

#include <QApplication>
#include <QPrintDialog>

#include <deque>
#include <optional>

namespace print {
namespace {

std::vector<DialogRequest>& Requests() { return State().requests; }

// The next scripted answer, taken; null when the script has none left.
std::optional<ScriptedAnswer> TakeScriptedAnswer()
{
    std::deque<ScriptedAnswer>& answers = State().scriptedAnswers;
    if (answers.empty())
        return std::nullopt;
    ScriptedAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

QPageSize PageSizeOf(Paper paper) { return QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter); }

// The printer DC for a scripted answer: a PDF covers the whole page.
HDC FromScript(HWND owner, const ScriptedAnswer& answer)
{
    const int dpi = ClampDpi(answer.dpi);
    const QPageSize pageSize = PageSizeOf(answer.paper);
    const QSize pixels = pageSize.sizePixels(dpi);
    return CreatePrinterDC(owner, pixels.width(), pixels.height(), dpi, !answer.noBitmaps, pageSize, answer.pdfFile,
                           nullptr);
}

// Qt's dialog: CUPS printers, and print to file as PDF.
std::optional<HDC> FromQtDialog(HWND owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return std::nullopt;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setResolution(kDefaultDpi);
    printer->setCopyCount(1);
    printer->setFromTo(1, 1);
    QPrintDialog dialog(printer.get());
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted) {
        return std::optional<HDC>(nullptr);
    }
    const int dpi = ClampDpi(printer->resolution());
    const QPageSize pageSize = printer->pageLayout().pageSize();
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        const QSize pixels = pageSize.sizePixels(dpi);
        std::string file = printer->outputFileName().toStdString();
        return CreatePrinterDC(owner, pixels.width(), pixels.height(), dpi, true, pageSize, file, nullptr);
    }
    printer->setResolution(dpi);
    const QRect area = printer->pageLayout().paintRectPixels(dpi);
    return CreatePrinterDC(owner, area.width(), area.height(), dpi, true, pageSize, {}, std::move(printer));
}

// The printer an HTML page prints on: the scripted answer's PDF, paper and resolution, or what
// the user chose in Qt's dialog. False when cancelled or when no dialog can be shown.
bool ChooseHtmlPrinter(HWND owner, html::PrintTarget* target, void*)
{
    Requests().push_back({owner, 0, 1, 0, 0});
    if (State().scriptSet) {
        const std::optional<ScriptedAnswer> scripted = TakeScriptedAnswer();
        if (!scripted || scripted->cancel)
            return false;
        const ScriptedAnswer& answer = *scripted;
        EnsureQtApplication();
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setResolution(ClampDpi(answer.dpi));
        printer->setPageSize(PageSizeOf(answer.paper));
        if (!answer.pdfFile.empty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(answer.pdfFile));
        }
        target->pdfFile = answer.pdfFile;
        target->printer = std::move(printer);
        return true;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setResolution(kDefaultDpi);
    printer->setCopyCount(1);
    QPrintDialog dialog(printer.get());
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printer->setResolution(ClampDpi(printer->resolution()));
    if (printer->outputFormat() == QPrinter::PdfFormat)
        target->pdfFile = printer->outputFileName().toStdString();
    else
        target->printerName = printer->printerName().toStdString();
    target->printer = std::move(printer);
    return true;
}

} // namespace

void RouteHtmlPrinting() { html::SetPrintDialogHook(&ChooseHtmlPrinter, nullptr); }

void SetScriptedAnswers(std::vector<ScriptedAnswer> answers)
{
    State().scriptSet = true;
    State().scriptedAnswers.assign(answers.begin(), answers.end());
}

void ClearScript()
{
    State().scriptSet = false;
    State().scriptedAnswers.clear();
}

std::vector<DialogRequest> DialogRequests() { return Requests(); }

void ClearDialogRequests() { Requests().clear(); }

} // namespace print

BOOL PrintDlgA(PRINTDLGA* dialog)
{
    if (!dialog || dialog->lStructSize != sizeof(PRINTDLGA)) {
        return FALSE;
    }
    print::Requests().push_back(
        {dialog->hwndOwner, dialog->Flags, dialog->nCopies, dialog->nFromPage, dialog->nToPage});
    dialog->hDC = nullptr;
    HDC dc = nullptr;
    if (print::State().scriptSet) {
        const std::optional<print::ScriptedAnswer> answer = print::TakeScriptedAnswer();
        if (!answer || answer->cancel) {
            return FALSE;
        }
        print::EnsureQtApplication();
        dc = print::FromScript(dialog->hwndOwner, *answer);
    } else {
        std::optional<HDC> chosen = print::FromQtDialog(dialog->hwndOwner);
        if (!chosen) {
            // No dialog can be shown (no Qt widgets and no script): as if cancelled.
            return FALSE;
        }
        dc = *chosen;
    }
    if (!dc) {
        return FALSE;
    }
    if (dialog->Flags & PD_RETURNDC) {
        dialog->hDC = dc;
    } else {
        DeleteDC(dc);
    }
    return TRUE;
}
