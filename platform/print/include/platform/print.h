// Printing: the print dialog and printer device contexts.
//
// A printer DC is a device DC of platform/gdi over a 24-bit page bitmap of the printable area at the
// chosen resolution; programs draw the page with our GDI, and EndPage hands it to Qt's print support
// in bands, to a PDF file (Qt's PDF writer, one page pixel per image pixel) or to a printer
// (QPrinter, never a command line). The dialog goes through the run mode like every modal dialog:
// while the run mode answers dialogs it is logged and answered, otherwise it is Qt's when a Qt
// widget application runs. Under the headless display backend printing starts an offscreen Qt
// application of its own when none runs.
#pragma once

#include "platform/memory.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The print dialog.
struct PRINTDLGA {
    DWORD lStructSize = sizeof(PRINTDLGA);
    HWND hwndOwner = nullptr;
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 0;
};
using PRINTDLG = PRINTDLGA;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;

// True with a printer DC in hDC (when PD_RETURNDC is set) once the user chose a printer; false when
// cancelled, when no dialog can be shown (no run-mode answers and no Qt widget application) or
// when no printer DC could be made.
//
// While the run mode answers dialogs (user::runmode::AnswersDialogs) the dialog is not shown: it is
// logged as a "dialog" captioned "Print" whose text says where the page would go (the PDF file or
// the printer's name), and answered "Print" or "Cancel" by the next answer ("Print", the default
// button, when the answer names neither or none is left). Print then prints on what the dialog
// offers: the system's default printer, or where there is none the PDF file "print.pdf" in the
// current folder (a test may offer another, print::SetOfferedPrinter).
BOOL PrintDlgA(PRINTDLGA* dialog);
inline BOOL PrintDlg(PRINTDLGA* dialog) { return PrintDlgA(dialog); }

// ---------------------------------------------------------------------------------------------
// Print jobs on a printer DC.
using ABORTPROC = BOOL (*)(HDC dc, int error);
struct DOCINFOA {
    int cbSize = sizeof(DOCINFOA);
    LPCSTR lpszDocName = nullptr;
    LPCSTR lpszOutput = nullptr;
    LPCSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};
using DOCINFO = DOCINFOA;
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;

int SetAbortProc(HDC dc, ABORTPROC proc);
int StartDocA(HDC dc, const DOCINFOA* info); // the job number (> 0), or SP_ERROR
inline int StartDoc(HDC dc, const DOCINFOA* info) { return StartDocA(dc, info); }
int StartPage(HDC dc); // > 0; the page is cleared white
int EndPage(HDC dc);   // > 0, SP_APPABORT when the abort procedure said stop
int EndDoc(HDC dc);    // > 0; a job that fails here shows "Device Error"
int AbortDoc(HDC dc);
// DeleteDC (platform/gdi) on a printer DC aborts a job still open and frees the page.

namespace print {

// Resolutions the printer DC takes; a dialog's or script's value is limited to them.
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 600;
constexpr int kDefaultDpi = 300;
// A page larger than this on a side is refused: no printer DC is made.
constexpr int kMaxPageSide = 20000;
// EndPage hands the page over in bands of this many rows, calling the abort procedure between them.
constexpr int kBandRows = 256;

enum class Paper { Letter, A4 };

// What the dialog offers a test in place of the system's printers: Print then prints on it.
struct OfferedPrinter {
    std::string pdfFile; // native path of the PDF to write; empty: the system's default printer
    Paper paper = Paper::Letter;
    int dpi = kDefaultDpi;  // limited to kMinDpi..kMaxDpi like a dialog's choice
    bool noBitmaps = false; // a printer that cannot take bitmaps (no RC_BITBLT)
};
// Tests: what the dialog offers until Reset. The answer (Print or Cancel) still comes from the run
// mode.
void SetOfferedPrinter(OfferedPrinter printer);

// What each dialog request asked for, in order.
struct DialogRequest {
    HWND owner = nullptr;
    DWORD flags = 0;
    WORD copies = 0;
    WORD fromPage = 0;
    WORD toPage = 0;
};
std::vector<DialogRequest> DialogRequests();
void ClearDialogRequests();

// Printer DCs alive and jobs open, for leak checks in tests.
int LiveDeviceCount();
int OpenJobCount();

// HTML views print through this dialog too: their print command asks it (answered by the run mode
// or Qt's) and prints the page on the printer chosen there. Each request is recorded like
// PrintDlg's. Safe to call again.
void RouteHtmlPrinting();

// Called between bands of EndPage before the abort procedure (tests inject input there).
using BandHook = void (*)(HDC dc, int band, void* context);
void SetBandHook(BandHook hook, void* context);

// Tests: the layer as new. Every printer DC still alive is deleted (a job open on it abandoned,
// nothing printed), and the band hook, the offered printer, the dialog requests and the job counter
// go.
void Reset();

} // namespace print
