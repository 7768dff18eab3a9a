// The state behind one printer DC: its page, its default font, where its output goes, and the job
// open on it.
#pragma once

#include "platform/html_printer.h"
#include "platform/print.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <memory>
#include <string>

namespace print {

struct Device {
    HDC dc = nullptr;
    HWND owner = nullptr;
    HBITMAP page = nullptr;
    HFONT font = nullptr;
    int width = 0;
    int height = 0;
    int dpi = kDefaultDpi;
    QPageSize pageSize;
    std::string pdfFile;               // empty: a printer
    std::shared_ptr<html::Printer> printer; // the printer the dialog chose
    ABORTPROC abort = nullptr;

    // The open job.
    bool jobOpen = false;
    int pagesEnded = 0;
    std::string tempFile; // the PDF being written, renamed at EndDoc
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
};

// Makes the printer DC for a chosen output; null when the page is refused or cannot be made.
HDC CreatePrinterDC(HWND owner, int width, int height, int dpi, bool bitmaps, const QPageSize& pageSize,
                    std::string pdfFile, std::shared_ptr<html::Printer> printer);
Device* FindDevice(HDC dc);
// Ends a job without output: the painter stops, a printer's job is cancelled, the PDF removed.
void AbandonJob(Device* device);
// A Qt application for the print support: the running one, else an offscreen one of our own.
void EnsureQtApplication();
int ClampDpi(int dpi);

} // namespace print
