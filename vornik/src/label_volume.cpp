/*
 * Holds one volume's labels, its id counter, its mask of visible layers and a record of the last
 * drawing, and turns it into a byte file and back. Reader and Writer move fixed-size fields as raw
 * bytes and strings as a 16-bit length followed by the characters. WriteLabelVolume emits a header
 * and then one size-prefixed record per label. ReadLabelVolume checks every field of that layout
 * in order and rejects the whole file on any mismatch. Labels are addressed by 1-based position
 * ("number"), separate from their ids; Add and Remove clear lastDraw because Locate maps screen
 * boxes to labels by number.
 */
#include "label_volume.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/byte_reader.h"
#include "projection.h"

namespace vornik {

namespace {

constexpr char kMagic[4] = {'V', 'K', 'L', 'V'};
constexpr uint16_t kVersion = 1;
// Smallest angular tolerance of the fallback hit test (about a fifth of a degree).
constexpr double kMinLocateTolerance = 0.0035;

// The file's fields over platform/base's bounds-checked reader.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
    // Fails, rather than reading short, when fewer than n bytes remain.
    bool Take(void* out, size_t n) { return bytes_.Copy(out, n); }
    template <typename T> bool Get(T* v) { return bytes_.Read(*v); }
    bool String(std::string* s)
    {
        uint16_t n = 0;
        // The length prefix is 16 bits, so one string holds at most 65535 bytes.
        if (!Get(&n) || !bytes_.Text(n, *s))
            return false;
        // Text is NUL-terminated for callers: an embedded NUL would cut it silently.
        return s->find('\0') == std::string::npos;
    }
    size_t Left() const { return bytes_.Left(); }

private:
    bytes::Reader bytes_;
};

class Writer {
public:
    template <typename T> void Put(T v)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
    void String(const std::string& s)
    {
        // Longer strings are cut to 65535 bytes, so they read back shortened.
        const size_t n = std::min<size_t>(s.size(), 0xFFFF);
        Put(uint16_t(n));
        out.insert(out.end(), s.begin(), s.begin() + ptrdiff_t(n));
    }
    std::vector<uint8_t> out;
};

// atan2 of the cross product's length and the dot product keeps precision both for tiny
// separations and for nearly opposite points, where acos of the dot product alone loses it.
double AngleBetween(double lat1, double lon1, double lat2, double lon2)
{
    double a[3], b[3];
    LatLonToUnit(lat1, lon1, a);
    LatLonToUnit(lat2, lon2, b);
    const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

bool Holds(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

} // namespace

// Angles are in radians; latitude 0, longitude 0 maps to (1,0,0) and the north pole to (0,0,1).
void LatLonToUnit(double lat, double lon, double* p)
{
    p[0] = std::cos(lat) * std::cos(lon);
    p[1] = std::cos(lat) * std::sin(lon);
    p[2] = std::sin(lat);
}

void LabelVolumeData::Add(Label label)
{
    // Ids below INT32_MAX push nextId past them, which avoids overflow in id + 1. For example,
    // with nextId 5, adding id 9 makes it 10, while adding id 3 leaves it at 5.
    if (label.id == 0)
        label.id = nextId;
    if (label.id >= nextId && label.id < INT32_MAX)
        nextId = label.id + 1;
    labels.push_back(std::move(label));
    // Locate then answers by angle alone until the volume is drawn again.
    lastDraw.valid = false;
}

bool LabelVolumeData::Remove(int number)
{
    if (!At(number))
        return false;
    // Numbers are 1-based, so the vector index is one less.
    labels.erase(labels.begin() + (number - 1));
    // Numbers after it have shifted: the remembered boxes name the wrong labels now.
    lastDraw.valid = false;
    return true;
}

// Returns the 1-based number of the first label with this id, or 0.
int LabelVolumeData::FindById(int32_t id) const
{
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i].id == id)
            return int(i + 1);
    return 0;
}

int LabelVolumeData::Locate(double lat, double lon) const
{
    // The first pass tests the point against the boxes of the last drawing. It walks them
    // backwards so that the label drawn last, which lies on top, wins.
    if (lastDraw.valid) {
        const View view(lastDraw.modelView, lastDraw.projection, lastDraw.width, lastDraw.height);
        double p[3];
        LatLonToUnit(lat, lon, p);
        double x = 0, y = 0;
        if (view.Facing(p) && view.Project(p, &x, &y)) {
            // floor gives the same pixel rule as the drawing code, so a point lands in the box it
            // was drawn in.
            const int px = int(std::floor(x)), py = int(std::floor(y));
            for (auto it = lastDraw.drawn.rbegin(); it != lastDraw.drawn.rend(); ++it) {
                // At re-checks the number, which may be out of range for the current list.
                const Label* l = At(it->number);
                if (l && LayerVisible(l->layer) && (Holds(it->icon, px, py) || Holds(it->text, px, py)))
                    return it->number;
            }
        }
    }
    int best = 0;
    double bestAngle = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (lastDraw.valid && i < lastDraw.isDrawn.size() && lastDraw.isDrawn[i])
            continue; // drawn labels answer through their boxes only
        const Label& l = labels[i];
        if (!LayerVisible(l.layer))
            continue; // a label the user has switched off is not there to be clicked
        const double angle = AngleBetween(lat, lon, l.lat, l.lon);
        // A non-finite size counts as 0. A size of 0.01 gives a tolerance of 0.01 radians; a size
        // of 0 gives the 0.0035 minimum.
        const double tolerance = std::max(kMinLocateTolerance, std::isfinite(l.size) ? l.size : 0.0);
        // The strict comparison keeps the earlier label when two lie at the same angle.
        if (angle <= tolerance && (best == 0 || angle < bestAngle)) {
            best = int(i + 1);
            bestAngle = angle;
        }
    }
    return best;
}

