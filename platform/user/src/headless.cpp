// The headless display backend.
#include "platform/user_headless.h"

#include "core.h"

#include "platform/clock.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

namespace user::headless {
namespace {

struct Headless final : Backend {
    SIZE screen{640, 480};
    uint32_t step = 0;
    uint64_t waitLimit = 600000;
    uint64_t waitBase = 0; // clock when the test last acted
    int dryRuns = 0;
    bool ownPeek = false; // Pump's own PeekMessage: the clock stands still for it
    std::deque<int> answers;
    std::vector<MessageBoxRecord> boxes;
    HCURSOR cursor = nullptr;

    SIZE ScreenSize() override { return screen; }
    void CursorChanged(HCURSOR c) override { cursor = c; }

    void Poll() override
    {
        if (step && !ownPeek && platform_clock::IsFake())
            platform_clock::Advance(step);
    }

    bool Wait(uint64_t untilMs) override
    {
        uint64_t now = platform_clock::NowMs();
        if (untilMs == UINT64_MAX) {
            ++dryRuns;
            return false;
        }
        if (!platform_clock::IsFake()) {
            if (untilMs > now)
                std::this_thread::sleep_for(std::chrono::milliseconds(untilMs - now));
            return true;
        }
        if (untilMs > waitBase + waitLimit) {
            ++dryRuns;
            return false;
        }
        if (untilMs > now)
            platform_clock::Set(untilMs);
        return true;
    }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override
    {
        int answer = DefaultAnswer(type);
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        boxes.push_back({owner, text, caption, type, answer});
        return answer;
    }

