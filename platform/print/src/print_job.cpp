/*
 * Keeps a map from each printer DC to its Device and runs the GDI print job on it. CreatePrinterDC
 * backs the DC with a 24-bit DIB section and registers DeviceDeleted as its deletion callback.
 * StartDoc opens a QPainter on either a QPdfWriter writing a temporary file, or on the dialog's
 * QPrinter. StartPage whitens the bitmap, EndPage copies it to the painter band by band, and
 * EndDoc ends the painter and renames the temporary file over the target. Each job call checks
 * jobOpen, and every failure after a file exists goes through AbandonJob, which stops the painter
 * and removes that file.
 */
#include "print_device.h"
#include "print_state.h"

#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/winerror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

namespace print {
namespace {

std::map<HDC, std::unique_ptr<Device>>& Devices() { return State().devices; }

// Registered as caps.deleted in CreatePrinterDC; DCs not in the map are ignored. The job is
// abandoned before the font, bitmap and entry go, because AbandonJob still uses the Device's
// painter and writer.
void DeviceDeleted(HDC dc, void*)
{
    auto it = Devices().find(dc);
    if (it == Devices().end()) {
        return;
    }
    Device* device = it->second.get();
    // A DC deleted with its job still open takes the job with it: nothing is printed or kept.
    if (device->jobOpen) {
        AbandonJob(device);
    }
    if (device->font) {
        DeleteObject(device->font);
    }
    if (device->page) {
        DeleteObject(device->page);
    }
    Devices().erase(it);
}

// A job that failed after it started is reported, or the user would believe it printed.
void ReportDeviceError(Device* device, DWORD code)
{
    std::string text = SystemErrorText(code);
    if (text.empty()) {
        text = "The document could not be printed.";
    }
    MessageBox(device->owner, text.c_str(), "Device Error", MB_OK | MB_ICONERROR);
}

// One band of the bottom-up 24-bit page as an RGB image.
QImage BandImage(const gdi::BitmapInfo& info, int top, int rows)
{
    // Rows are counted from the page's top. A bottom-up DIB stores the top row last, so with
    // height 1100 page row 0 is read from stored row 1099. The DIB keeps each pixel as B,G,R, so
    // bytes 0 and 2 are swapped for RGB888.
    QImage image(info.width, rows, QImage::Format_RGB888);
    for (int y = 0; y < rows; ++y) {
        const int pageRow = top + y;
        // Converting to size_t first makes the row-times-stride product size_t arithmetic rather
        // than int.
        const BYTE* src = info.bits + size_t(info.topDown ? pageRow : info.height - 1 - pageRow) * info.stride;
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < info.width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return image;
}

} // namespace

HDC CreatePrinterDC(HWND owner, int width, int height, int dpi, bool bitmaps, const QPageSize& pageSize,
                    std::string pdfFile, std::shared_ptr<html::Printer> printer)
{
    // Sizes outside 1..kMaxPageSide return null before anything is allocated, so a refused page
    // leaks nothing.
    if (width <= 0 || height <= 0 || width > kMaxPageSide || height > kMaxPageSide) {
        return nullptr;
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A positive biHeight makes the DIB bottom-up, which BandImage undoes through info.topDown.
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP page = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!page) {
        return nullptr;
    }
    gdi::DeviceCaps caps;
    caps.width = width;
    caps.height = height;
    caps.dpiX = dpi;
    caps.dpiY = dpi;
    // Clearing RC_BITBLT is how a caller reading RASTERCAPS learns the device takes no bitmaps.
    if (!bitmaps) {
        caps.rasterCaps &= ~RC_BITBLT;
    }
    caps.deleted = DeviceDeleted;
    HDC dc = gdi::CreateDeviceDC(page, caps);
    if (!dc) {
        // No Device owns the bitmap yet, so it is freed here.
        DeleteObject(page);
        return nullptr;
    }
    auto device = std::make_unique<Device>();
    device->dc = dc;
    device->owner = owner;
    device->page = page;
    device->width = width;
    device->height = height;
    device->dpi = dpi;
    device->pageSize = pageSize;
    device->pdfFile = std::move(pdfFile);
    device->printer = std::move(printer);
    // Printers start with a readable device font; our DCs otherwise start with the small
    // built-in one, about 3 points at 300 dpi.
    LOGFONTA font{};
    // A negative lfHeight asks for a character height in pixels: 10 points scaled to the DC, so at
    // 300 dpi MulDiv(10, 300, 72) = 42 and the height is -42.
    font.lfHeight = -MulDiv(10, dpi, 72);
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "Arial");
    device->font = CreateFontIndirectA(&font);
    // If the font cannot be made, the DC keeps its built-in font, and DeviceDeleted frees only a
    // non-null font.
    if (device->font) {
        SelectObject(dc, device->font);
    }
    // The entry is added only after every step succeeded, so FindDevice never sees a half-made
    // device.
    Devices()[dc] = std::move(device);
    return dc;
}

Device* FindDevice(HDC dc)
{
    auto it = Devices().find(dc);
    return it == Devices().end() ? nullptr : it->second.get();
}

void AbandonJob(Device* device)
{
    // A QPrinter job is aborted only if the painter was begun on it; a failed begin has nothing to
    // abort.
    if (device->printer && device->painter.isActive()) {
        device->printer->qt.abort();
    }
    if (device->painter.isActive()) {
        device->painter.end();
    }
    // The painter ends before the writer is destroyed, because it paints on the writer.
    device->writer.reset();
    // After a successful rename, EndDoc clears tempFile, so the finished target is never removed
    // here.
    if (!device->tempFile.empty()) {
        std::remove(device->tempFile.c_str());
        device->tempFile.clear();
    }
    device->jobOpen = false;
}

int LiveDeviceCount() { return int(Devices().size()); }

int OpenJobCount()
{
    int count = 0;
    for (auto& [dc, device] : Devices()) {
        count += device->jobOpen ? 1 : 0;
    }
    return count;
}

void SetBandHook(BandHook hook, void* context)
{
    State().bandHook = hook;
    State().bandHookContext = context;
}

} // namespace print