std::optional<LabelVolumeData> ReadLabelVolume(std::span<const uint8_t> bytes)
{
    Reader r(bytes);
    char magic[4];
    uint16_t version = 0, reserved = 0;
    uint32_t count = 0;
    int32_t nextId = 0;
    // Header order: magic, version, reserved, count, nextId.
    if (!r.Take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !r.Get(&version) || version != kVersion ||
        !r.Get(&reserved) || !r.Get(&count) || !r.Get(&nextId))
        return std::nullopt;
    // Every record takes at least its fixed part: a count beyond that is a damaged file.
    constexpr size_t kFixed = 4 + 4 + 8 * 3 + 4 + 4 + 4 + 2 + 1 + 1 + 1;
    // Dividing, rather than multiplying count by kFixed, cannot overflow. The fixed part is 49
    // bytes, so 100 bytes left allows at most 2 records.
    if (count > r.Left() / kFixed)
        return std::nullopt;
    LabelVolumeData v;
    v.labels.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t recordSize = 0;
        if (!r.Get(&recordSize) || recordSize > r.Left())
            return std::nullopt;
        const size_t before = r.Left();
        Label l;
        uint8_t nStrings = 0, nFloats = 0, nLongs = 0;
        // The order must match the Put order in WriteLabelVolume exactly.
        if (!r.Get(&l.id) || !r.Get(&l.lat) || !r.Get(&l.lon) || !r.Get(&l.size) || !r.Get(&l.layer) ||
            !r.Get(&l.placement) || !r.Get(&reserved) || !r.Get(&l.icon) || !r.Get(&l.fontStyleCode) ||
            !r.String(&l.name) || !r.Get(&nStrings))
            return std::nullopt;
        // A layer below kLogicalLayers keeps LayerVisible's shift within the 32-bit mask.
        if (l.layer >= kLogicalLayers || !std::isfinite(l.lat) || !std::isfinite(l.lon))
            return std::nullopt;
        l.strings.resize(nStrings);
        for (auto& s : l.strings)
            if (!r.String(&s))
                return std::nullopt;
        if (!r.Get(&nFloats))
            return std::nullopt;
        l.floats.resize(nFloats);
        for (auto& f : l.floats)
            if (!r.Get(&f))
                return std::nullopt;
        if (!r.Get(&nLongs))
            return std::nullopt;
        l.longs.resize(nLongs);
        for (auto& n : l.longs)
            if (!r.Get(&n))
                return std::nullopt;
        // The bytes consumed must equal the declared size, so a record with extra or missing
        // fields rejects the file.
        if (before - r.Left() != recordSize)
            return std::nullopt;
        v.labels.push_back(std::move(l));
    }
    // Bytes after the last record also reject the file.
    if (r.Left() != 0)
        return std::nullopt;
    v.nextId = nextId;
    // Raises nextId past every id that was read, so that adding a label with id 0 cannot reuse one
    // of them.
    for (const Label& l : v.labels)
        if (l.id >= v.nextId && l.id < INT32_MAX)
            v.nextId = l.id + 1;
    return v;
}

std::vector<uint8_t> WriteLabelVolume(const LabelVolumeData& v)
{
    Writer w;
    w.out.insert(w.out.end(), kMagic, kMagic + 4);
    w.Put(kVersion);
    w.Put(uint16_t(0));
    w.Put(uint32_t(v.labels.size()));
    w.Put(v.nextId);
    for (const Label& l : v.labels) {
        // Each record is built in its own buffer so that its length can be written in front of it;
        // that length excludes the length field itself.
        Writer rec;
        rec.Put(l.id);
        rec.Put(l.lat);
        rec.Put(l.lon);
        rec.Put(l.size);
        rec.Put(l.layer);
        rec.Put(l.placement);
        rec.Put(uint16_t(0));
        rec.Put(l.icon);
        rec.Put(l.fontStyleCode);
        rec.String(l.name);
        // The counts are one byte wide, so entries beyond 255 are dropped.
        const size_t ns = std::min<size_t>(l.strings.size(), 255);
        rec.Put(uint8_t(ns));
        for (size_t i = 0; i < ns; ++i)
            rec.String(l.strings[i]);
        const size_t nf = std::min<size_t>(l.floats.size(), 255);
        rec.Put(uint8_t(nf));
        for (size_t i = 0; i < nf; ++i)
            rec.Put(l.floats[i]);
        const size_t nl = std::min<size_t>(l.longs.size(), 255);
        rec.Put(uint8_t(nl));
        for (size_t i = 0; i < nl; ++i)
            rec.Put(l.longs[i]);
        w.Put(uint32_t(rec.out.size()));
        w.out.insert(w.out.end(), rec.out.begin(), rec.out.end());
    }
    return w.out;
}

} // namespace vornik
