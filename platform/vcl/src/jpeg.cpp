// TJPEGImage over the picture decoders of the drawing layer.
#include "platform/vcl/jpeg.h"

#include "platform/vcl/classes.h"

void TJPEGImage::LoadFromFile(const std::string& fileName)
{
    pictures::PictureError error = pictures::PictureError::none;
    auto dib = pictures::LoadJpegFile(fileName, &error);
    if (!dib) {
        if (error == pictures::PictureError::cannotRead)
            throw EFOpenError("Cannot open file \"" + fileName + "\"");
        throw EInvalidGraphic("JPEG error in \"" + fileName + "\"");
    }
    dib_ = std::move(*dib);
}

void TJPEGImage::LoadFromMemory(std::span<const uint8_t> data)
{
    auto dib = pictures::DecodeJpeg(data);
    if (!dib)
        throw EInvalidGraphic("JPEG error");
    dib_ = std::move(*dib);
}
