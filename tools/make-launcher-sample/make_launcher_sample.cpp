// make-launcher-sample OUT: writes a launcher CD folder from free data: the launcher program (when
// it was built beside this tool), the sample script, an archive of pictures (a turning globe from
// the xplanet Earth map, else a drawn planet; buttons with their hot-spot image; list items with
// DejaVu text), the main window's outline and a synthesized click.
#include "compound_archive_writer.h"

#include "cli/cli.h"

#include "platform/pictures.h"
#include "platform/wingdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using pictures::Dib;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 24-bit picture set pixel by pixel to the fill colour. The default fill of 0 is black.
Dib NewPicture(int w, int h, COLORREF fill = 0)
{
    Dib d = *Dib::Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.SetPixel(x, y, fill);
    return d;
}

// WriteBmp's bytes are turned into a string because AppendEntry and Write take strings.
std::string Bmp(const Dib& d)
{
    std::vector<uint8_t> bytes = pictures::WriteBmp(d);
    return std::string(bytes.begin(), bytes.end());
}

// Text drawn through the graphics layer (DejaVu faces) onto a copy of the picture.
Dib WithText(const Dib& picture, const std::string& text, int x, int y, int height, COLORREF colour, bool bold = false)
{
    HBITMAP bitmap = pictures::CreateDibSection(picture);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    LOGFONTA lf{};
    // In LOGFONT, a negative height asks for that character height rather than that cell height.
    lf.lfHeight = -height;
    lf.lfWeight = bold ? FW_BOLD : 400;
    // snprintf cuts the face name to fit lfFaceName and always ends it with a terminator.
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    // A transparent background leaves the picture visible between the strokes of the letters.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text.c_str(), int(text.size()));
    // The old font and bitmap go back into the DC before the font is deleted and the bitmap
    // copied, because GDI objects should not be deleted while they are selected.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    Dib result = *pictures::CopyBitmap(bitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return result;
}

// The surface map: the xplanet Earth when installed, else a drawn planet.
Dib SurfaceMap()
{
    if (auto earth = pictures::LoadJpegFile("/usr/share/xplanet/images/earth.jpg"))
        return *earth;
    // The fallback is a 512×256 map. u spans 0 to 2π across and v spans 0 to π down, and a sum of
    // sines above 0.3 is land. At x=0, y=0, land = 0.5·sin 1 ≈ 0.42, giving RGB(60, 156, 50).
    Dib map = NewPicture(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const double u = x / 512.0 * 2 * kPi, v = y / 256.0 * kPi;
            const double land = std::sin(3 * u) * std::sin(2 * v) + 0.5 * std::sin(7 * u + 1) * std::cos(5 * v);
            map.SetPixel(x, y, land > 0.3 ? RGB(60, 140 + int(40 * land), 50) : RGB(20, 60, 160));
        }
    return map;
}

// One frame of the turning globe: an orthographic view of the map, lit from the upper left.
Dib GlobeFrame(const Dib& map, int size, double turn)
{
    Dib frame = NewPicture(size, size);
    // The one-pixel margin keeps the disc inside the frame. For size 200, r is 99.
    const double r = size / 2.0 - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel centres are scaled so that the globe's outline is the unit circle. Pixels with
            // q > 1 stay black from NewPicture.
            const double nx = (x + 0.5 - size / 2.0) / r, ny = (y + 0.5 - size / 2.0) / r;
            const double q = nx * nx + ny * ny;
            if (q > 1)
                continue;
            const double nz = std::sqrt(1 - q);
            // Latitude uses -ny because picture rows grow downward. The centre pixel (nx=0) looks
            // at longitude `turn`.
            const double lat = std::asin(-ny), lon = std::atan2(nx, nz) + turn;
            double u = lon / (2 * kPi) + 0.5;
            // Wraps u into [0, 1), so longitudes beyond ±π still land on the map.
            u -= std::floor(u);
            const double v = 0.5 - lat / kPi;
            // The clamp covers v = 1 at the south pole, where int(v·height) would equal height.
            const COLORREF c =
                map.Pixel(std::min(int(u * map.width), map.width - 1), std::min(int(v * map.height), map.height - 1));
            // A dot product with the fixed direction (-0.5, -0.4, 0.77) lights the upper left. It
            // adds 0.35 ambient to 0.65 diffuse, so surfaces facing away keep 35% of their colour.
            const double light = 0.35 + 0.65 * std::max(0.0, -0.5 * nx - 0.4 * ny + 0.77 * nz);
            frame.SetPixel(x, y, RGB(int(GetRValue(c) * light), int(GetGValue(c) * light), int(GetBValue(c) * light)));
        }
    return frame;
}

Dib DiscMask(int size)
{
    // Uses the same radius and pixel-centre test as GlobeFrame, so the white area covers exactly
    // the globe's drawn pixels.
    Dib mask = NewPicture(size, size);
    const double r = size / 2.0 - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            if (dx * dx + dy * dy <= r * r)
                mask.SetPixel(x, y, RGB(255, 255, 255));
        }
    return mask;
}

