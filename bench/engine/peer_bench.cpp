// The engine benchmark's peers, in a program of their own: the same generated globes drawn with
// OpenGL ES 2 through EGL without a display (Mesa's software drivers, chosen by the environment
// before start: GALLIUM_DRIVER, LP_NUM_THREADS), and the same tile streams decoded to RGB by
// libjpeg directly.
//
// usage: zeq_peer_bench gl|jpeg [benchmark options]
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include "bench_scene.h"

namespace {

using bench_scene::View;

// ---- OpenGL ES ----------------------------------------------------------------------------------

bool StartGl()
{
    // eglGetPlatformDisplayEXT is an extension entry point, so it is fetched at run time; a null
    // result means the EGL library lacks it, and main then reports that no context could be made.
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay)
        return false;
    // The Mesa surfaceless platform gives a display with no window system behind it; which
    // software driver serves it is settled by the environment before this call.
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return false;
    // The API must be bound before the context is created, or eglCreateContext would make a
    // context for the default API instead of OpenGL ES.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // No config is passed and no surface is ever made, so the default framebuffer has nothing
    // behind it; every draw must go through a framebuffer object, which UseFramebuffer provides.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// The engine's 3x4 view matrix arrives as three rows, so each clip coordinate is one dot product
// with (position, 1). In the orthographic branch z maps from [-1, 0] to [-1, 1]: z = -1 gives -1
// and z = 0 gives 1. The shade is the cosine between the light and the direction from the origin
// to the vertex, scaled by gain and clamped to [0, 1]; unshaded draws pass 1.
const char* kVertexShader = R"(
uniform vec4 rowX;
uniform vec4 rowY;
uniform vec4 rowZ;
uniform float perspective;
uniform vec3 light;
uniform float gain;
uniform float shaded;
attribute vec3 position;
attribute vec2 texel;
varying vec2 uv;
varying float shade;
void main() {
    vec4 p = vec4(position, 1.0);
    vec3 c = vec3(dot(rowX, p), dot(rowY, p), dot(rowZ, p));
    // Clip space of the engine: visible |x|, |y| <= -z in perspective; z in [-1, 0] otherwise.
    gl_Position = perspective > 0.5 ? vec4(c.x, c.y, 0.0, -c.z) : vec4(c.x, c.y, 2.0 * c.z + 1.0, 1.0);
    uv = texel;
    shade = shaded > 0.5 ? clamp(gain * dot(normalize(position), light), 0.0, 1.0) : 1.0;
}
)";

// The texel is darkened by blend times the missing light. With blend 0.5 and shade 0.2 the factor
// is 1 - 0.5 * 0.8 = 0.6, and a fully lit or unshaded vertex (shade 1) leaves the texel unchanged.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D tile;
uniform float blend;
varying vec2 uv;
varying float shade;
void main() {
    vec4 t = texture2D(tile, uv);
    gl_FragColor = vec4(t.rgb * (1.0 - blend * (1.0 - shade)), 1.0);
}
)";

// A shader that fails to compile ends the whole process, after printing at most 1023 characters of
// its log.
GLuint Compile(GLenum kind, const char* source)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "peer: shader: %s\n", log);
        std::exit(1);
    }
    return s;
}

// Uniform and attribute locations, looked up once when the program is built so the draws never
// search for them by name.
struct GlProgram {
    GLuint program = 0;
    GLint rowX, rowY, rowZ, perspective, light, gain, shaded, blend, tile;
    GLint position, texel;
};

