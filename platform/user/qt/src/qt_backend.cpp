// The Qt display backend.
//
// Qt events never call window procedures: they only queue input (or ask for a repaint), and the
// application's own message loop routes and dispatches that input. So no window procedure runs
// inside a Qt event handler, and Qt never re-enters the window manager.
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/user_qt.h"

#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/run_mode.h"

#include <clocale>
#include <cstring>
#include <map>
#include <memory>

namespace user::qt {
namespace {

// Qt's letter and digit codes run in order, as the ASCII codes do, so an offset suffices. For
// example, Qt::Key_C gives 'A' + 2 = 'C', and Qt::Key_F5 gives VK_F1 + 4 = 0x74. Keys not listed,
// such as the comma, give 0.
int VirtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    // The main and keypad Enter keys both become VK_RETURN.
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    // Plus and minus map to the keypad codes whichever key produced them.
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    default:
        return 0;
    }
}

// The case values are winuser.h's IDC_ ids. IDC_ARROW and any other id fall to the arrow.
Qt::CursorShape Shape(HCURSOR cursor)
{
    switch (StandardCursorId(cursor)) {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Any button but right or middle, including extra buttons, counts as left.
MouseButton Button(Qt::MouseButton b)
{
    return b == Qt::RightButton ? MouseButton::Right : b == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
}

// Carries Qt's global position over unchanged as screen coordinates.
POINT Screen(const QPoint& p) { return {p.x(), p.y()}; }

// One top-level window on screen.
class TopWidget final : public QWidget {
public:
    // Mouse tracking brings moves without a button held, and StrongFocus brings keys. The opaque
    // attributes hold because paintEvent covers every pixel itself, either with the bitmap or with
    // black.
    explicit TopWidget(HWND hwnd) : hwnd_(hwnd)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    HWND hwnd() const { return hwnd_; }
    // Once detached, paint shows black and close queues nothing, so a widget waiting for
    // deleteLater never asks about a window that is gone.
    void Detach() { hwnd_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        HBITMAP backing = hwnd_ ? BackingBitmap(hwnd_) : nullptr;
        gdi::BitmapInfo info;
        // Only a 32-bit bitmap can be wrapped as RGB32 in place; any other depth, or no bitmap,
        // paints black.
        if (!backing || !gdi::DescribeBitmap(backing, &info) || info.bitsPerPixel != 32) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        // The window's own pixels, read in place (no conversion, no copy), and only the parts
        // that changed since the last paint.
        QImage image(info.bits, info.width, info.height, info.stride, QImage::Format_RGB32);
        // The bitmap covers the whole window, frame included, so bitmap pixel (x, y) is widget
        // pixel (x, y). Each dirty rectangle is copied to the same place.
        for (const QRect& r : e->region())
            painter.drawImage(r.topLeft(), image, r);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Global positions are passed on, because the window manager hit-tests the point itself.
        QueueMouseButton(Button(e->button()), true, Screen(e->globalPos()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Qt reports the second press of a double click this way; the window manager decides
        // itself whether it is a double click.
        QueueMouseButton(Button(e->button()), true, Screen(e->globalPos()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QueueMouseButton(Button(e->button()), false, Screen(e->globalPos()));
    }
    void mouseMoveEvent(QMouseEvent* e) override { QueueMouseMove(Screen(e->globalPos())); }
    void wheelEvent(QWheelEvent* e) override
    {
        // angleDelta is in eighths of a degree, 120 per standard notch, the same unit as
        // WHEEL_DELTA. Horizontal wheel motion is dropped.
        QueueMouseWheel(e->angleDelta().y(), Screen(e->globalPosition().toPoint()));
    }
    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore(); // the application decides, through WM_CLOSE
        if (hwnd_)
            QueueClose(hwnd_);
    }
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key like any other

private:
    // Only presses carry text; releases queue the key alone.
    void Key(QKeyEvent* e, bool down)
    {
        int vk = VirtualKey(e->key());
        std::string text = down ? ansi::FromUtf8(e->text().toStdString()) : std::string();
        // Only the first byte is checked. A leading control character other than CR, BS, Tab or
        // Esc clears the text: Ctrl+C arrives as "\x03" and queues only 'C' as a key.
        if (!text.empty() && (static_cast<unsigned char>(text[0]) < 0x20 && text[0] != '\r' && text[0] != '\b' &&
                              text[0] != '\t' && text[0] != 0x1B))
            text.clear(); // control combinations: TranslateMessage makes them
        // With a virtual key, the text rides along with it. Without one, as for ',' or an accented
        // letter, each byte of the press is queued as a character.
        if (vk)
            QueueKey(vk, down, text);
        else if (down)
            for (char c : text)
                QueueChar(static_cast<unsigned char>(c));
    }

    // Null after Detach.
    HWND hwnd_;
};

class QtBackend final : public Backend {
public:
    // Widgets that Qt has already deleted read as null through QPointer, and deleting null does
    // nothing.
    ~QtBackend() override
    {
        for (auto& [h, w] : widgets_)
            delete w.data();
    }

    // A configured size wins only when both sides are positive; otherwise the primary screen's
    // size is used, or 1024x768 when there is none.
    SIZE ScreenSize() override
    {
        if (screen_.cx > 0 && screen_.cy > 0)
            return screen_;
        QScreen* s = QGuiApplication::primaryScreen();
        QSize size = s ? s->size() : QSize(1024, 768);
        return {size.width(), size.height()};
    }

    void TopLevelCreated(HWND h) override
    {
        auto* w = new TopWidget(h);
        widgets_[h] = w;
        // Empty flags never equal Sync's, which always include Qt::Window, so the first Sync
        // applies them.
        flags_[h] = Qt::WindowFlags();
        Sync(h);
    }

    void TopLevelDestroyed(HWND h) override
    {
        auto it = widgets_.find(h);
        if (it == widgets_.end())
            return;
        if (TopWidget* w = it->second) {
            w->Detach();
            w->hide();
            w->deleteLater(); // it may be inside one of its own events
        }
        widgets_.erase(it);
        flags_.erase(h);
    }

    // A change may move the window in the z order, so the stack is redone after the sync.
    void TopLevelChanged(HWND h) override
    {
        Sync(h);
        Restack();
    }

    void TopLevelPixelsChanged(HWND h, const RECT& r) override
    {
        auto it = widgets_.find(h);
        if (it != widgets_.end() && it->second)
            it->second->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }

    void CaptureChanged(HWND h) override
    {
        // Qt grabs the mouse for a press by itself; a capture taken without a button held (a tip
        // that follows the mouse) needs the grab to see moves outside its window.
        if (grabbed_)
            grabbed_->releaseMouse();
        grabbed_ = nullptr;
        // Only top-level windows have widgets, so walk up from a child. A released capture (null)
        // ends with no grab.
        while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            h = GetParent(h);
        if (QWidget* w = Widget(h); w && w->isVisible()) {
            w->grabMouse();
            grabbed_ = w;
        }
    }

    // Only the active and inactive states are forwarded; Start connects this to Qt's state signal.
    void AppStateChanged(Qt::ApplicationState state)
    {
        if (state == Qt::ApplicationActive) {
            auto* w = dynamic_cast<TopWidget*>(QApplication::activeWindow());
            QueueAppActivation(true, w ? w->hwnd() : nullptr);
        } else if (state == Qt::ApplicationInactive) {
            QueueAppActivation(false);
        }
    }

    void ActiveChanged(HWND h) override
    {
        // Else the system keeps its focus on a window that went (a closed dialog) and the keys
        // go nowhere until the user clicks.
        if (QWidget* w = Widget(h); w && w->isVisible() && QApplication::activeWindow() != w)
            w->activateWindow();
    }

    // There is one cursor, so it is applied to every widget.
    void CursorChanged(HCURSOR c) override
    {
        for (auto& [h, w] : widgets_)
            if (w)
                w->setCursor(QCursor(Shape(c)));
    }

    // Runs pending events without blocking.
    void Poll() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    bool Wait(uint64_t untilMs) override
    {
        // A signal asking the program to close wakes the wait through the run mode's descriptor.
        int fd = runmode::WakeDescriptor();
        // The notifier only makes WaitForMoreEvents return when the descriptor becomes readable.
        // It is rebuilt when the descriptor changes and dropped when there is none.
        if (fd < 0)
            wake_.reset();
        else if (!wake_ || wake_->socket() != fd)
            wake_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QTimer wake;
        wake.setSingleShot(true);
        // UINT64_MAX means no deadline, so only an event wakes the wait.
        if (untilMs != UINT64_MAX) {
            uint64_t now = platform_clock::NowMs();
            // A deadline 250 ms ahead gives 250, and a past one gives 0. The cap of 2^30 ms keeps
            // the value inside an int.
            wake.start(int(std::min<uint64_t>(untilMs > now ? untilMs - now : 0, 1u << 30)));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return true;
    }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override
    {
        return RunDialogMessageBox(owner, text, caption, type);
    }

    void ClipboardChanged() override
    {
        QClipboard* cb = QGuiApplication::clipboard();
        if (!cb)
            return;
        auto* data = new QMimeData;
        // The window manager's clipboard is pushed to the system one as UTF-8 text and an RGB32
        // image. Both may be empty; the system clipboard is still replaced.
        std::string text = ClipboardTextNow();
        if (!text.empty())
            data->setText(QString::fromStdString(ansi::ToUtf8(text)));
        if (HBITMAP b = ClipboardBitmapNow()) {
            // Any depth and row order: read pixel by pixel through the graphics layer.
            gdi::BitmapInfo info;
            if (gdi::DescribeBitmap(b, &info) && info.width > 0 && info.height > 0) {
                QImage image(info.width, info.height, QImage::Format_RGB32);
                for (int y = 0; y < info.height; ++y)
                    for (int x = 0; x < info.width; ++x) {
                        COLORREF c = gdi::BitmapPixel(b, x, y);
                        image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
                    }
                data->setImageData(image);
            }
        }
        cb->setMimeData(data); // Qt owns it now
    }

    void ClipboardRefresh() override
    {
        // Only text is pulled from the system clipboard; images are not.
        if (QClipboard* cb = QGuiApplication::clipboard())
            TakeSystemClipboardText(ansi::FromUtf8(cb->text().toStdString()));
    }

    void SetScreen(SIZE size) { screen_ = size; }

    QWidget* Widget(HWND h)
    {
        auto it = widgets_.find(h);
        return it == widgets_.end() ? nullptr : it->second.data();
    }

private:
    void Sync(HWND h)
    {
        TopWidget* w = static_cast<TopWidget*>(Widget(h));
        if (!w)
            return;
        DWORD ex = DWORD(GetWindowLong(h, GWL_EXSTYLE));
        // Recomputed from the extended style each time, so clearing a bit takes its hint away too.
        Qt::WindowFlags f = Qt::Window | Qt::FramelessWindowHint; // the frame is ours, drawn in the bitmap
        if (ex & WS_EX_TOPMOST)
            f |= Qt::WindowStaysOnTopHint;
        if (ex & WS_EX_TOOLWINDOW)
            f |= Qt::Tool;
        if (ex & WS_EX_NOACTIVATE)
            f |= Qt::WindowDoesNotAcceptFocus;
        // A minimized window has no widget shown.
        bool visible = IsWindowVisible(h) && !IsIconic(h);
        if (flags_[h] != f) {
            flags_[h] = f;
            w->setWindowFlags(f); // hides the widget: shown again below
        }
        RECT r;
        GetWindowRect(h, &r);
        // Kept at least 1x1, so a zero-sized window still has a geometry.
        QRect geometry(r.left, r.top, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
        if (w->geometry() != geometry)
            w->setGeometry(geometry);
        QString t = QString::fromStdString(ansi::ToUtf8(WindowTextNow(h)));
        if (w->windowTitle() != t)
            w->setWindowTitle(t);
        if (HRGN region = WindowRegion(h)) {
            QRegion mask;
            // The first call, with size 0, asks for the needed size. The buffer is at least a
            // header long, and the count is clamped to the rectangles the buffer holds.
            DWORD size = GetRegionData(region, 0, nullptr);
            std::vector<char> buffer(std::max<DWORD>(size, sizeof(RGNDATAHEADER)));
            auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
            if (size >= sizeof(RGNDATAHEADER) && GetRegionData(region, size, data)) {
                size_t count = std::min<size_t>(data->rdh.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
                for (size_t i = 0; i < count; ++i) {
                    RECT rc;
                    // Copied out instead of cast, so no RECT pointer into the char buffer is
                    // formed.
                    std::memcpy(&rc, buffer.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof rc);
                    mask += QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
                }
            }
            w->setMask(mask);
        } else if (!w->mask().isEmpty()) {
            w->clearMask();
        }
        // After setWindowFlags has hidden the widget, this shows it again.
        if (visible != w->isVisible())
            w->setVisible(visible);
        w->update();
    }

    void Restack()
    {
        if (QGuiApplication::platformName() == "offscreen")
            return; // nothing is stacked there
        // Raising from bottom to top leaves the last one raised on top.
        for (HWND h : TopLevelsBottomToTop())
            if (QWidget* w = Widget(h); w && w->isVisible())
                w->raise();
    }

    // QPointer entries read as null once Qt has deleted the widget, hence the null checks.
    std::map<HWND, QPointer<TopWidget>> widgets_;
    QPointer<QWidget> grabbed_;
    // The last flags applied. Reapplying the same flags would hide the widget for nothing.
    std::map<HWND, Qt::WindowFlags> flags_;
    // Zero means use the real screen.
    SIZE screen_{0, 0};
    std::unique_ptr<QSocketNotifier> wake_;
};

// Not the owner. It is cleared in Stop so the state-change handler stops forwarding.
QtBackend* g_backend = nullptr;
// Made once and never destroyed: Qt's platform plugins must not be torn down during exit.
QApplication* g_app = nullptr;

} // namespace

// May run more than once: the application object is made only the first time, and the state signal
// is connected only once.
void Start(int& argc, char** argv, SIZE screenSize, int bitsPerPixel)
{
    if (!QApplication::instance()) {
        g_app = new QApplication(argc, argv);
        // Numbers are read and written with a point whatever the user's locale.
        std::setlocale(LC_NUMERIC, "C");
    }
    platform_clock::UseReal();
    gdi::ScreenSettings screen = gdi::Screen();
    auto backend = std::make_unique<QtBackend>();
    backend->SetScreen(screenSize);
    SIZE size = backend->ScreenSize();
    screen.width = size.cx;
    screen.height = size.cy;
    // A non-positive depth means 32.
    screen.bitsPerPixel = bitsPerPixel > 0 ? bitsPerPixel : 32;
    gdi::SetScreen(screen);
    // Taken before the move, which leaves `backend` null.
    g_backend = backend.get();
    SetBackend(std::move(backend));
    Reset();
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
            if (g_backend)
                g_backend->AppStateChanged(state);
        });
    }
}

void Stop()
{
    // Reset runs while the backend is still installed; the final event pass runs after it is
    // removed.
    Reset();
    SetBackend(nullptr);
    g_backend = nullptr;
    QCoreApplication::processEvents();
}

// Null once stopped, or for a window without a widget.
QWidget* WidgetOf(HWND topLevel) { return g_backend ? g_backend->Widget(topLevel) : nullptr; }

void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool SaveScreenshot(const std::string& path)
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return false;
    // Grabs the whole primary screen; false when there is no screen or the PNG cannot be written.
    return s->grabWindow(0).save(QString::fromStdString(path), "PNG");
}

} // namespace user::qt