using print::Device;
using print::FindDevice;

// The procedure is consulted by EndPage before each band; an unknown DC gets SP_ERROR.
int SetAbortProc(HDC dc, ABORTPROC proc)
{
    Device* device = FindDevice(dc);
    if (!device) {
        return SP_ERROR;
    }
    device->abort = proc;
    return 1;
}

int StartDocA(HDC dc, const DOCINFOA* info)
{
    Device* device = FindDevice(dc);
    // A DC holds one job at a time, so StartDoc on an open job fails.
    if (!device || device->jobOpen || faults::Fail("StartDoc")) {
        return SP_ERROR;
    }
    print::EnsureQtApplication();
    const QString name = QString::fromLatin1(info && info->lpszDocName ? info->lpszDocName : "");
    if (!device->printer) {
        // The PDF is written beside its target and renamed at EndDoc, so a file already there
        // stays as it was until the new one is complete.
        std::string temp = device->pdfFile + ".XXXXXX";
        // mkstemp fills in the XXXXXX and creates the file; it fails when the target's folder does
        // not exist, so no job opens. The descriptor is closed because QPdfWriter opens the file
        // by name.
        int fd = mkstemp(temp.data());
        if (fd < 0) {
            return SP_ERROR;
        }
        close(fd);
        device->tempFile = temp;
        device->writer = std::make_unique<QPdfWriter>(QString::fromStdString(temp));
        device->writer->setResolution(device->dpi);
        device->writer->setPageSize(device->pageSize);
        // Zero margins put page pixel (0,0) at the paper's corner, matching a PDF DC that covers
        // the whole page.
        device->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        device->writer->setTitle(name);
        if (!device->painter.begin(device->writer.get())) {
            // The temporary file already exists here, so it is removed; the printer branch has no
            // file to remove.
            print::AbandonJob(device);
            return SP_ERROR;
        }
    } else {
        device->printer->qt.setDocName(name);
        if (!device->painter.begin(&device->printer->qt)) {
            return SP_ERROR;
        }
    }
    device->jobOpen = true;
    device->pagesEnded = 0;
    // Job numbers come from one counter shared by all DCs, starting at 1 and restarted by Reset.
    return print::State().nextJob++;
}