void FillRect(Dib& d, int left, int top, int w, int h, COLORREF c)
{
    // The rectangle is clipped to the picture, so parts off the edge are skipped. A zero or
    // negative width or height draws nothing.
    for (int y = std::max(top, 0); y < std::min(top + h, d.height); ++y)
        for (int x = std::max(left, 0); x < std::min(left + w, d.width); ++x)
            d.SetPixel(x, y, c);
}

// The three buttons stand at a 60-pixel pitch, each 220×48 at x=10, which fills the 240×180
// picture with a 10-pixel border.
constexpr int kButtonsW = 240, kButtonsH = 180;
const char* const kLabels[] = {"Atlas", "Tour", "Exit"};
// Hot-spot colours as Windows RGB values: red 255, green 65280, blue 16711680.
const COLORREF kSpotColours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

// The three buttons; `lit` is the highlighted one (-1 for none).
Dib Buttons(int lit)
{
    Dib d = NewPicture(kButtonsW, kButtonsH, RGB(0, 0, 0));
    for (int i = 0; i < 3; ++i) {
        const bool on = i == lit;
        // An outer 220×48 rectangle and then an inner one inset by 2 pixels leave a 2-pixel frame.
        FillRect(d, 10, 10 + 60 * i, 220, 48, on ? RGB(230, 180, 40) : RGB(60, 70, 110));
        FillRect(d, 12, 12 + 60 * i, 216, 44, on ? RGB(250, 210, 80) : RGB(80, 95, 150));
        // WithText returns a new picture, so d is replaced and each label is drawn on top of the
        // previous ones.
        d = WithText(d, kLabels[i], 30, 20 + 60 * i, 26, on ? RGB(40, 20, 0) : RGB(240, 240, 250), true);
    }
    return d;
}

Dib HotSpots()
{
    Dib d = NewPicture(kButtonsW, kButtonsH, RGB(0, 0, 0));
    // Uses the same rectangles as the buttons' outer frames, each filled with one solid colour
    // from kSpotColours.
    for (int i = 0; i < 3; ++i)
        FillRect(d, 10, 10 + 60 * i, 220, 48, kSpotColours[i]);
    return d;
}

Dib Background(int w, int h)
{
    Dib d = NewPicture(w, h);
    // Blue rises from 40 at the top. At h=480 the bottom row gets 40 + 80·479/480 = 119 in integer
    // arithmetic.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.SetPixel(x, y, RGB(10, 20, 40 + 80 * y / h));
    // A fixed seed for a linear congruential generator makes the 150 stars identical on every run.
    unsigned seed = 12345;
    for (int i = 0; i < 150; ++i) {
        seed = seed * 1103515245 + 12345;
        // After the shift, the value is at most 2^24−1, so the int stays positive and % gives a
        // valid coordinate.
        const int x = int(seed >> 8) % w;
        seed = seed * 1103515245 + 12345;
        const int y = int(seed >> 8) % h;
        d.SetPixel(x, y, RGB(200, 200, 220));
    }
    return WithText(d, "Sample CD", 40, 30, 48, RGB(250, 230, 150), true);
}

Dib ListItem(const std::string& text, COLORREF back)
{
    return WithText(NewPicture(200, 60, back), text, 20, 14, 26, RGB(255, 255, 255), true);
}

// The main window's outline: a rectangle with rounded corners, one rectangle per run of equal rows.
std::string RegionFile(int w, int h, int radius)
{
    std::vector<RECT> rects;
    auto inset = [&](int y) {
        // Top rows get dy = radius−y and bottom rows get y−(h−radius−1), both from 1 to radius.
        // Middle rows get 0, which means no inset.
        const int dy = y < radius ? radius - y : y >= h - radius ? y - (h - radius - 1) : 0;
        if (dy == 0)
            return 0;
        // With radius 40, row 0 (dy=40) gives 40 − ⌊√(1600−39.5²)⌋ = 40−6 = 34. Row 39 (dy=1)
        // gives an inset of 1.
        return radius - int(std::sqrt(double(radius * radius - (dy - 0.5) * (dy - 0.5))));
    };
    // Consecutive rows with the same inset become one rectangle with exclusive right and bottom
    // edges. For 640×480 with radius 40, rows 40 to 439 form the single rectangle 0,40 to 640,440.
    for (int y = 0; y < h;) {
        const int in = inset(y);
        int y2 = y + 1;
        while (y2 < h && inset(y2) == in)
            ++y2;
        rects.push_back(RECT{in, y, w - in, y2});
        y = y2;
    }
    std::vector<uint8_t> record;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            record.push_back(uint8_t(v >> (8 * i)));
    };
    // The little-endian header follows the Windows RGNDATAHEADER layout: size 32, type 1
    // (rectangles), count, rectangle bytes (16 each) and the bounds 0,0,w,h.
    put(32);
    put(1);
    put(uint32_t(rects.size()));
    put(uint32_t(rects.size() * 16));
    put(0);
    put(0);
    put(uint32_t(w));
    put(uint32_t(h));
    for (const RECT& r : rects) {
        put(uint32_t(r.left));
        put(uint32_t(r.top));
        put(uint32_t(r.right));
        put(uint32_t(r.bottom));
    }
    std::string file;
    // The file is the record's 4-byte little-endian length, then one XOR byte over the first n mod
    // 65536 record bytes, then the record. For these small records, the XOR covers all of it.
    const uint32_t n = uint32_t(record.size());
    for (int i = 0; i < 4; ++i)
        file.push_back(char(n >> (8 * i)));
    uint8_t check = 0;
    for (size_t i = 0; i < (n % 65536); ++i)
        check ^= record[i];
    file.push_back(char(check));
    file.append(record.begin(), record.end());
    return file;
}

