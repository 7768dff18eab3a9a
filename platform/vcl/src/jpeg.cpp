// TJPEGImage over the picture decoders of the drawing layer.
#include "platform/vcl/jpeg.h"

#include "platform/vcl/classes.h"

void TJPEGImage::LoadFromFile(const std::string& fileName, size_t maxPixelBytes)
{
    pictures::PictureError error = pictures::PictureError::none;
    auto dib = pictures::LoadJpegFile(fileName, &error, maxPixelBytes);
    if (!dib) {
        // Only an unreadable file becomes EFOpenError; every other failure the loader reports
        // becomes EInvalidGraphic.
        if (error == pictures::PictureError::cannotRead)
            throw EFOpenError("Cannot open file \"" + fileName + "\"");
        throw EInvalidGraphic("JPEG error in \"" + fileName + "\"");
    }
    // dib_ is replaced only after a successful decode, so a failed load keeps the previous
    // picture.
    dib_ = std::move(*dib);
}

void TJPEGImage::LoadFromMemory(std::span<const uint8_t> data, size_t maxPixelBytes)
{
    // No error detail is requested, so every failure here becomes EInvalidGraphic.
    auto dib = pictures::DecodeJpeg(data, nullptr, maxPixelBytes);
    if (!dib)
        throw EInvalidGraphic("JPEG error");
    dib_ = std::move(*dib);
}
