// Choosing the run loop of a one-to-one copy between two pixel layouts.
#include "row_copy.h"

namespace gdi {

// Only red, green and blue are compared; rgbReserved is ignored.
bool SamePalette(const PixelFormat& a, const PixelFormat& b)
{
    const auto& pa = a.Palette();
    const auto& pb = b.Palette();
    if (pa.size() != pb.size())
        return false;
    for (size_t i = 0; i < pa.size(); ++i)
        if (pa[i].rgbRed != pb[i].rgbRed || pa[i].rgbGreen != pb[i].rgbGreen || pa[i].rgbBlue != pb[i].rgbBlue)
            return false;
    return true;
}

std::optional<RowCopy> FindRowCopy(const PixelFormat& src, const PixelFormat& dst)
{
    const int bpp = dst.BitsPerPixel();
    // Below 8 bits a pixel does not start on a byte, so Run's byte arithmetic cannot address it.
    if (bpp < 8)
        return std::nullopt;
    // At 8 bits the values are palette indices, so equal masks are not enough: the palettes must
    // agree too.
    if (src.BitsPerPixel() == bpp && src.RedMask() == dst.RedMask() && src.GreenMask() == dst.GreenMask() &&
        src.BlueMask() == dst.BlueMask() && (bpp > 8 || SamePalette(src, dst)))
        return RowCopy{nullptr, bpp / 8, bpp / 8};
    // For example, a 24- to 32-bit pair with a converter gets srcBytes 3 and dstBytes 4.
    if (RowConverter convert = FindRowConverter(src, dst))
        return RowCopy{convert, src.BitsPerPixel() / 8, bpp / 8};
    return std::nullopt;
}

} // namespace gdi