    static int DefaultAnswer(UINT type)
    {
        static const int buttons[][3] = {
            {IDOK, IDOK, IDOK},            {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
            {IDYES, IDNO, IDCANCEL},       {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
        };
        UINT kind = type & MB_TYPEMASK;
        if (kind > 5)
            kind = 0;
        int index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
        return buttons[kind][index];
    }
};

Headless* g_backend = nullptr;

Headless& B()
{
    // The headless calls are only for tests that started the backend.
    if (!g_backend || CurrentBackend() != g_backend) {
        std::fprintf(stderr, "user::headless: Start() has not been called\n");
        std::abort();
    }
    g_backend->waitBase = platform_clock::NowMs();
    return *g_backend;
}

POINT P(int x, int y) { return {x, y}; }

} // namespace

void Start(int width, int height, uint64_t clockStartMs)
{
    platform_clock::UseFake(clockStartMs);
    gdi::ScreenSettings screen = gdi::Screen();
    screen.width = width;
    screen.height = height;
    gdi::SetScreen(screen);
    auto backend = std::make_unique<Headless>();
    backend->screen = {width, height};
    backend->waitBase = clockStartMs;
    g_backend = backend.get();
    SetBackend(std::move(backend));
    Reset();
    UpdateScreenMetrics();
}

void Stop()
{
    Reset();
    SetBackend(nullptr);
    g_backend = nullptr;
    platform_clock::UseReal();
}

void SetClockStep(uint32_t ms) { B().step = ms; }
void SetWaitLimit(uint64_t ms) { B().waitLimit = ms; }
int DryRuns() { return B().dryRuns; }

void MouseMove(int x, int y)
{
    B();
    QueueMouseMove(P(x, y));
}
void MouseDown(MouseButton button, int x, int y)
{
    B();
    QueueMouseButton(button, true, P(x, y));
}
void MouseUp(MouseButton button, int x, int y)
{
    B();
    QueueMouseButton(button, false, P(x, y));
}
void Click(MouseButton button, int x, int y)
{
    MouseDown(button, x, y);
    MouseUp(button, x, y);
}
void Wheel(int delta, int x, int y)
{
    B();
    QueueMouseWheel(delta, P(x, y));
}
void KeyDown(int vk, const std::string& text)
{
    B();
    QueueKey(vk, true, text);
}
void KeyUp(int vk)
{
    B();
    QueueKey(vk, false);
}
void Char(unsigned char ch)
{
    B();
    QueueChar(ch);
}
void MouseMoveAfter(uint64_t ms, int x, int y)
{
    B();
    QueueMouseMoveAt(platform_clock::NowMs() + ms, P(x, y));
}
void MouseUpAfter(uint64_t ms, MouseButton button, int x, int y)
{
    B();
    QueueMouseButtonAt(platform_clock::NowMs() + ms, button, false, P(x, y));
}

int Pump()
{
    Headless& b = B();
    int count = 0;
    MSG msg;
    auto peek = [&] {
        b.ownPeek = true;
        BOOL got = PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
        b.ownPeek = false;
        return got;
    };
    while (peek()) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

void Advance(uint64_t ms)
{
    B();
    uint64_t target = platform_clock::NowMs() + ms;
    Pump();
    for (;;) {
        uint64_t next = NextDueMs();
        if (next > target || QuitPosted())
            break;
        if (next > platform_clock::NowMs())
            platform_clock::Set(next);
        Pump();
    }
    if (platform_clock::NowMs() < target)
        platform_clock::Set(target);
    Pump();
}

bool QuitPosted(int* exitCode)
{
    MSG msg;
    if (!PeekMessage(&msg, reinterpret_cast<HWND>(-1), WM_QUIT, WM_QUIT, PM_NOREMOVE))
        return false;
    if (exitCode)
        *exitCode = int(msg.wParam);
    return true;
}

void AnswerMessageBoxes(std::vector<int> answers) { B().answers.assign(answers.begin(), answers.end()); }
const std::vector<MessageBoxRecord>& MessageBoxes() { return B().boxes; }
void ClearMessageBoxes() { B().boxes.clear(); }
HCURSOR CurrentCursor() { return B().cursor; }

HBITMAP ComposeScreen()
{
    Headless& b = B();
    PaintAll();
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = b.screen.cx;
    bmi.bmiHeader.biHeight = -b.screen.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP out = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    gdi::BitmapInfo dst;
    if (!out || !gdi::DescribeBitmap(out, &dst))
        return out;
    COLORREF desk = GetSysColor(COLOR_BACKGROUND);
    uint32_t deskPixel = (uint32_t(GetRValue(desk)) << 16) | (uint32_t(GetGValue(desk)) << 8) | GetBValue(desk);
    for (int y = 0; y < dst.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(dst.bits + size_t(y) * size_t(dst.stride));
        for (int x = 0; x < dst.width; ++x)
            row[x] = deskPixel;
    }
    for (HWND h : TopLevelsBottomToTop()) {
        Window* w = W(h);
        if (!w || !(w->style & WS_VISIBLE) || w->minimized || !w->backing)
            continue;
        gdi::BitmapInfo src;
        if (!gdi::DescribeBitmap(w->backing, &src) || src.bitsPerPixel != 32)
            continue;
        RectSet shape(RECT{0, 0, src.width, src.height});
        if (w->region) {
            RectSet r;
            DWORD size = GetRegionData(w->region, 0, nullptr);
            std::vector<char> buffer(size >= sizeof(RGNDATAHEADER) ? size : sizeof(RGNDATAHEADER));
            auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
            if (size >= sizeof(RGNDATAHEADER) && GetRegionData(w->region, size, data)) {
                size_t n = std::min<size_t>(data->rdh.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
                for (size_t i = 0; i < n; ++i) {
                    RECT rc;
                    std::memcpy(&rc, buffer.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof rc);
                    r.Add(rc);
                }
            }
            shape.Intersect(r);
        }
        for (const RECT& part : shape.Rects()) {
            for (int y = part.top; y < part.bottom; ++y) {
                int sy = y + w->rect.top;
                if (sy < 0 || sy >= dst.height)
                    continue;
                auto* srow = reinterpret_cast<const uint32_t*>(src.bits + size_t(y) * size_t(src.stride));
                auto* drow = reinterpret_cast<uint32_t*>(dst.bits + size_t(sy) * size_t(dst.stride));
                for (int x = part.left; x < part.right; ++x) {
                    int sx = x + w->rect.left;
                    if (sx >= 0 && sx < dst.width)
                        drow[sx] = srow[x];
                }
            }
        }
    }
    return out;
}

COLORREF ScreenPixel(int x, int y)
{
    HBITMAP screen = ComposeScreen();
    COLORREF c = gdi::BitmapPixel(screen, x, y);
    DeleteObject(screen);
    return c;
}

namespace {
void WriteRows(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    auto* bytes = data;
    out->insert(out->end(), bytes, bytes + length);
}
void FlushNothing(png_structp) {}

bool EncodePng(const gdi::BitmapInfo& info, std::vector<unsigned char>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pinfo = png ? png_create_info_struct(png) : nullptr;
    if (!png || !pinfo) {
        png_destroy_write_struct(&png, &pinfo);
        return false;
    }
    std::vector<png_byte> row(size_t(info.width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &pinfo);
        return false;
    }
    png_set_write_fn(png, out, WriteRows, FlushNothing);
    png_set_IHDR(png, pinfo, png_uint_32(info.width), png_uint_32(info.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, pinfo);
    for (int y = 0; y < info.height; ++y) {
        const BYTE* src = info.bits + size_t(y) * size_t(info.stride);
        for (int x = 0; x < info.width; ++x) {
            row[size_t(x) * 3] = src[x * 4 + 2];
            row[size_t(x) * 3 + 1] = src[x * 4 + 1];
            row[size_t(x) * 3 + 2] = src[x * 4];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &pinfo);
    return true;
}
} // namespace

bool SaveScreenPng(const std::string& path)
{
    HBITMAP screen = ComposeScreen();
    gdi::BitmapInfo info;
    std::vector<unsigned char> bytes;
    bool ok = screen && gdi::DescribeBitmap(screen, &info) && EncodePng(info, &bytes);
    if (screen)
        DeleteObject(screen);
    if (!ok)
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace user::headless
