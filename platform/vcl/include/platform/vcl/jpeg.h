// JPEG pictures of the form-class layer: decoded at load into 24-bit pixels.
#pragma once

#include "platform/pictures.h"
#include "platform/vcl/sysutils.h"

#include <cstdint>
#include <span>
#include <string>

// A picture that cannot be decoded.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TJPEGImage : public TObject {
public:
    // Loading replaces the picture only when the new one decodes; otherwise it raises
    // (EFOpenError for a file that cannot be read, EInvalidGraphic for one that is no JPEG) and
    // the old picture stays. A picture whose pixels would pass maxPixelBytes is refused as one
    // that does not decode, before it is decoded.
    void LoadFromFile(const std::string& fileName, size_t maxPixelBytes = pictures::kDefaultMaxPixelBytes);
    void LoadFromMemory(std::span<const uint8_t> data, size_t maxPixelBytes = pictures::kDefaultMaxPixelBytes);

    int Width() const { return dib_.width; }
    int Height() const { return dib_.height; }
    bool Empty() const { return dib_.width == 0; }
    const pictures::Dib& Pixels() const { return dib_; }

private:
    pictures::Dib dib_;
};