// The program is built lazily on the first call and kept in a static for the rest of the run; this
// needs a current context, so it must not be called before StartGl succeeds.
GlProgram& Program()
{
    static GlProgram p;
    if (!p.program) {
        p.program = glCreateProgram();
        glAttachShader(p.program, Compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(p.program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glLinkProgram(p.program);
        glUseProgram(p.program);
        p.rowX = glGetUniformLocation(p.program, "rowX");
        p.rowY = glGetUniformLocation(p.program, "rowY");
        p.rowZ = glGetUniformLocation(p.program, "rowZ");
        p.perspective = glGetUniformLocation(p.program, "perspective");
        p.light = glGetUniformLocation(p.program, "light");
        p.gain = glGetUniformLocation(p.program, "gain");
        p.shaded = glGetUniformLocation(p.program, "shaded");
        p.blend = glGetUniformLocation(p.program, "blend");
        p.tile = glGetUniformLocation(p.program, "tile");
        p.position = glGetAttribLocation(p.program, "position");
        p.texel = glGetAttribLocation(p.program, "texel");
    }
    return p;
}

// One texture per tile; the faces of a tile are one draw.
struct GlModel {
    // One interleaved vertex buffer of five floats per vertex: x, y, z, then u, v. A value of 0
    // means the model has not been uploaded yet, which ModelFor relies on.
    GLuint buffer = 0;
    // A run of vertices that share one texture: first and count are in vertices, not floats, as
    // glDrawArrays takes them.
    struct Range {
        GLuint texture;
        GLint first;
        GLsizei count;
    };
    std::vector<Range> ranges;
};

// The decoder uses libjpeg's standard error manager, whose default error handler exits the
// process, so a corrupt tile ends the run instead of returning.
std::vector<uint8_t> DecodeRgb(const std::vector<uint8_t>& jpeg, int* w, int* h)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    // Set after the header is read and before decompression starts, so grayscale or YCbCr sources
    // also come out as three bytes per pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *w = int(cinfo.output_width);
    *h = int(cinfo.output_height);
    // The output size is only known once decompression has started, which is why the buffer is
    // sized here and not earlier.
    std::vector<uint8_t> rgb(size_t(*w) * size_t(*h) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is written straight into its row of the tightly packed buffer: row r
        // starts at byte r * width * 3.
        JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * size_t(*w) * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// Uploads a globe: every tile decoded and packed to RGB565, one texture each, and the faces.
GlModel MakeGlModel(const globe_writer::Model& model)
{
    GlModel m;
    // Maps a tile id to its index in model.tiles; if two tiles share an id, the later one wins and
    // receives the faces.
    std::map<int32_t, size_t> tileOf;
    std::vector<GLuint> textures(model.tiles.size());
    // All names are generated at once; texture t belongs to tile t, the same index the ranges use
    // below.
    glGenTextures(GLsizei(textures.size()), textures.data());
    for (size_t t = 0; t < model.tiles.size(); ++t) {
        tileOf[model.tiles[t].id] = t;
        int w = 0, h = 0;
        const std::vector<uint8_t> rgb = DecodeRgb(model.tiles[t].jpeg, &w, &h);
        std::vector<uint16_t> texels(size_t(w) * size_t(h));
        // RGB565 keeps the top 5, 6 and 5 bits of each channel: (255, 128, 64) becomes (31 << 11)
        // | (32 << 5) | 8 = 64520.
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint16_t(((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) | (rgb[3 * i + 2] >> 3));
        glBindTexture(GL_TEXTURE_2D, textures[t]);
        // Rows of 16-bit texels are 2 * width bytes long; with the default alignment of 4, an odd
        // width would make GL expect padding at the end of every row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
        // Without mipmaps the minification filter must not use them, or the texture is incomplete;
        // OpenGL ES 2 also needs clamp-to-edge for textures whose sides are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Faces grouped by tile: position and texel coordinate per corner.
    std::vector<std::vector<float>> perTile(model.tiles.size());
    // Faces whose tile id matches no tile are dropped without notice.
    for (const auto& f : model.faces) {
        const auto it = tileOf.find(f.tileId);
        if (it == tileOf.end())
            continue;
        const auto& tile = model.tiles[it->second];
        for (int k = 0; k < 3; ++k) {
            // corner holds indexes into model.vertices; each face adds three whole vertices,
            // because nothing is shared between faces in this layout.
            const auto& v = model.vertices[size_t(f.corner[k])];
            auto& out = perTile[it->second];
            // Texel coordinates point at texel centres: u = 0 on a 256-wide tile gives 0.5 / 256,
            // so nearest sampling hits texel 0 and never falls across its edge.
            out.insert(out.end(), {float(v.x), float(v.y), float(v.z), (f.u[k] + 0.5f) / tile.width,
                                   (f.v[k] + 0.5f) / tile.height});
        }
    }
    std::vector<float> all;
    for (size_t t = 0; t < perTile.size(); ++t) {
        // Ranges are cut as the tile groups are joined. If tile 0 contributes 12 faces (36
        // vertices, 180 floats), tile 1 starts at vertex 36; a tile without faces still gets a
        // range, with a count of 0.
        m.ranges.push_back({textures[t], GLint(all.size() / 5), GLsizei(perTile[t].size() / 5)});
        all.insert(all.end(), perTile[t].begin(), perTile[t].end());
    }
    glGenBuffers(1, &m.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.buffer);
    // The data is uploaded once as static, and the buffer stays bound when the function returns.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(all.size() * sizeof(float)), all.data(), GL_STATIC_DRAW);
    return m;
}

// One uploaded model per density, built on first use and kept until the process ends; the buffer
// test tells a freshly default-built map slot apart from a finished model.
GlModel& ModelFor(int density)
{
    static std::map<int, GlModel> models;
    GlModel& m = models[density];
    if (!m.buffer)
        m = MakeGlModel(bench_scene::MakeGlobe(density));
    return m;
}

// Each frame size gets one framebuffer, backed by an RGB565 renderbuffer and created on first use.
// It has no depth attachment, which matches the disabled depth test; an incomplete framebuffer
// ends the process.
void UseFramebuffer(int width, int height)
{
    static std::map<std::pair<int, int>, GLuint> framebuffers;
    GLuint& fb = framebuffers[{width, height}];
    if (!fb) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, width, height);
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            std::fprintf(stderr, "peer: framebuffer incomplete\n");
            std::exit(1);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glViewport(0, 0, width, height);
}

int64_t FilledPixels(int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // Reading back as RGBA bytes is the one format and type pair that OpenGL ES 2 always supports,
    // whatever the renderbuffer format.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int64_t n = 0;
    // A pixel counts as filled when any colour channel is nonzero, that is, when it differs from
    // the black clear colour; a texel that is itself black is counted as empty.
    for (size_t i = 0; i < rgba.size(); i += 4)
        n += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
    return n;
}

// Sets all the state that DrawGl depends on: program, framebuffer, uniforms, vertex layout and
// fixed-function state. DrawGl changes none of it, so one call serves any number of frames after
// it.
void SetUpDraw(const GlModel& model, bench_scene::FrameSize size, bool perspective, bool shaded, View kind,
               double turn = 0)
{
    GlProgram& p = Program();
    UseFramebuffer(size.width, size.height);
    ViewTransform view;
    bench_scene::MakeView(&view, size.width, size.height, perspective, kind, turn);
    const ShadeParams sun = bench_scene::Sun();
    glUseProgram(p.program);
    // view.m is read as rows of four, so elements 0-3, 4-7 and 8-11 fill the three rows; a fourth
    // row is never used.
    glUniform4f(p.rowX, float(view.m[0]), float(view.m[1]), float(view.m[2]), float(view.m[3]));
    glUniform4f(p.rowY, float(view.m[4]), float(view.m[5]), float(view.m[6]), float(view.m[7]));
    glUniform4f(p.rowZ, float(view.m[8]), float(view.m[9]), float(view.m[10]), float(view.m[11]));
    glUniform1f(p.perspective, perspective ? 1.0f : 0.0f);
    // The sun vector is negated, so the shade is positive where the direction from the globe's
    // centre points against (lightX, lightY, lightZ).
    glUniform3f(p.light, float(-sun.lightX), float(-sun.lightY), float(-sun.lightZ));
    glUniform1f(p.gain, float(sun.gain));
    glUniform1f(p.shaded, shaded ? 1.0f : 0.0f);
    glUniform1f(p.blend, float(sun.blend));
    // The sampler reads texture unit 0, the default active unit, which is where DrawGl binds each
    // tile's texture.
    glUniform1i(p.tile, 0);
    glBindBuffer(GL_ARRAY_BUFFER, model.buffer);
    glEnableVertexAttribArray(GLuint(p.position));
    glEnableVertexAttribArray(GLuint(p.texel));
    // Vertices are 20 bytes apart (five floats); the texel coordinates start 12 bytes into each
    // one.
    glVertexAttribPointer(GLuint(p.position), 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(GLuint(p.texel), 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    // There is no depth buffer, so only back-face culling, with counterclockwise triangles facing
    // the front, removes the faces turned away from the viewer.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glClearColor(0, 0, 0, 1);
}

void DrawGl(const GlModel& model)
{
    // The clear is part of every frame, so its cost is counted in each timed draw.
    glClear(GL_COLOR_BUFFER_BIT);
    for (const auto& r : model.ranges) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        // One draw per tile, because each tile has its own texture.
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    // glFinish waits until rendering is complete, so the timing covers the drawing itself and not
    // just the handing over of commands.
    glFinish();
}

void Frame(benchmark::State& state, bench_scene::FrameSize size, int density, bool perspective, bool shaded, View kind)
{
    // Building the model, the program and the framebuffer, plus a first untimed draw, all happen
    // before the timed loop so the loop measures only warm frames.
    GlModel& model = ModelFor(density);
    SetUpDraw(model, size, perspective, shaded, kind);
    DrawGl(model);
    // The fill count is taken once, from the untimed frame; the view does not change, so the timed
    // frames draw the same pixels.
    const int64_t filled = FilledPixels(size.width, size.height);
    for (auto _ : state)
        DrawGl(model);
    state.counters["filled"] = double(filled);
    state.counters["faces"] = bench_scene::FacesFor(density);
}

// The peer's cold start on the rotation globe: its first frame takes every tile (decoded, packed
// and uploaded) before drawing; then one warm frame of the same view.
void ColdRotation(benchmark::State& state)
{
    // The globe's geometry is generated outside the loop; only decoding, packing and uploading
    // count toward the first frame.
    const globe_writer::Model globe = bench_scene::MakeRotationGlobe();
    double firstFrame = 0, warm = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        GlModel model = MakeGlModel(globe);
        // Program and framebuffer are static caches, so only the first run that reaches this point
        // pays for creating them.
        SetUpDraw(model, {1024, 768}, true, false, View::Default);
        DrawGl(model);
        const auto t1 = std::chrono::steady_clock::now();
        DrawGl(model);
        const auto t2 = std::chrono::steady_clock::now();
        firstFrame += std::chrono::duration<double, std::milli>(t1 - t0).count();
        warm += std::chrono::duration<double, std::milli>(t2 - t1).count();
        // The buffer and textures are deleted so each run starts without a model; the program and
        // framebuffer stay cached.
        glDeleteBuffers(1, &model.buffer);
        for (const auto& r : model.ranges)
            glDeleteTextures(1, &r.texture);
    }
    // The totals are divided by the number of runs, which main fixes at one for this benchmark.
    const double runs = double(state.iterations());
    state.counters["first_frame_ms"] = firstFrame / runs;
    state.counters["warm_frame_ms"] = warm / runs;
}

// ---- libjpeg ----------------------------------------------------------------------------------

void Decode(benchmark::State& state, int size, bool subsampled, unsigned flags)
{
    // The tile is encoded once; the loop times decoding alone.
    const std::vector<uint8_t> jpeg = bench_scene::EncodeTile(size, subsampled);
    std::vector<uint8_t> rgb(size_t(size) * size_t(size) * 3);
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    // One decompressor is created and reused across all iterations, so its setup and teardown stay
    // out of the measured time.
    jpeg_create_decompress(&cinfo);
    for (auto _ : state) {
        // The memory source is pointed at the same bytes again for each iteration, because
        // finishing a decompression uses up the previous input.
        jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_RGB;
        // Bits 2-3 of flags choose the DCT: 4 and 5 give (flags >> 2) & 3 = 1 and so JDCT_IFAST,
        // while 0 and 1 give 0 and so JDCT_ISLOW.
        cinfo.dct_method = ((flags >> 2) & 3) == 1 ? JDCT_IFAST : JDCT_ISLOW;
        cinfo.dither_mode = JDITHER_NONE;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * size_t(size) * 3];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    // Pixels decoded per iteration, for rate reporting.
    state.counters["pixels"] = double(size) * size;
}

} // namespace

int main(int argc, char** argv)
{
    // The first argument chooses the mode; anything else, or no argument, prints the usage and
    // exits with status 2.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "gl" && mode != "jpeg") {
        std::fprintf(stderr, "usage: zeq_peer_bench gl|jpeg [benchmark options]\n");
        return 2;
    }
    // The mode is shifted off so that it takes the place of the program name, and Google Benchmark
    // sees only its own options after it.
    --argc;
    ++argv;
    if (mode == "gl") {
        if (!StartGl()) {
            std::fprintf(stderr, "peer: no EGL context without a display\n");
            return 1;
        }
        // Prints which renderer the environment selected, so each result can be matched to the
        // driver that produced it.
        std::fprintf(stderr, "peer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // Each frame case from the shared scene list becomes one benchmark, named the way the
        // engine benchmark names the same case.
        for (const bench_scene::FrameCase& c : bench_scene::FrameCases())
            benchmark::RegisterBenchmark(
                bench_scene::FrameName(c.size, c.density, c.perspective, c.shaded, c.view).c_str(), Frame, c.size,
                c.density, c.perspective, c.shaded, c.view)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.1);
        // Registered with a single iteration, so the first-frame figure reflects one truly cold
        // upload.
        benchmark::RegisterBenchmark("rotation/1024x768/65536/cold", ColdRotation)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    } else {
        // For each tile size: both subsampling settings, each with the four flag values (two of
        // each DCT choice).
        for (int size : bench_scene::TileSizes())
            for (bool sub : {false, true})
                for (unsigned flags : {0u, 1u, 4u, 5u})
                    benchmark::RegisterBenchmark(bench_scene::DecodeName(size, sub, flags).c_str(), Decode, size, sub,
                                                 flags)
                        ->Unit(benchmark::kMicrosecond)
                        ->MinTime(0.1);
    }
    // Google Benchmark parses and removes its options from argc and argv before the registered
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