// A short click: 16-bit mono PCM, a decaying 880 Hz tone.
std::string ClickWav()
{
    // 22050/12 = 1837 samples, about 83 ms.
    const int rate = 22050, count = rate / 12;
    std::string pcm;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        // The amplitude of 12000 decays by e^(−40t) to about 430 by the last sample.
        const auto s = int16_t(12000 * std::exp(-t * 40) * std::sin(2 * kPi * 880 * t));
        // Each sample is stored low byte first, as 16-bit PCM in WAV requires.
        pcm.push_back(char(s & 0xFF));
        pcm.push_back(char((s >> 8) & 0xFF));
    }
    std::string wav = "RIFF";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        wav.push_back(char(v & 0xFF));
        wav.push_back(char(v >> 8));
    };
    // The RIFF size counts everything after its own 8-byte header: 4 for "WAVE", 24 for the fmt
    // chunk, 8 for the data header, plus the samples.
    u32(uint32_t(36 + pcm.size()));
    wav += "WAVEfmt ";
    // A 16-byte fmt body: PCM format 1, one channel, the rate, rate·2 bytes per second, 2-byte
    // blocks and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(uint32_t(pcm.size()));
    return wav + pcm;
}

bool Write(const fs::path& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    // False when the file could not be opened or the write failed.
    return bool(out);
}

} // namespace

const cli::Tool kTool{"make-launcher-sample",
                      "make-launcher-sample OUT\n"
                      "  writes a launcher CD folder into OUT (made when missing): the launcher, its sample\n"
                      "  script, the pictures archive, the window outline and the click sound"};

int main(int argc, char** argv)
{
    if (cli::HandleStandardOptions(kTool, argc, argv))
        return 0;
    // Exactly one argument, the folder, is accepted.
    if (argc != 2)
        cli::BadUsage(kTool, argc < 2 ? "" : "one folder expected");
    // An option is never taken for the folder's name.
    if (cli::IsOption(argv[1]))
        cli::BadUsage(kTool, std::string("unknown option ") + argv[1]);
    const fs::path out = argv[1];
    std::error_code ec;
    // An existing folder is not an error. Only a failure to create it sets ec.
    fs::create_directories(out, ec);
    if (ec)
        return cli::Fail(kTool, out.string(), ec.message());

    std::vector<uint8_t> archive;
    // Each picture is BMP-encoded and appended to the archive under its name.
    auto add = [&](const std::string& name, const Dib& d) { compound_archive::AppendEntry(archive, name, Bmp(d)); };
    add("bg.bmp", Background(640, 480));
    const Dib map = SurfaceMap();
    for (int k = 0; k < 8; ++k)
        add("globe" + std::to_string(k + 1) + ".bmp", GlobeFrame(map, 200, k * 2 * kPi / 8));
    add("globemask.bmp", DiscMask(200));
    for (int lit = -1; lit < 3; ++lit)
        add("buttons" + std::to_string(lit + 2) + ".bmp", Buttons(lit));
    add("spots.bmp", HotSpots());
    add("item1.bmp", ListItem("Europe", RGB(120, 40, 40)));
    add("item2.bmp", ListItem("Asia", RGB(40, 110, 60)));
    add("item3.bmp", ListItem("Americas", RGB(50, 60, 130)));

    bool ok = Write(out / "pics.dat", std::string(archive.begin(), archive.end()));
    // Writing Write(...) && ok rather than ok && Write(...) still attempts every file after an
    // earlier failure.
    ok = Write(out / "main.rgn", RegionFile(640, 480, 40)) && ok;
    ok = Write(out / "click.wav", ClickWav()) && ok;
    fs::copy_file(LAUNCHER_SAMPLE_SCRIPT, out / "launcher.qpl", fs::copy_options::overwrite_existing, ec);
    ok = ok && !ec;

    // The program itself, when it was built beside this tool.
    char self[4096];
    // readlink does not add a terminator, so one byte is kept spare and the string is built from
    // the returned length n.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const fs::path program = fs::path(std::string(self, size_t(n))).parent_path() / "launcher";
        // The outcome of this copy is not folded into ok, so the exit status does not depend on
        // it.
        if (fs::exists(program))
            fs::copy_file(program, out / "launcher", fs::copy_options::overwrite_existing, ec);
    }
    if (!ok)
        return cli::Fail(kTool, out.string(), "cannot write the folder's files");
    return 0;
}