int StartPage(HDC dc)
{
    Device* device = FindDevice(dc);
    if (!device || !device->jobOpen || faults::Fail("StartPage")) {
        return SP_ERROR;
    }
    // The first page opens with the painter; each later page needs newPage. Only EndPage raises
    // pagesEnded, so a second StartPage without EndPage adds no page.
    if (device->pagesEnded > 0) {
        bool ok = device->writer ? device->writer->newPage() : device->printer->qt.newPage();
        if (!ok) {
            return SP_ERROR;
        }
    }
    gdi::BitmapInfo info;
    if (!gdi::DescribeBitmap(device->page, &info)) {
        return SP_ERROR;
    }
    // 0xFF in every byte is white, so each page starts blank whatever was drawn on the last one.
    std::memset(info.bits, 0xFF, size_t(info.stride) * info.height);
    return 1;
}

int EndPage(HDC dc)
{
    Device* device = FindDevice(dc);
    gdi::BitmapInfo info;
    if (!device || !device->jobOpen || !gdi::DescribeBitmap(device->page, &info)) {
        return SP_ERROR;
    }
    int band = 0;
    // rows is the smaller of kBandRows and what is left, so the last band takes the remainder. The
    // band hook and then the abort procedure run before each band is drawn.
    for (int top = 0; top < info.height; top += print::kBandRows, ++band) {
        const print::BandHook hook = print::State().bandHook;
        if (hook) {
            hook(dc, band, print::State().bandHookContext);
        }
        // The abort procedure may delete nothing of ours but may run any message handler.
        if (device->abort && !device->abort(dc, 0)) {
            // The job stays open and pagesEnded is not raised; the bands already drawn stay in the
            // painter until AbortDoc or EndDoc.
            return SP_APPABORT;
        }
        const int rows = std::min(print::kBandRows, info.height - top);
        // The writer or printer has the DC's resolution, so one bitmap pixel lands on one device
        // pixel.
        device->painter.drawImage(QRectF(0, top, info.width, rows), print::BandImage(info, top, rows));
    }
    device->pagesEnded++;
    return 1;
}

int EndDoc(HDC dc)
{
    Device* device = FindDevice(dc);
    if (!device || !device->jobOpen) {
        return SP_ERROR;
    }
    // The first error is kept: an injected fault, then a failed painter end, then a failed rename.
    // Any error skips the rename, so the existing target is left as it was.
    DWORD error = 0;
    if (faults::Fail("EndDoc")) {
        error = ERROR_NOT_READY;
    }
    if (!device->painter.end() && !error) {
        error = ERROR_NOT_READY;
    }
    // The writer is destroyed before the rename, so the file is complete and closed when it takes
    // the target's name.
    device->writer.reset();
    if (!device->tempFile.empty() && !error) {
        if (std::rename(device->tempFile.c_str(), device->pdfFile.c_str()) != 0) {
            error = ErrorFromErrno(errno);
        } else {
            device->tempFile.clear();
        }
    }
    if (error) {
        // After a failed rename tempFile is still set, so AbandonJob removes it; the message box
        // follows because the job had already started.
        print::AbandonJob(device);
        print::ReportDeviceError(device, error);
        return SP_ERROR;
    }
    device->jobOpen = false;
    return 1;
}

int AbortDoc(HDC dc)
{
    Device* device = FindDevice(dc);
    // Once the job is abandoned, a second AbortDoc or EndDoc gets SP_ERROR.
    if (!device || !device->jobOpen) {
        return SP_ERROR;
    }
    print::AbandonJob(device);
    return 1;
}
