// JPEG pictures through libjpeg: decoding into a 24-bit bitmap, and an encoder for tools and tests.
//
// libjpeg reports errors through an exit routine that must not return; ours jumps back to the call
// that started the work. Everything that lives across the jump sits in one record reached through
// a pointer, and no C++ object with a destructor lives in the frames the jump leaves.
#include "platform/pictures.h"

#include "platform/files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

namespace pictures {

namespace {

struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JumpOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JumpingErrors*>(info->err);
    std::longjmp(errors->jump, 1);
}

// Nothing is shown: warnings and the text of an error stay inside.
void KeepMessage(j_common_ptr) {}

void InstallErrors(JumpingErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOnError;
    errors.manager.output_message = KeepMessage;
}

// A progressive picture may repeat scans without end, each one a full pass over the coefficients;
// past this many, the picture is treated as broken.
constexpr int kMaxScans = 100;

void StopAfterTooManyScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        info->err->error_exit(info);
}

struct DecodeJob {
    jpeg_decompress_struct info;
    JumpingErrors errors;
    jpeg_progress_mgr progress;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t maxPixelBytes = 0;
    Dib* out = nullptr; // an empty bitmap, filled on success
    PictureError error = PictureError::none;
    JSAMPROW row = nullptr;
};

// A 24-bit bottom-up bitmap in *out; false when it would exceed the limit.
bool MakeBitmap(Dib* out, int32_t width, int32_t height, size_t maxPixelBytes)
{
    std::optional<Dib> made = Dib::Create(width, height, 24, false, maxPixelBytes);
    if (!made)
        return false;
    *out = std::move(*made);
    return true;
}

// Only this function arms the jump; it keeps no local variables, so nothing is lost by the jump.
bool RunDecode(DecodeJob* job)
{
    job->info.err = &job->errors.manager;
    if (setjmp(job->errors.jump)) {
        jpeg_destroy_decompress(&job->info);
        job->error = PictureError::badFormat;
        return false;
    }
    jpeg_create_decompress(&job->info);
    job->progress.progress_monitor = StopAfterTooManyScans;
    job->info.progress = &job->progress;
    jpeg_mem_src(&job->info, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&job->info, TRUE);
    if (job->info.jpeg_color_space != JCS_GRAYSCALE && job->info.jpeg_color_space != JCS_YCbCr &&
        job->info.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&job->info);
        job->error = PictureError::badFormat;
        return false;
    }
    // Rows come out in the bitmap's own byte order (blue, green, red).
    job->info.out_color_space = JCS_EXT_BGR;
    job->info.dither_mode = JDITHER_NONE;
    job->info.mem->max_memory_to_use = long(job->maxPixelBytes);
    jpeg_calc_output_dimensions(&job->info);
    if (job->info.output_width == 0 || job->info.output_height == 0 || job->info.output_width > 0x7FFFFFFF ||
        job->info.output_height > 0x7FFFFFFF ||
        Dib::StrideFor(int32_t(job->info.output_width), 24) > job->maxPixelBytes / job->info.output_height) {
        jpeg_destroy_decompress(&job->info);
        job->error = PictureError::tooLarge;
        return false;
    }
    if (!MakeBitmap(job->out, int32_t(job->info.output_width), int32_t(job->info.output_height), job->maxPixelBytes)) {
        jpeg_destroy_decompress(&job->info);
        job->error = PictureError::tooLarge;
        return false;
    }
    jpeg_start_decompress(&job->info);
    while (job->info.output_scanline < job->info.output_height) {
        job->row = job->out->Row(int32_t(job->info.output_scanline));
        jpeg_read_scanlines(&job->info, &job->row, 1);
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    return true;
}

struct EncodeJob {
    jpeg_compress_struct info;
    JumpingErrors errors;
    const Dib* dib = nullptr;
    JpegWriteOptions options;
    unsigned char* output = nullptr; // malloc'ed by libjpeg's memory destination
    unsigned long outputSize = 0;
    uint8_t* rgbRow = nullptr;
};

void FillRgbRow(const Dib& dib, int32_t y, uint8_t* out)
{
    for (int32_t x = 0; x < dib.width; ++x) {
        COLORREF c = dib.Pixel(x, y);
        out[3 * x] = GetRValue(c);
        out[3 * x + 1] = GetGValue(c);
        out[3 * x + 2] = GetBValue(c);
    }
}

bool RunEncode(EncodeJob* job)
{
    job->info.err = &job->errors.manager;
    if (setjmp(job->errors.jump)) {
        jpeg_destroy_compress(&job->info);
        return false;
    }
    jpeg_create_compress(&job->info);
    jpeg_mem_dest(&job->info, &job->output, &job->outputSize);
    job->info.image_width = JDIMENSION(job->dib->width);
    job->info.image_height = JDIMENSION(job->dib->height);
    job->info.input_components = 3;
    job->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job->info);
    if (job->options.grey)
        jpeg_set_colorspace(&job->info, JCS_GRAYSCALE);
    jpeg_set_quality(&job->info, job->options.quality, TRUE);
    if (job->options.progressive)
        jpeg_simple_progression(&job->info);
    jpeg_start_compress(&job->info, TRUE);
    while (job->info.next_scanline < job->info.image_height) {
        FillRgbRow(*job->dib, int32_t(job->info.next_scanline), job->rgbRow);
        jpeg_write_scanlines(&job->info, &job->rgbRow, 1);
    }
    jpeg_finish_compress(&job->info);
    jpeg_destroy_compress(&job->info);
    return true;
}

} // namespace

std::optional<Dib> DecodeJpeg(std::span<const uint8_t> data, PictureError* error, size_t maxPixelBytes)
{
    if (error)
        *error = PictureError::none;
    if (data.empty() || data.size() > 0xFFFFFFFFu) {
        if (error)
            *error = PictureError::badFormat;
        return std::nullopt;
    }
    Dib dib;
    auto job = std::make_unique<DecodeJob>();
    std::memset(&job->info, 0, sizeof job->info);
    InstallErrors(job->errors);
    job->data = data.data();
    job->size = data.size();
    job->maxPixelBytes = maxPixelBytes;
    job->out = &dib;
    if (!RunDecode(job.get())) {
        if (error)
            *error = job->error;
        return std::nullopt;
    }
    return dib;
}

std::optional<Dib> LoadJpegFile(std::string_view path, PictureError* error, size_t maxPixelBytes)
{
    std::optional<std::vector<uint8_t>> bytes = files::ReadAll(path);
    if (!bytes) {
        if (error)
            *error = PictureError::cannotRead;
        return std::nullopt;
    }
    return DecodeJpeg(*bytes, error, maxPixelBytes);
}

std::vector<uint8_t> EncodeJpeg(const Dib& dib, const JpegWriteOptions& options)
{
    if (dib.width <= 0 || dib.height <= 0 || dib.bits.size() != dib.Stride() * size_t(dib.height) ||
        options.quality < 1 || options.quality > 100)
        return {};
    std::vector<uint8_t> rgbRow(size_t(dib.width) * 3);
    auto job = std::make_unique<EncodeJob>();
    std::memset(&job->info, 0, sizeof job->info);
    InstallErrors(job->errors);
    job->dib = &dib;
    job->options = options;
    job->rgbRow = rgbRow.data();
    bool ok = RunEncode(job.get());
    std::vector<uint8_t> out;
    if (ok && job->output)
        out.assign(job->output, job->output + job->outputSize);
    std::free(job->output);
    return out;
}

} // namespace pictures
