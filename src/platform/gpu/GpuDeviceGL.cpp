// The 3D device over OpenGL 3.3 core, keeping to what OpenGL ES 3.0 has.
//
// Features implemented:
//   - a context through SDL2 on the main window; functions through libepoxy
//   - the back buffer is a framebuffer object of the requested size (with a
//     multisampled colour buffer when asked); Present resolves it, scales it
//     to the window and swaps, so every target, back buffer included, keeps
//     its rows top down and reads back without flipping
//   - lost while the window is minimised, not reset afterwards until Reset,
//     which puts every state back to its default
//   - render states: depth enable/write/function, cull mode, fill mode,
//     alpha test, alpha blending with factors and operation, colour write
//     mask, texture factor, lighting, ambient, colour vertex with the four
//     material sources, local viewer, normalised normals, specular enable
//   - two texture stages: every colour and alpha operation of the classic
//     list except the bump, dot-product and multiply-add ones; arguments
//     diffuse, current, texture, factor, specular with complement and
//     alpha-replicate modifiers; coordinate index; the two-coordinate
//     texture transform
//   - eight lights (directional, point, spot), material, transforms
//   - textures A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4
//     with a copy in memory; unlocking uploads the locked region only
//   - render-target textures and surfaces, depth-stencil surfaces,
//     off-screen plain surfaces, StretchRect, GetRenderTargetData (read
//     through a pixel-pack buffer)
//   - vertex formats of position, normal, diffuse colour, one or two
//     coordinate pairs; static and dynamic vertex and index buffers
//   - sampler address modes (wrap, mirror, clamp) and point/linear filters
// Not implemented: fog, flat shading, point sprites, stencil operations,
// texture coordinate generation, mipmaps (one level), the TEMP result
// argument.
//
// Desktop-only calls (left out or replaced on an ES build): glPolygonMode
// for wireframe and point fill.  Everything else is in OpenGL ES 3.0.
//
// All state lives in one struct reached through State().  OpenGL calls go
// through GL() so that they are counted for the benchmark.
#include "platform/gpu/GpuDevice.h"
#include "platform/window/PlatformWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gpu_shaders.h"   // kGpuFixedVert, kGpuFixedFrag, generated from shaders/

namespace {
// ====================================================================== state
struct GlSurface;
// The four resource types are declared ahead because DeviceState keeps pointers to them before
// their definitions.
struct GlTexture;
struct GlVertexBuffer;
struct GlIndexBuffer;

// Uniform locations are looked up once for each variant by BuildProgram. A name the variant's
// shaders do not use gets -1, and OpenGL ignores uniform calls made with -1, so ApplyUniforms can
// send every group without asking which uniforms the variant has.
struct Uniforms {
    GLint worldView, projection, normalMatrix, halfPixel, flipY;
    GLint globalAmbient, matDiffuse, matAmbient, matSpecular, matEmissive, matPower;
    // The light locations name arrays. ApplyUniforms fills only their first n elements, one per
    // enabled light, packed in index order.
    GLint lightType, lightPosition, lightDirection, lightDiffuse, lightSpecular, lightAmbient, lightAttenuation,
        lightSpot;
    GLint texTransform, texture0, texture1, textureFactor, alphaRef;
};

// A program variant: the switches compiled into it (see the shaders).
constexpr int kKeyWords = 5;
// Word 0 holds the lighting, coordinate, texture and alpha-test switches. Words 1 and 3 hold a
// stage's colour operation, two colour arguments and alpha operation, a byte each. Words 2 and 4
// hold its two alpha arguments. MakeKey packs this layout and Defines unpacks it, so the two must
// change together.
struct ProgramKey {
    uint32_t w[kKeyWords] = {};
    // The defaulted equality compares all five words, which is how SelectProgram recognises a
    // variant it has already built.
    bool operator==(const ProgramKey&) const = default;
};
// A linked variant. Its uniform locations are copied into State().u when it is put in use.
struct Program {
    ProgramKey key;
    GLuint name = 0;
    Uniforms u{};
};

// Each bit marks a group of uniforms or OpenGL state that must be sent again. Setters only raise
// bits, and PrepareDraw clears them all once a draw has been fully prepared. DIRTY_ALL raises
// every bit, as at creation, Reset and Present.
enum Dirty : uint32_t {
    DIRTY_TRANSFORM = 1, DIRTY_LIGHTS = 2, DIRTY_MATERIAL = 4, DIRTY_LIGHTING = 8, DIRTY_STAGES = 16,
    DIRTY_TEXTRANSFORM = 32, DIRTY_VIEWPORT = 64, DIRTY_FIXED = 128, DIRTY_SAMPLERS = 256, DIRTY_ATTRIBS = 512,
    DIRTY_TEXTURES = 1024, DIRTY_ALL = 0xFFFFFFFF,
};

// What was last sent to OpenGL for the fixed parts, so unchanged values
// are never sent twice.
struct AppliedGl {
    // A value of -1 here (and the all-ones values below) marks a setting whose OpenGL value is not
    // known. The next Changed call then sees a difference and sends it.
    int depthTest = -1, depthMask = -1, depthFunc = -1, cull = -1, cullFace = -1, frontFace = -1, fill = -1;
    int blend = -1, blendSrc = -1, blendDst = -1, blendOp = -1, colorMask = -1;
    int blendSrcAlpha = -1, blendDstAlpha = -1, blendOpAlpha = -1;
    // One texture name per unit 0 and 1. Unit 0 is shared with texture uploads, which bind through
    // BindForUpload.
    GLuint textures[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    GLuint framebuffer = 0xFFFFFFFF;
    // ApplyViewport compares only position and size. The all-ones x makes the first comparison
    // after a reset always send the viewport.
    GpuViewport viewport{0xFFFFFFFF, 0, 0, 0, 0, 0};
};

// The single instance is created by GpuCreateDevice and deleted by the device's destructor.
// Resource destructors check gState first, so objects released after the device make no OpenGL
// calls.
struct DeviceState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = false;
    GpuPresentParams params;
    // While lost, draws and clears return success without drawing, and Present fails. needsReset
    // keeps TestCooperativeLevel reporting not-reset until Reset clears both flags. inScene is
    // checked only by BeginScene and EndScene.
    bool lost = false, needsReset = false, inScene = false;
    char lastError[256] = {};
    GpuCounters counters;

    std::vector<Program> programs;   // every variant built so far; a handful in practice
    // -1 makes the next SelectProgram search again and issue glUseProgram. It is set after Present
    // and BuildPresentProgram, which put other programs in use.
    int program = -1;                // the one in use
    // vao is the one vertex array for all drawing, so it holds the attribute setup and the element
    // binding. samplers carry the sampler states of units 0 and 1. packBuffer is reused by every
    // read-back. resolveFbo and resolveColor are the single-sampled copy made by Resolve.
    GLuint vao = 0, samplers[2] = {}, packBuffer = 0, resolveFbo = 0, resolveColor = 0;   // resolveColor: a texture
    GLuint presentProgram = 0, presentVao = 0;   // draws the back buffer into the window
    // The size of the resolve texture. Resolve keeps reusing it as long as the target it resolves
    // has this size.
    uint32_t resolveWidth = 0, resolveHeight = 0;
    // The locations of the program in use, copied from its Program entry so uniform calls need no
    // lookup.
    Uniforms u{};
    GlSurface* backBuffer = nullptr;       // colour, owned
    GlSurface* backDepth = nullptr;        // automatic depth-stencil, owned
    GlSurface* target = nullptr;           // current colour target (back buffer when null)
    // Null means no depth surface, and ApplyFixed then keeps depth testing off. DefaultStates and
    // the destruction of a current depth surface point it back at backDepth.
    GlSurface* depth = nullptr;            // current depth-stencil

    // These hold engine state values by index: 256 render states, 8 stages of 33 stage states, and
    // 8 samplers of 14 states. The setters reject indices past these sizes. Only stages and
    // samplers 0 and 1 ever reach OpenGL.
    uint32_t rs[256] = {};
    uint32_t tss[8][33] = {};
    uint32_t samp[8][14] = {};
    // Only texture[0] and texture[1] are sent, together as one array of two matrices.
    GpuMatrix world, view, projection, texture[8];
    GpuMaterial material;
    GpuLight lights[8];
    // Only enabled lights reach the shaders. Their count is part of the program key.
    bool lightOn[8] = {};
    GpuTexture* textures[8] = {};
    GpuViewport viewport;
    // Vertex format bits accepted by GpuVertexSize. They drive both the attribute layout and the
    // key's material sources.
    uint32_t fvf = 0;
    GlVertexBuffer* stream = nullptr;
    // Byte offset and stride from SetStreamSource. A zero stride makes PrepareDraw refuse every
    // draw.
    uint32_t streamOffset = 0, streamStride = 0;
    GlIndexBuffer* indices = nullptr;
    // It starts at DIRTY_ALL so that the first draw sends everything.
    uint32_t dirty = DIRTY_ALL;
    // Vertex attribute setup last made: buffer, format, first byte.
    GLuint attribBuffer = 0xFFFFFFFF;
    // ApplyAttributes compares these so attribute pointers are set again only when buffer, format,
    // stride or first byte change. The all-ones values force the next setup.
    uint32_t attribFvf = 0xFFFFFFFF, attribStride = 0, attribBase = 0xFFFFFFFF;
    AppliedGl applied;
    // A function pointer, so the minimised test can be replaced. By default it asks the platform
    // window.
    bool (*minimized)() = PlatWindowIsMinimized;
};

// Null while no device exists. State() and the GL macro dereference it, so they may run only while
// a device lives.
DeviceState* gState = nullptr;
// Kept outside DeviceState so GpuLastError can still report why creation failed after the state
// was deleted.
char gLastError[256] = {};
// Filled by the device's destructor so GpuGetCounters still answers after the device is gone.
GpuCounters gIdleCounters;

DeviceState& State() { return *gState; }

// Counts the call for the benchmark, then evaluates it. The comma operator passes the call's
// result through, so GL(glCreateShader(...)) still yields the shader name.
#define GL(call) (++gState->counters.glCalls, call)

// A null text stores an empty message. The copy is cut to 255 characters and is always terminated.
void SetLastError(const char* text)
{
    SDL_strlcpy(gLastError, text ? text : "", sizeof gLastError);
}

// Render states hold floats as their bit pattern in a uint32_t. memcpy copies the bits without an
// aliasing cast.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The bytes per pixel of the colour formats kept in memory. Returning 0 marks any other format,
// which the create calls reject. Example: a 64×64 R5G6B5 texture keeps 64 × 64 × 2 = 8192 bytes.
int BytesPerPixel(uint32_t format)
{
    switch (format) {
    case GPUFMT_A8R8G8B8: case GPUFMT_X8R8G8B8: return 4;
    case GPUFMT_R5G6B5: case GPUFMT_X1R5G5B5: case GPUFMT_A1R5G5B5: case GPUFMT_A4R4G4B4: return 2;
    default: return 0;
    }
}

// ====================================================================== resources
struct GlSurface final : GpuSurface {
    // COLOR_TARGET is a renderbuffer target. TEXTURE_LEVEL is the framebuffer over a render-target
    // texture and is owned by that texture. DEPTH is a depth-stencil renderbuffer with no
    // framebuffer of its own. PLAIN lives only in memory. BACK_BUFFER marks the device's own
    // colour and depth, owned by the state.
    enum Kind { COLOR_TARGET, TEXTURE_LEVEL, DEPTH, PLAIN, BACK_BUFFER } kind;
    // samples is 0 for single sampling and the multisample count otherwise. BindTarget attaches a
    // depth surface only when its count equals the target's.
    uint32_t width, height, format, samples = 0;
    GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;   // renderbuffers
    GLuint colorTexture = 0;                              // the back buffer's colour when not multisampled
    GlTexture* parent = nullptr;                          // texture levels
    std::vector<uint8_t> memory;                          // plain surfaces
    bool locked = false;

    GlSurface(Kind k, uint32_t w, uint32_t h, uint32_t f) : kind(k), width(w), height(h), format(f) {}
    // Drops the state's pointers to this surface. A current target falls back to the back buffer
    // (null). A current depth falls back to the automatic depth, or to null when that automatic
    // depth is itself being destroyed. The applied framebuffer is marked unknown when it was this
    // one.
    ~GlSurface() override
    {
        if (!gState) return;
        if (gState->target == this) gState->target = nullptr;
        if (gState->depth == this) gState->depth = this == gState->backDepth ? nullptr : gState->backDepth;
        if (fbo) GL(glDeleteFramebuffers(1, &fbo));
        if (colorBuffer) GL(glDeleteRenderbuffers(1, &colorBuffer));
        if (depthBuffer) GL(glDeleteRenderbuffers(1, &depthBuffer));
        if (colorTexture) GL(glDeleteTextures(1, &colorTexture));
        if (gState->applied.framebuffer == fbo) gState->applied.framebuffer = 0xFFFFFFFF;
    }
    void Release() override
    {
        // Texture levels are deleted by their texture, and back-buffer surfaces by MakeBackBuffer
        // and the device destructor, so releasing them does nothing.
        if (kind != TEXTURE_LEVEL && kind != BACK_BUFFER) delete this;
    }
    int LockRect(GpuLockedRect* out, const GpuRect* rect, uint32_t) override
    {
        // Only plain surfaces live in memory. A second lock before unlocking fails.
        if (kind != PLAIN || locked || !out) return GPU_ERR_INVALID_CALL;
        int bpp = BytesPerPixel(format);
        // Only the rectangle's top-left corner is used: bits point at it and pitch is a full row.
        // Example: a 64-wide A8R8G8B8 surface locked at left 2, top 3 gives pitch 256 and an
        // offset of 3 × 256 + 2 × 4 = 776 bytes.
        int32_t x = rect ? rect->left : 0, y = rect ? rect->top : 0;
        if (x < 0 || y < 0 || uint32_t(x) >= std::max(width, 1u) || uint32_t(y) >= std::max(height, 1u))
            return GPU_ERR_INVALID_CALL;
        out->pitch = int32_t(width) * bpp;
        out->bits = memory.data() + size_t(y) * out->pitch + size_t(x) * bpp;
        locked = true;
        return GPU_OK;
    }
    // Nothing is uploaded, because a plain surface's memory is the surface itself.
    int UnlockRect() override
    {
        if (!locked) return GPU_ERR_INVALID_CALL;
        locked = false;
        return GPU_OK;
    }
    uint32_t GetWidth() const override { return width; }
    uint32_t GetHeight() const override { return height; }
    uint32_t GetFormat() const override { return format; }
};

// A texture of one level: an OpenGL texture plus, except for render targets, a copy in memory.
// Locks write into the copy and unlocking uploads the locked part.
struct GlTexture final : GpuTexture {
    uint32_t width, height, format;
    bool renderTarget;
    GLuint name = 0;
    std::vector<uint8_t> memory;        // the copy in memory (not for render targets)
    GlSurface* level0 = nullptr;        // render targets: the framebuffer over the texture
    // The rectangle of the current lock, which UnlockRect uploads.
    GpuRect lockedRect;
    bool locked = false, lockedReadOnly = false;

    GlTexture(uint32_t w, uint32_t h, uint32_t f, bool rt) : width(w), height(h), format(f), renderTarget(rt) {}
    // Unbinds the texture from every stage and marks any unit that showed it as unknown, so the
    // next draw binds again. It also deletes its render-target level, whose Release does nothing.
    ~GlTexture() override
    {
        if (!gState) return;
        for (GpuTexture*& bound : gState->textures)
            if (bound == this) bound = nullptr;
        for (GLuint& applied : gState->applied.textures)
            if (applied == name) applied = 0xFFFFFFFF;
        delete level0;
        if (name) GL(glDeleteTextures(1, &name));
    }
    int LockRect(uint32_t level, GpuLockedRect* out, const GpuRect* rect, uint32_t flags) override
    {
        // Only level 0 can be locked, one lock at a time. Render-target textures cannot be locked
        // at all, because they have no memory copy.
        if (level != 0 || locked || !out || renderTarget) return GPU_ERR_INVALID_CALL;
        // Rectangles are half-open: right and bottom lie one past the last pixel, so the whole
        // texture is {0, 0, width, height}. Example: on a 64-wide texture, left 60 and right 64
        // lock 4 columns, while right 65, or right equal to left, fails.
        GpuRect r = rect ? *rect : GpuRect{0, 0, int32_t(width), int32_t(height)};
        if (r.left < 0 || r.top < 0 || r.right > int32_t(width) || r.bottom > int32_t(height) || r.left >= r.right ||
            r.top >= r.bottom)
            return GPU_ERR_INVALID_CALL;
        int bpp = BytesPerPixel(format);
        out->pitch = int32_t(width) * bpp;
        out->bits = memory.data() + size_t(r.top) * out->pitch + size_t(r.left) * bpp;
        lockedRect = r;
        locked = true;
        // A read-only lock skips the upload when it is unlocked.
        lockedReadOnly = (flags & GPULOCK_READONLY) != 0;
        return GPU_OK;
    }
    int UnlockRect(uint32_t level) override;
    uint32_t GetWidth() const override { return width; }
    uint32_t GetHeight() const override { return height; }
    uint32_t GetFormat() const override { return format; }
    // Only render-target textures have a level-0 surface; all other textures return null.
    GpuSurface* GetSurfaceLevel(uint32_t level) override { return level == 0 ? level0 : nullptr; }
};

// Declared ahead because every buffer upload moves the element binding, which this function puts
// back.
void RestoreElementBinding();

// A buffer kept twice, in memory and in OpenGL. Lock hands out the memory, and Unlock uploads just
// the locked range.
struct GlBuffer {
    GLuint name = 0;
    GLenum target;
    std::vector<uint8_t> memory;
    uint32_t lockOffset = 0, lockSize = 0;
    bool locked = false, dynamic = false;

    // Constructing the vector with a size zero-fills it, so Make uploads zeros as the initial
    // contents.
    GlBuffer(GLenum t, uint32_t size, bool dyn) : target(t), memory(size), dynamic(dyn) {}
    int Lock(uint32_t offset, uint32_t size, void** out)
    {
        // An offset equal to the size passes only with a zero size, which then locks nothing.
        if (locked || !out || offset > memory.size()) return GPU_ERR_INVALID_CALL;
        // A zero size locks from the offset to the end. Example: a 1000-byte buffer locked at 200
        // with size 0 gets 800 bytes, while asking for 900 bytes there fails.
        if (size == 0) size = uint32_t(memory.size()) - offset;
        if (size > memory.size() - offset) return GPU_ERR_INVALID_CALL;
        lockOffset = offset, lockSize = size, locked = true;
        *out = memory.data() + offset;
        return GPU_OK;
    }
    int Unlock()
    {
        if (!locked) return GPU_ERR_INVALID_CALL;
        locked = false;
        // Without a device there is nothing to upload to, but the memory copy has already been
        // written.
        if (!gState || lockSize == 0) return GPU_OK;
        GL(glBindBuffer(target, name));
        GL(glBufferSubData(target, lockOffset, lockSize, memory.data() + lockOffset));
        if (target == GL_ARRAY_BUFFER) gState->attribBuffer = 0xFFFFFFFF;   // bound elsewhere now
        else RestoreElementBinding();
        return GPU_OK;
    }
    // Creates the OpenGL buffer with the zeroed memory as contents. Dynamic buffers get the
    // dynamic usage hint. It needs a live device.
    void Make()
    {
        GL(glGenBuffers(1, &name));
        GL(glBindBuffer(target, name));
        GL(glBufferData(target, GLsizeiptr(memory.size()), memory.data(), dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
        if (target == GL_ARRAY_BUFFER) gState->attribBuffer = 0xFFFFFFFF;
        else RestoreElementBinding();
    }
    void Destroy()
    {
        if (gState && name) GL(glDeleteBuffers(1, &name));
    }
};

// Wraps a GlBuffer bound as an array buffer, the only source for vertex attributes.
struct GlVertexBuffer final : GpuVertexBuffer {
    GlBuffer buffer;
    GlVertexBuffer(uint32_t size, bool dynamic) : buffer(GL_ARRAY_BUFFER, size, dynamic) {}
    // Clears the stream if this buffer is current, and marks the attribute setup stale when it
    // used this buffer's name. A buffer later given the same name is therefore bound again.
    ~GlVertexBuffer() override
    {
        if (gState && gState->stream == this) gState->stream = nullptr;
        if (gState && gState->attribBuffer == buffer.name) gState->attribBuffer = 0xFFFFFFFF;
        buffer.Destroy();
    }
    int Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override { return buffer.Lock(offset, size, out); }
    int Unlock() override { return buffer.Unlock(); }
    uint32_t GetSize() const override { return uint32_t(buffer.memory.size()); }
};

// An index buffer whose format, 16 or 32 bits, was checked at creation. DrawIndexedPrimitive reads
// it to pick the index type.
struct GlIndexBuffer final : GpuIndexBuffer {
    GlBuffer buffer;
    uint32_t format;
    GlIndexBuffer(uint32_t size, bool dynamic, uint32_t f) : buffer(GL_ELEMENT_ARRAY_BUFFER, size, dynamic), format(f) {}
    // If this buffer is current, the state forgets it. Draws then fail at the indices check
    // instead of using a deleted buffer.
    ~GlIndexBuffer() override
    {
        if (gState && gState->indices == this) gState->indices = nullptr;
        buffer.Destroy();
    }
    int Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override { return buffer.Lock(offset, size, out); }
    int Unlock() override { return buffer.Unlock(); }
    uint32_t GetSize() const override { return uint32_t(buffer.memory.size()); }
    uint32_t GetFormat() const override { return format; }
};

// The element binding belongs to the vertex array: uploads through it must
// leave the chosen index buffer bound.
void RestoreElementBinding()
{
    // Binding an element buffer writes into the bound vertex array. Binding the one SetIndices
    // chose, or 0, keeps the draw-time binding intact.
    GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gState->indices ? gState->indices->buffer.name : 0));
}

// ---------------------------------------------------------------- texture uploads
// How a format's bytes go to OpenGL as they are (with a swizzle), or false
// when rows must be converted to RGBA first.
bool DirectUpload(uint32_t format, GLenum* internal, GLenum* layout, GLenum* type)
{
    // A8R8G8B8 and X8R8G8B8 keep bytes B, G, R, A in memory. They are uploaded as if R, G, B, A,
    // and SetSwizzle swaps red and blue on sampling. The 1-5-5-5 formats reach the default case
    // and take the converting path in UploadRegion.
    switch (format) {
    case GPUFMT_A8R8G8B8: case GPUFMT_X8R8G8B8:
        *internal = GL_RGBA8, *layout = GL_RGBA, *type = GL_UNSIGNED_BYTE;   // bytes B, G, R, A: swizzled
        return true;
    case GPUFMT_R5G6B5:
        *internal = GL_RGB565, *layout = GL_RGB, *type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    // An A4R4G4B4 word holds A, R, G, B from the top nibble down. Read as 4-4-4-4 RGBA, OpenGL's
    // red gets alpha, green gets red, blue gets green and alpha gets blue, which SetSwizzle maps
    // back.
    case GPUFMT_A4R4G4B4:
        *internal = GL_RGBA4, *layout = GL_RGBA, *type = GL_UNSIGNED_SHORT_4_4_4_4;   // swizzled
        return true;
    default:
        return false;
    }
}

void SetSwizzle(uint32_t format)
{
    // Starts from the identity and applies to the texture bound on unit 0. Formats without alpha
    // read alpha as one, so their unused bits never show. A1R5G5B5 keeps the identity because its
    // conversion writes real RGBA bytes.
    GLint r = GL_RED, g = GL_GREEN, b = GL_BLUE, a = GL_ALPHA;
    if (format == GPUFMT_A8R8G8B8) r = GL_BLUE, b = GL_RED;
    else if (format == GPUFMT_X8R8G8B8) r = GL_BLUE, b = GL_RED, a = GL_ONE;
    else if (format == GPUFMT_A4R4G4B4) r = GL_GREEN, g = GL_BLUE, b = GL_ALPHA, a = GL_RED;
    else if (format == GPUFMT_R5G6B5 || format == GPUFMT_X1R5G5B5) a = GL_ONE;
    GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, r));
    GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, g));
    GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, b));
    GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, a));
}

// Binds on unit 0 and records it in the applied cache, so the next draw knows unit 0 now shows
// this texture and rebinds if it must.
void BindForUpload(GLuint name)
{
    GL(glActiveTexture(GL_TEXTURE0));
    GL(glBindTexture(GL_TEXTURE_2D, name));
    State().applied.textures[0] = name;
}

// Uploads rectangle r from the memory copy. first points at the rectangle's top-left pixel, whose
// rows lie width × bpp bytes apart.
void UploadRegion(GlTexture& t, const GpuRect& r)
{
    BindForUpload(t.name);
    int bpp = BytesPerPixel(t.format);
    const uint8_t* first = t.memory.data() + (size_t(r.top) * t.width + size_t(r.left)) * bpp;
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    GLenum internal, layout, type;
    if (DirectUpload(t.format, &internal, &layout, &type)) {
        // Rows in memory are width × bpp bytes, so an alignment of 4 or 2 always divides them.
        // ROW_LENGTH tells OpenGL the full width so it steps over pixels outside the rectangle,
        // and it is set back to 0 for other uploads.
        GL(glPixelStorei(GL_UNPACK_ALIGNMENT, bpp == 4 ? 4 : 2));
        GL(glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(t.width)));
        GL(glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, layout, type, first));
        GL(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
    } else {   // 1-5-5-5: no such layout in OpenGL ES, so spread to bytes
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int32_t y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(first + size_t(y) * t.width * 2);
            for (int32_t x = 0; x < w; ++x) {
                uint16_t p = row[x];
                uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
                // Red, green and blue are five bits each from bit 10 down, scaled from 0..31 to
                // 0..255. For example, 31 becomes 255 and 16 becomes 16 × 255 / 31 = 131.
                o[0] = uint8_t(((p >> 10) & 31) * 255 / 31);
                o[1] = uint8_t(((p >> 5) & 31) * 255 / 31);
                o[2] = uint8_t((p & 31) * 255 / 31);
                // Only A1R5G5B5 takes its top bit as alpha, all or nothing. X1R5G5B5 is always
                // opaque.
                o[3] = t.format == GPUFMT_A1R5G5B5 ? ((p & 0x8000) ? 255 : 0) : 255;
            }
        }
        GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
        GL(glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()));
    }
    // Counts the source bytes of the rectangle, not the converted RGBA bytes.
    State().counters.uploadedBytes += uint64_t(w) * h * bpp;
}

int GlTexture::UnlockRect(uint32_t level)
{
    // Uploads only the locked rectangle, and only after a writable lock. Without a device, just
    // the memory copy has changed.
    if (level != 0 || !locked) return GPU_ERR_INVALID_CALL;
    locked = false;
    if (!lockedReadOnly && gState) UploadRegion(*this, lockedRect);
    return GPU_OK;
}

// ====================================================================== shader program
GLuint Compile(GLenum kind, const char* defines, const char* body)
{
    // The version line must come first, so it is its own source string ahead of the variant's
    // defines and the shader body. ES contexts get the ES 3.00 header.
    const char* version = State().es ? "#version 300 es\n" : "#version 330 core\n";
    const char* sources[3] = {version, defines, body};
    GLuint shader = GL(glCreateShader(kind));
    GL(glShaderSource(shader, 3, sources, nullptr));
    GL(glCompileShader(shader));
    GLint ok = 0;
    GL(glGetShaderiv(shader, GL_COMPILE_STATUS, &ok));
    // On failure the log, cut to 199 characters, becomes the last error and 0 is returned. Callers
    // treat 0 as failure.
    if (!ok) {
        char log[200] = {};
        GL(glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log));
        SetLastError(log);
        GL(glDeleteShader(shader));
        return 0;
    }
    return shader;
}

// The #define lines of a variant, from its key (laid out by MakeKey).
void Defines(const ProgramKey& k, char* out, size_t size)
{
    // Word 0 bits, low to high: lighting, four bits of light count, normalise, local viewer,
    // specular, four material sources, two coordinate-index switches, two texture-transform
    // switches, two texture-bound switches, then four bits of alpha function. Example: 0x00040003
    // gives LIGHTING 1, LIGHT_COUNT 1 and ALPHA_FUNC 1.
    uint32_t f = k.w[0];
    // A stage's operation word splits into colour operation (low byte), two colour arguments and
    // alpha operation (top byte). Its second word gives the two alpha arguments from its low
    // bytes.
    auto stage = [&](int n, uint32_t ops, uint32_t alphaArgs, char* text, size_t room) {
        snprintf(text, room,
                 "#define STAGE%d_COLOROP %u\n#define STAGE%d_COLORARG1 %u\n#define STAGE%d_COLORARG2 %u\n"
                 "#define STAGE%d_ALPHAOP %u\n#define STAGE%d_ALPHAARG1 %u\n#define STAGE%d_ALPHAARG2 %u\n",
                 n, ops & 255, n, (ops >> 8) & 255, n, (ops >> 16) & 255, n, ops >> 24, n, alphaArgs & 255, n,
                 (alphaArgs >> 8) & 255);
    };
    // Each stage's six lines fit in 400 characters, and the whole block fits the 2000-character
    // buffer BuildProgram passes in.
    char s0[400], s1[400];
    stage(0, k.w[1], k.w[2], s0, sizeof s0);
    stage(1, k.w[3], k.w[4], s1, sizeof s1);
    snprintf(out, size,
             "#define LIGHTING %u\n#define LIGHT_COUNT %u\n#define NORMALIZE %u\n#define LOCAL_VIEWER %u\n"
             "#define SPECULAR %u\n#define DIFFUSE_SOURCE %u\n#define AMBIENT_SOURCE %u\n#define SPECULAR_SOURCE %u\n"
             "#define EMISSIVE_SOURCE %u\n#define TEXCOORD0 %u\n#define TEXCOORD1 %u\n#define TEXTRANSFORM0 %u\n"
             "#define TEXTRANSFORM1 %u\n#define TEXTURE0 %u\n#define TEXTURE1 %u\n#define ALPHA_FUNC %u\n%s%s",
             f & 1, (f >> 1) & 15, (f >> 5) & 1, (f >> 6) & 1, (f >> 7) & 1, (f >> 8) & 1, (f >> 9) & 1,
             (f >> 10) & 1, (f >> 11) & 1, (f >> 12) & 1, (f >> 13) & 1, (f >> 14) & 1, (f >> 15) & 1, (f >> 16) & 1,
             (f >> 17) & 1, (f >> 18) & 15, s0, s1);
}

// Builds the variant; -1 with the reason in the last error.
int BuildProgram(const ProgramKey& key)
{
    DeviceState& s = State();
    char defines[2000];
    Defines(key, defines, sizeof defines);
    // The fragment shader is compiled only after the vertex shader succeeds. On either failure the
    // compiled one is freed and -1 returned, leaving the program list unchanged.
    GLuint vs = Compile(GL_VERTEX_SHADER, defines, kGpuFixedVert);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, defines, kGpuFixedFrag) : 0;
    if (!fs) {
        if (vs) GL(glDeleteShader(vs));
        return -1;
    }
    Program program;
    program.key = key;
    program.name = GL(glCreateProgram());
    GL(glAttachShader(program.name, vs));
    GL(glAttachShader(program.name, fs));
    GL(glLinkProgram(program.name));
    // Attached shaders may be deleted once linked; OpenGL frees them together with the program.
    GL(glDeleteShader(vs));
    GL(glDeleteShader(fs));
    GLint ok = 0;
    GL(glGetProgramiv(program.name, GL_LINK_STATUS, &ok));
    if (!ok) {
        char log[200] = {};
        GL(glGetProgramInfoLog(program.name, sizeof log - 1, nullptr, log));
        SetLastError(log);
        GL(glDeleteProgram(program.name));
        return -1;
    }
    // Each lookup goes through GL, so it is counted like every other call.
    auto at = [&](const char* name) { return GL(glGetUniformLocation(program.name, name)); };
    program.u = Uniforms{at("uWorldView"), at("uProjection"), at("uNormalMatrix"), at("uHalfPixel"), at("uFlipY"),
                         at("uGlobalAmbient"), at("uMatDiffuse"), at("uMatAmbient"), at("uMatSpecular"),
                         at("uMatEmissive"), at("uMatPower"), at("uLightType"), at("uLightPosition"),
                         at("uLightDirection"), at("uLightDiffuse"), at("uLightSpecular"), at("uLightAmbient"),
                         at("uLightAttenuation"), at("uLightSpot"), at("uTexTransform"), at("uTexture0"),
                         at("uTexture1"), at("uTextureFactor"), at("uAlphaRef")};
    // The sampler uniforms are fixed once: texture0 reads unit 0 and texture1 reads unit 1, where
    // ApplySamplersAndTextures binds the stage textures. The program is left in use, and callers
    // set s.program themselves.
    GL(glUseProgram(program.name));
    GL(glUniform1i(program.u.texture0, 0));
    GL(glUniform1i(program.u.texture1, 1));
    s.programs.push_back(program);
    // The returned index stays valid, because programs are only appended and never removed while
    // the device lives.
    return int(s.programs.size()) - 1;
}

// ====================================================================== defaults
void DefaultStates(DeviceState& s)
{
    // Puts every state back to its starting value. It reads params and backDepth, so it must run
    // after MakeBackBuffer has made the back buffer.
    std::memset(s.rs, 0, sizeof s.rs);
    auto set = [&](uint32_t state, uint32_t value) { s.rs[state] = value; };
    set(GPURS_FILLMODE, GPUFILL_SOLID), set(GPURS_SHADEMODE, 2), set(GPURS_ZWRITEENABLE, 1);
    set(GPURS_LASTPIXEL, 1), set(GPURS_SRCBLEND, GPUBLEND_ONE), set(GPURS_DESTBLEND, GPUBLEND_ZERO);
    set(GPURS_CULLMODE, GPUCULL_CCW), set(GPURS_ZFUNC, GPUCMP_LESSEQUAL), set(GPURS_ALPHAFUNC, GPUCMP_ALWAYS);
    set(GPURS_TEXTUREFACTOR, 0xFFFFFFFF), set(GPURS_LIGHTING, 1), set(GPURS_COLORVERTEX, 1);
    set(GPURS_LOCALVIEWER, 1), set(GPURS_DIFFUSEMATERIALSOURCE, GPUMCS_COLOR1);
    set(GPURS_SPECULARMATERIALSOURCE, GPUMCS_COLOR2), set(GPURS_COLORWRITEENABLE, 15);
    set(GPURS_BLENDOP, GPUBLENDOP_ADD), set(GPURS_FOGEND, FloatBits(1.0f)), set(GPURS_FOGDENSITY, FloatBits(1.0f));
    set(GPURS_CLIPPING, 1), set(GPURS_MULTISAMPLEANTIALIAS, 1), set(GPURS_MULTISAMPLEMASK, 0xFFFFFFFF);
    set(GPURS_SRCBLENDALPHA, GPUBLEND_ONE), set(GPURS_DESTBLENDALPHA, GPUBLEND_ZERO), set(GPURS_BLENDOPALPHA, GPUBLENDOP_ADD);
    // Depth testing starts off, as the engine's state cache assumes; it is
    // switched on by whoever draws in depth.
    for (uint32_t stage = 0; stage < 8; ++stage) {
        // Stage 0 modulates the texture by the current colour and takes the texture's alpha. Every
        // later stage starts disabled, and each stage reads the coordinate set with its own
        // number.
        uint32_t* t = s.tss[stage];
        std::memset(t, 0, sizeof s.tss[stage]);
        t[GPUTSS_COLOROP] = stage == 0 ? GPUTOP_MODULATE : GPUTOP_DISABLE;
        t[GPUTSS_COLORARG1] = GPUTA_TEXTURE, t[GPUTSS_COLORARG2] = GPUTA_CURRENT;
        t[GPUTSS_ALPHAOP] = stage == 0 ? GPUTOP_SELECTARG1 : GPUTOP_DISABLE;
        t[GPUTSS_ALPHAARG1] = GPUTA_TEXTURE, t[GPUTSS_ALPHAARG2] = GPUTA_CURRENT;
        t[GPUTSS_TEXCOORDINDEX] = stage;
        t[GPUTSS_COLORARG0] = t[GPUTSS_ALPHAARG0] = t[GPUTSS_RESULTARG] = GPUTA_CURRENT;
        t[GPUTSS_CONSTANT] = 0xFFFFFFFF;
        uint32_t* sm = s.samp[stage];
        std::memset(sm, 0, sizeof s.samp[stage]);
        // Samplers start at wrap addressing with point filtering.
        sm[GPUSAMP_ADDRESSU] = sm[GPUSAMP_ADDRESSV] = sm[GPUSAMP_ADDRESSW] = GPUTADDRESS_WRAP;
        sm[GPUSAMP_MAGFILTER] = sm[GPUSAMP_MINFILTER] = GPUTEXF_POINT;
    }
    s.world = s.view = s.projection = GpuMatrix{};
    for (GpuMatrix& m : s.texture) m = GpuMatrix{};
    s.material = GpuMaterial{};
    for (int i = 0; i < 8; ++i) {
        s.lights[i] = GpuLight{};
        s.lightOn[i] = false;
        s.textures[i] = nullptr;
    }
    // The viewport covers the whole back buffer with depth 0 to 1.
    s.viewport = GpuViewport{0, 0, s.params.width, s.params.height, 0, 1};
    s.target = nullptr;
    s.depth = s.backDepth;
    s.fvf = 0;
    s.stream = nullptr;
    s.indices = nullptr;
    // All bits are raised so the next draw sends every uniform and picks its program again.
    s.dirty = DIRTY_ALL;
}

// ====================================================================== framebuffers
GLuint NewRenderbuffer(GLenum internal, uint32_t w, uint32_t h, uint32_t samples)
{
    // A count above 1 makes multisampled storage, while 0 or 1 make single-sampled storage. The
    // renderbuffer is left bound.
    GLuint rb = 0;
    GL(glGenRenderbuffers(1, &rb));
    GL(glBindRenderbuffer(GL_RENDERBUFFER, rb));
    if (samples > 1) GL(glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), internal, GLsizei(w), GLsizei(h)));
    else GL(glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(w), GLsizei(h)));
    return rb;
}

// A colour texture to draw into and then show with one quad (a blit into
// the window is far slower on software renderers than a textured draw).
GLuint NewColorTexture(uint32_t w, uint32_t h)
{
    GLuint name = 0;
    GL(glGenTextures(1, &name));
    // Bound through BindForUpload so the unit-0 entry of the applied cache stays correct.
    BindForUpload(name);
    GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    // Setting MAX_LEVEL to 0 makes the single level complete without mipmaps. Linear filters suit
    // the scaled drawing in Present.
    GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
    GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    return name;
}

// D24S8 gets combined depth and stencil; every other format gets 16-bit depth only.
GLenum DepthInternal(uint32_t format) { return format == GPUFMT_D24S8 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16; }
GLenum DepthAttachment(uint32_t format)
{
    // D24S8 attaches at the combined point, so it serves both depth and stencil.
    return format == GPUFMT_D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// A null surface names the back buffer, both as the current target and in StretchRect.
GlSurface* TargetOrBack(GlSurface* s) { return s ? s : State().backBuffer; }

// Binds the colour target with the current depth surface attached when it
// is at least as large and has the same sampling.
void BindTarget()
{
    DeviceState& s = State();
    GlSurface* target = TargetOrBack(s.target);
    GL(glBindFramebuffer(GL_FRAMEBUFFER, target->fbo));
    s.applied.framebuffer = target->fbo;
    GlSurface* depth = s.depth;
    // Detaching from the combined point clears both the depth and the stencil attachment, so a
    // depth surface from an earlier bind never stays attached.
    GL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0));
    // Example: a 1024×768 depth surface attaches to an 800×600 target, but a 640×480 one leaves
    // that target without depth. A 4-sample depth never serves a single-sampled target.
    if (depth && depth->width >= target->width && depth->height >= target->height && depth->samples == target->samples)
        GL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, DepthAttachment(depth->format), GL_RENDERBUFFER, depth->depthBuffer));
}

void EnsureTargetBound()
{
    DeviceState& s = State();
    // Binding is skipped while the cache matches. Changes of target or depth mark the cache
    // unknown, which forces BindTarget to reattach depth.
    if (s.applied.framebuffer != TargetOrBack(s.target)->fbo) BindTarget();
}

bool MakeBackBuffer(DeviceState& s)
{
    // The old surfaces are deleted first, so their destructors drop the state's target and depth
    // pointers to them.
    delete s.backBuffer;
    delete s.backDepth;
    s.backBuffer = s.backDepth = nullptr;
    // The size is at least 1×1. Example: multiSampleType 4 gives 4 samples, and 0 or 1 gives
    // single sampling.
    uint32_t w = std::max(1u, s.params.width), h = std::max(1u, s.params.height);
    uint32_t samples = s.params.multiSampleType > 1 ? s.params.multiSampleType : 0;
    auto* back = new GlSurface(GlSurface::BACK_BUFFER, w, h, GPUFMT_X8R8G8B8);
    back->samples = samples;
    GL(glGenFramebuffers(1, &back->fbo));
    GL(glBindFramebuffer(GL_FRAMEBUFFER, back->fbo));
    // A multisampled renderbuffer cannot be sampled, so Present resolves it first. A
    // single-sampled back buffer is a texture Present can draw directly.
    if (samples) {
        back->colorBuffer = NewRenderbuffer(GL_RGBA8, w, h, samples);
        GL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, back->colorBuffer));
    } else {
        back->colorTexture = NewColorTexture(w, h);
        GL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back->colorTexture, 0));
    }
    s.backBuffer = back;
    // The automatic depth is attached here too. BindTarget detaches and reattaches it whenever the
    // back buffer is bound again.
    if (s.params.autoDepthStencil) {
        auto* depth = new GlSurface(GlSurface::BACK_BUFFER, w, h, s.params.depthStencilFormat);
        depth->samples = samples;
        depth->depthBuffer = NewRenderbuffer(DepthInternal(depth->format), w, h, samples);
        GL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, DepthAttachment(depth->format), GL_RENDERBUFFER, depth->depthBuffer));
        s.backDepth = depth;
    }
    s.applied.framebuffer = back->fbo;
    // Reports whether the framebuffer bound above is complete. Callers fail on false.
    return GL(glCheckFramebufferStatus(GL_FRAMEBUFFER)) == GL_FRAMEBUFFER_COMPLETE;
}

// A single-sampled copy of a multisampled target, for reading and showing.
GLuint Resolve(GlSurface* target)
{
    DeviceState& s = State();
    // A single-sampled target is read directly, so its own framebuffer is returned with no copy.
    if (target->samples == 0) return target->fbo;
    // The resolve copy is rebuilt only when its size differs. Example: resolving a 1280×720 back
    // buffer and then a 512×512 target recreates it each time the size alternates.
    if (!s.resolveFbo || s.resolveWidth != target->width || s.resolveHeight != target->height) {
        if (s.resolveFbo) GL(glDeleteFramebuffers(1, &s.resolveFbo));
        if (s.resolveColor) GL(glDeleteTextures(1, &s.resolveColor));
        s.resolveColor = NewColorTexture(target->width, target->height);
        GL(glGenFramebuffers(1, &s.resolveFbo));
        GL(glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo));
        GL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.resolveColor, 0));
        s.resolveWidth = target->width, s.resolveHeight = target->height;
        s.applied.framebuffer = 0xFFFFFFFF;
    }
    GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo));
    GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo));
    GLint w = GLint(target->width), h = GLint(target->height);
    // Both rectangles are the target's full size, as a multisample resolve requires.
    GL(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    // Read and draw framebuffers now differ from what the cache records, so the next draw must
    // bind again.
    s.applied.framebuffer = 0xFFFFFFFF;
    return s.resolveFbo;
}

// ====================================================================== applying state at a draw
GLenum CompareFunc(uint32_t f)
{
    // The engine's comparison value indexes the table directly. Values of 9 and above fall back to
    // always.
    static const GLenum table[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 9 ? table[f] : GL_ALWAYS;
}

// The BOTH factors set both sides from one value, and source picks which half this call returns.
// Unknown values give ONE for the source and ZERO for the destination, so the source replaces what
// is there.
GLenum BlendFactor(uint32_t f, bool source)
{
    switch (f) {
    case GPUBLEND_ZERO: return GL_ZERO;
    case GPUBLEND_ONE: return GL_ONE;
    case GPUBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GPUBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GPUBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GPUBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GPUBLEND_DESTALPHA: return GL_DST_ALPHA;
    case GPUBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GPUBLEND_DESTCOLOR: return GL_DST_COLOR;
    case GPUBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case GPUBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case GPUBLEND_BOTHSRCALPHA: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case GPUBLEND_BOTHINVSRCALPHA: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    case GPUBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case GPUBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return source ? GL_ONE : GL_ZERO;
    }
}

// Any operation not listed adds.
GLenum BlendEquation(uint32_t op)
{
    switch (op) {
    case GPUBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case GPUBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case GPUBLENDOP_MIN: return GL_MIN;
    case GPUBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Reports whether value differs from the cached one and records it. Callers must send the new
// value to OpenGL whenever this returns true, or cache and OpenGL drift apart.
template <typename T>
bool Changed(T& applied, T value)
{
    if (applied == value) return false;
    applied = value;
    return true;
}

// Enables or disables cap only when its cached on/off state differs.
void Toggle(GLenum cap, int& applied, bool on)
{
    if (Changed(applied, on ? 1 : 0)) {
        if (on) GL(glEnable(cap));
        else GL(glDisable(cap));
    }
}

// Runs at every draw. Each setting is compared with the cache, so only changes reach OpenGL.
void ApplyFixed()
{
    DeviceState& s = State();
    AppliedGl& a = s.applied;
    const uint32_t* rs = s.rs;
    bool hasDepth = s.depth != nullptr;
    // Depth testing needs both a current depth surface and ZENABLE. Without a depth surface it
    // stays off whatever ZENABLE says.
    Toggle(GL_DEPTH_TEST, a.depthTest, hasDepth && rs[GPURS_ZENABLE] != 0);
    if (Changed(a.depthMask, rs[GPURS_ZWRITEENABLE] ? 1 : 0)) GL(glDepthMask(rs[GPURS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE));
    if (Changed(a.depthFunc, int(rs[GPURS_ZFUNC]))) GL(glDepthFunc(CompareFunc(rs[GPURS_ZFUNC])));
    uint32_t cull = rs[GPURS_CULLMODE];
    Toggle(GL_CULL_FACE, a.cull, cull == GPUCULL_CW || cull == GPUCULL_CCW);
    // Every target keeps its rows top down, which mirrors the picture in
    // OpenGL's window coordinates: the winding the engine calls clockwise
    // is OpenGL's counter-clockwise.  Culling counter-clockwise (the
    // default) therefore culls OpenGL's clockwise faces.
    if (Changed(a.frontFace, 1)) GL(glFrontFace(GL_CW));
    // The cull face is sent only while culling is on. Its cache keeps the engine's value, so
    // switching culling off and on again sends nothing new.
    if (cull == GPUCULL_CW || cull == GPUCULL_CCW) {
        if (Changed(a.cullFace, int(cull))) GL(glCullFace(cull == GPUCULL_CCW ? GL_FRONT : GL_BACK));
    }
    // Fill mode reaches only desktop contexts. ES contexts keep drawing solid.
    if (!s.es && Changed(a.fill, int(rs[GPURS_FILLMODE]))) {
        GLenum mode = rs[GPURS_FILLMODE] == GPUFILL_WIREFRAME ? GL_LINE : rs[GPURS_FILLMODE] == GPUFILL_POINT ? GL_POINT : GL_FILL;
        GL(glPolygonMode(GL_FRONT_AND_BACK, mode));
    }
    Toggle(GL_BLEND, a.blend, rs[GPURS_ALPHABLENDENABLE] != 0);
    // Factors and equations are sent only while blending is on. While it is off the cache keeps
    // the last values sent, which are still what OpenGL holds.
    if (rs[GPURS_ALPHABLENDENABLE]) {
        // Without the separate alpha states the alpha channel blends as the colour does.
        bool separate = rs[GPURS_SEPARATEALPHABLENDENABLE] != 0;
        uint32_t srcAlpha = separate ? rs[GPURS_SRCBLENDALPHA] : rs[GPURS_SRCBLEND];
        uint32_t dstAlpha = separate ? rs[GPURS_DESTBLENDALPHA] : rs[GPURS_DESTBLEND];
        uint32_t opAlpha = separate ? rs[GPURS_BLENDOPALPHA] : rs[GPURS_BLENDOP];
        // Every Changed call must run so its cache is updated. That is why each one comes before
        // the ||, since short-circuiting would otherwise skip later updates.
        bool factors = Changed(a.blendSrc, int(rs[GPURS_SRCBLEND]));
        factors = Changed(a.blendDst, int(rs[GPURS_DESTBLEND])) || factors;
        factors = Changed(a.blendSrcAlpha, int(srcAlpha)) || factors;
        factors = Changed(a.blendDstAlpha, int(dstAlpha)) || factors;
        if (factors)
            GL(glBlendFuncSeparate(BlendFactor(rs[GPURS_SRCBLEND], true), BlendFactor(rs[GPURS_DESTBLEND], false),
                                   BlendFactor(srcAlpha, true), BlendFactor(dstAlpha, false)));
        bool ops = Changed(a.blendOp, int(rs[GPURS_BLENDOP]));
        ops = Changed(a.blendOpAlpha, int(opAlpha)) || ops;
        if (ops) GL(glBlendEquationSeparate(BlendEquation(rs[GPURS_BLENDOP]), BlendEquation(opAlpha)));
    }
    // Bit 0 is red, bit 1 green, bit 2 blue and bit 3 alpha. Example: 7 writes colour but not
    // alpha.
    uint32_t mask = rs[GPURS_COLORWRITEENABLE] & 15;
    if (Changed(a.colorMask, int(mask))) GL(glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1));
}

void ApplyViewport()
{
    DeviceState& s = State();
    const GpuViewport& v = s.viewport;
    if (s.applied.viewport.x != v.x || s.applied.viewport.y != v.y || s.applied.viewport.width != v.width ||
        s.applied.viewport.height != v.height) {
        GL(glViewport(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height)));   // rows top down: no flip
        s.applied.viewport = v;
    }
    // The half-pixel uniform gets 1/width and 1/height, so an 800×600 viewport sends 0.00125 and
    // about 0.00167, and a zero size sends 0 instead of dividing. These uniforms go to the program
    // in use, so this runs only after SelectProgram.
    GL(glUniform2f(s.u.halfPixel, v.width ? 1.0f / float(v.width) : 0.0f, v.height ? 1.0f / float(v.height) : 0.0f));
    // -1 is always sent, because every target keeps its rows top down.
    GL(glUniform1f(s.u.flipY, -1.0f));
    // The float forms are OpenGL ES (and desktop 4.1); 3.3 has the double ones.
    if (s.es) GL(glDepthRangef(v.minZ, v.maxZ));
    else GL(glDepthRange(v.minZ, v.maxZ));
}

void Vec4(GLint location, const GpuColorValue& c) { GL(glUniform4f(location, c.r, c.g, c.b, c.a)); }

// Splits an 0xAARRGGBB word into floats from 0 to 1. Example: 0x80FF0000 gives red 1, green 0,
// blue 0 and alpha 128/255, about 0.502.
GpuColorValue ColorOf(uint32_t argb)
{
    return {float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f, float(argb & 255) / 255.0f,
            float(argb >> 24) / 255.0f};
}

// Treats v as a row vector with the fourth row as translation. Example: a matrix translating by
// (5, 0, 0) moves (1, 2, 3) to (6, 2, 3).
GpuVector TransformPoint(const GpuMatrix& m, const GpuVector& v)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]};
}

// Ignores translation and scales the result to unit length. A zero vector stays zero instead of
// dividing by zero.
GpuVector TransformDirection(const GpuMatrix& m, const GpuVector& v)
{
    GpuVector r{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
    float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (length > 0) r = {r.x / length, r.y / length, r.z / length};
    return r;
}

// Normals go through the inverse transpose of the upper 3×3 of world × view.
void NormalMatrix(const GpuMatrix& wv, float out[9])
{
    const float(*m)[4] = wv.m;
    float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1], c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2],
          c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // A determinant within 1e-20 of zero gives an all-zero matrix instead of a division.
    float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // A row vector times the inverse transpose is the inverse times a column
    // vector; the inverse is the transposed cofactors over the determinant,
    // and column-major order transposes once more.
    float cof[3][3] = {{c00, c01, c02},   // the signed cofactors of the upper 3×3
                       {m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1]},
                       {m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2], m[0][0] * m[1][1] - m[0][1] * m[1][0]}};
    // Example: for a uniform scale of 2, the cofactors on the diagonal are 4 and the determinant
    // is 8, so normals get a diagonal of 0.5. The shader's normalise switch can then restore their
    // length.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i * 3 + j] = cof[i][j] * inv;
}

// The switches of the variant the current states need.  Switches that
// cannot matter (lighting details with lighting off, the second stage after
// a disabled first) are left 0 so that they do not make needless variants.
ProgramKey MakeKey()
{
    DeviceState& s = State();
    const uint32_t* rs = s.rs;
    ProgramKey k;
    uint32_t f = 0;
    // With lighting off, every lighting bit stays 0, so lighting states that cannot matter make no
    // new variants.
    if (rs[GPURS_LIGHTING]) {
        // A material source names the vertex colour only when the vertices
        // carry one and colour-vertex is on; specular colour is never carried.
        bool vertexColor = rs[GPURS_COLORVERTEX] && (s.fvf & GPUFVF_DIFFUSE);
        // A source selects the vertex colour (1) only when it names COLOR1 and vertex colour
        // applies. Every other value means the material's own colour (0).
        auto source = [&](uint32_t state) { return vertexColor && rs[state] == GPUMCS_COLOR1 ? 1u : 0u; };
        uint32_t lights = 0;
        // The count runs from 0 to 8 and fits the four bits from bit 1.
        for (bool on : s.lightOn) lights += on ? 1 : 0;
        f |= 1 | lights << 1 | (rs[GPURS_NORMALIZENORMALS] ? 1u : 0u) << 5 | (rs[GPURS_LOCALVIEWER] ? 1u : 0u) << 6;
        f |= source(GPURS_DIFFUSEMATERIALSOURCE) << 8 | source(GPURS_AMBIENTMATERIALSOURCE) << 9;
        f |= source(GPURS_SPECULARMATERIALSOURCE) << 10 | source(GPURS_EMISSIVEMATERIALSOURCE) << 11;
        f |= (rs[GPURS_SPECULARENABLE] ? 1u : 0u) << 7;
    }
    // Counts the leading enabled stages. Example: stage 0 modulating and stage 1 disabled gives 1,
    // and stage 0 disabled gives 0 whatever stage 1 holds.
    uint32_t stages = s.tss[0][GPUTSS_COLOROP] == GPUTOP_DISABLE ? 0 : s.tss[1][GPUTSS_COLOROP] == GPUTOP_DISABLE ? 1 : 2;
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t* t = s.tss[i];
        if (i >= stages) {
            // A stage past the count keeps only DISABLE in its word, so settings of unused stages
            // never tell variants apart.
            k.w[1 + i * 2] = GPUTOP_DISABLE;
            continue;
        }
        // Only whether the stage reads a coordinate set other than 0 is kept, because the vertex
        // formats carry at most two sets.
        f |= (t[GPUTSS_TEXCOORDINDEX] & 0xFFFF ? 1u : 0u) << (12 + i);
        // Only the two-coordinate transform flag turns the stage's texture transform on; any other
        // flag counts as none.
        f |= (t[GPUTSS_TEXTURETRANSFORMFLAGS] == GPUTTFF_COUNT2 ? 1u : 0u) << (14 + i);
        // A stage with no texture bound compiles differently from one with a texture.
        f |= (s.textures[i] ? 1u : 0u) << (16 + i);
        k.w[1 + i * 2] = (t[GPUTSS_COLOROP] & 255) | (t[GPUTSS_COLORARG1] & 255) << 8 | (t[GPUTSS_COLORARG2] & 255) << 16 |
                         (t[GPUTSS_ALPHAOP] & 255) << 24;
        k.w[2 + i * 2] = (t[GPUTSS_ALPHAARG1] & 255) | (t[GPUTSS_ALPHAARG2] & 255) << 8;
    }
    // The alpha function fills bits 18 to 21 only while the test is enabled. Otherwise it is
    // ALWAYS, so changing the function with the test off makes no new variant.
    f |= (rs[GPURS_ALPHATESTENABLE] ? rs[GPURS_ALPHAFUNC] & 15 : GPUCMP_ALWAYS) << 18;
    k.w[0] = f;
    return k;
}

// Puts the variant for the current states in use; a change of program
// sends every uniform again, as each program keeps its own.
bool SelectProgram()
{
    DeviceState& s = State();
    // The key depends only on states behind these bits, so without them the program in use stays.
    if (s.program >= 0 && !(s.dirty & (DIRTY_FIXED | DIRTY_LIGHTING | DIRTY_STAGES | DIRTY_LIGHTS | DIRTY_TEXTURES |
                                        DIRTY_ATTRIBS)))
        return true;
    ProgramKey key = MakeKey();
    if (s.program >= 0 && s.programs[size_t(s.program)].key == key) return true;
    int found = -1;
    // A linear search, because only a handful of variants are built in practice.
    for (size_t i = 0; i < s.programs.size(); ++i)
        if (s.programs[i].key == key) found = int(i);
    // If building fails, the draw is refused and the dirty bits stay raised, so the next draw
    // tries again.
    if (found < 0 && (found = BuildProgram(key)) < 0) return false;
    GL(glUseProgram(s.programs[size_t(found)].name));
    s.program = found;
    s.u = s.programs[size_t(found)].u;
    // Each program keeps its own uniform values, so every group is sent to the new one. Samplers
    // and textures are unit state and need nothing.
    s.dirty |= DIRTY_TRANSFORM | DIRTY_LIGHTS | DIRTY_MATERIAL | DIRTY_LIGHTING | DIRTY_STAGES | DIRTY_TEXTRANSFORM |
               DIRTY_VIEWPORT;
    return true;
}

void ApplyUniforms()
{
    DeviceState& s = State();
    const Uniforms& u = s.u;
    const uint32_t* rs = s.rs;
    // Vertices are transformed as row vectors, by world first and then by view.
    GpuMatrix worldView = GpuMultiply(s.world, s.view);
    if (s.dirty & DIRTY_TRANSFORM) {
        GL(glUniformMatrix4fv(u.worldView, 1, GL_FALSE, &worldView.m[0][0]));
        GL(glUniformMatrix4fv(u.projection, 1, GL_FALSE, &s.projection.m[0][0]));
        float normal[9];
        NormalMatrix(worldView, normal);
        GL(glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, normal));
    }
    if (s.dirty & DIRTY_LIGHTS) {
        // Arrays are packed by enabled light. Example: with lights 2 and 5 on, light 2 fills slot
        // 0 and light 5 fills slot 1.
        GLint types[8] = {};
        float position[24] = {}, direction[24] = {}, diffuse[32] = {}, specular[32] = {}, ambient[32] = {},
              attenuation[32] = {}, spot[24] = {};
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            if (!s.lightOn[i]) continue;
            const GpuLight& l = s.lights[i];
            types[n] = GLint(l.type);
            // Positions and directions go into view space through the view matrix alone, matching
            // vertices moved by worldView. That is why SetTransform marks lights dirty when the
            // view changes.
            GpuVector p = TransformPoint(s.view, l.position), d = TransformDirection(s.view, l.direction);
            std::memcpy(&position[n * 3], &p, 12);
            std::memcpy(&direction[n * 3], &d, 12);
            std::memcpy(&diffuse[n * 4], &l.diffuse, 16);
            std::memcpy(&specular[n * 4], &l.specular, 16);
            std::memcpy(&ambient[n * 4], &l.ambient, 16);
            // A range of zero or less is sent as 1e30, so such a light reaches everything.
            float att[4] = {l.attenuation0, l.attenuation1, l.attenuation2, l.range > 0 ? l.range : 1e30f};
            std::memcpy(&attenuation[n * 4], att, 16);
            // Sends the cosines of half of theta and half of phi, with the falloff unchanged.
            float sp[3] = {std::cos(l.theta * 0.5f), std::cos(l.phi * 0.5f), l.falloff};
            std::memcpy(&spot[n * 3], sp, 12);
            ++n;
        }
        // With no lights enabled nothing is sent, and the key's light count is then 0 too.
        if (n > 0) {
            GL(glUniform1iv(u.lightType, n, types));
            GL(glUniform3fv(u.lightPosition, n, position));
            GL(glUniform3fv(u.lightDirection, n, direction));
            GL(glUniform4fv(u.lightDiffuse, n, diffuse));
            GL(glUniform4fv(u.lightSpecular, n, specular));
            GL(glUniform4fv(u.lightAmbient, n, ambient));
            GL(glUniform4fv(u.lightAttenuation, n, attenuation));
            GL(glUniform3fv(u.lightSpot, n, spot));
        }
    }
    if (s.dirty & DIRTY_MATERIAL) {
        Vec4(u.matDiffuse, s.material.diffuse);
        Vec4(u.matAmbient, s.material.ambient);
        Vec4(u.matSpecular, s.material.specular);
        Vec4(u.matEmissive, s.material.emissive);
        GL(glUniform1f(u.matPower, s.material.power));
    }
    if (s.dirty & DIRTY_LIGHTING) Vec4(u.globalAmbient, ColorOf(rs[GPURS_AMBIENT]));
    if (s.dirty & DIRTY_STAGES) {
        Vec4(u.textureFactor, ColorOf(rs[GPURS_TEXTUREFACTOR]));
        // The low byte of the reference is sent as 0 to 255, unscaled.
        GL(glUniform1f(u.alphaRef, float(rs[GPURS_ALPHAREF] & 255)));
    }
    // texture[0] and texture[1] lie next to each other in the state, so one call sends both as an
    // array of two.
    if (s.dirty & DIRTY_TEXTRANSFORM) GL(glUniformMatrix4fv(u.texTransform, 2, GL_FALSE, &s.texture[0].m[0][0]));
    if (s.dirty & DIRTY_VIEWPORT) ApplyViewport();
}

GLint WrapMode(uint32_t mode)
{
    // Border addressing is drawn as clamp-to-edge, and any unknown mode repeats.
    if (mode == GPUTADDRESS_MIRROR) return GL_MIRRORED_REPEAT;
    if (mode == GPUTADDRESS_CLAMP || mode == GPUTADDRESS_BORDER) return GL_CLAMP_TO_EDGE;
    return GL_REPEAT;
}

void ApplySamplersAndTextures()
{
    DeviceState& s = State();
    // Only samplers 0 and 1 exist. Linear filtering maps to linear, and every other filter value
    // to nearest.
    if (s.dirty & DIRTY_SAMPLERS) {
        for (int i = 0; i < 2; ++i) {
            const uint32_t* sm = s.samp[i];
            GL(glSamplerParameteri(s.samplers[i], GL_TEXTURE_WRAP_S, WrapMode(sm[GPUSAMP_ADDRESSU])));
            GL(glSamplerParameteri(s.samplers[i], GL_TEXTURE_WRAP_T, WrapMode(sm[GPUSAMP_ADDRESSV])));
            GL(glSamplerParameteri(s.samplers[i], GL_TEXTURE_MAG_FILTER, sm[GPUSAMP_MAGFILTER] == GPUTEXF_LINEAR ? GL_LINEAR : GL_NEAREST));
            GL(glSamplerParameteri(s.samplers[i], GL_TEXTURE_MIN_FILTER, sm[GPUSAMP_MINFILTER] == GPUTEXF_LINEAR ? GL_LINEAR : GL_NEAREST));
        }
    }
    for (int i = 0; i < 2; ++i) {
        // The cast holds because every texture handed to SetTexture was made by CreateTexture on
        // this device.
        auto* t = static_cast<GlTexture*>(s.textures[i]);
        GLuint name = t ? t->name : 0;
        if (s.applied.textures[i] != name) {
            GL(glActiveTexture(GLenum(GL_TEXTURE0 + i)));
            GL(glBindTexture(GL_TEXTURE_2D, name));
            s.applied.textures[i] = name;
        }
    }
}

void ApplyAttributes(uint32_t baseVertex)
{
    DeviceState& s = State();
    GlVertexBuffer* vb = s.stream;
    GLuint buffer = vb ? vb->buffer.name : 0;
    // The base vertex is folded into the first byte. Example: offset 0, stride 32 and base vertex
    // 100 start the attributes at byte 3200.
    uint32_t base = s.streamOffset + baseVertex * s.streamStride;
    if (buffer == s.attribBuffer && s.fvf == s.attribFvf && s.streamStride == s.attribStride && base == s.attribBase) return;
    s.attribBuffer = buffer, s.attribFvf = s.fvf, s.attribStride = s.streamStride, s.attribBase = base;
    GL(glBindBuffer(GL_ARRAY_BUFFER, buffer));
    GLsizei stride = GLsizei(s.streamStride);
    uintptr_t offset = base;
    // Offsets build up in the order the vertex format lays out its parts. Example: position with
    // diffuse and one coordinate set has stride 24, with position at 0, colour at 12 and
    // coordinates at 16.
    auto attribute = [&](GLuint index, bool present, GLint size, GLenum type, bool normalized, uint32_t bytes) {
        if (present) {
            GL(glEnableVertexAttribArray(index));
            GL(glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride, reinterpret_cast<const void*>(offset)));
            offset += bytes;
        } else {
            GL(glDisableVertexAttribArray(index));
        }
    };
    // The coordinate-set count sits in the bits from bit 8 up.
    uint32_t texCount = (s.fvf & GPUFVF_TEXCOUNT_MASK) >> 8;
    attribute(0, true, 3, GL_FLOAT, false, 12);
    attribute(1, (s.fvf & GPUFVF_NORMAL) != 0, 3, GL_FLOAT, false, 12);
    attribute(2, (s.fvf & GPUFVF_DIFFUSE) != 0, 4, GL_UNSIGNED_BYTE, true, 4);
    attribute(3, texCount >= 1, 2, GL_FLOAT, false, 8);
    attribute(4, texCount >= 2, 2, GL_FLOAT, false, 8);
    // Absent parts read constant values: a zero normal and an opaque white colour.
    if (!(s.fvf & GPUFVF_NORMAL)) GL(glVertexAttrib3f(1, 0, 0, 0));
    if (!(s.fvf & GPUFVF_DIFFUSE)) GL(glVertexAttrib4f(2, 1, 1, 1, 1));
}

bool PrepareDraw(uint32_t baseVertex)
{
    DeviceState& s = State();
    // Draws are refused while lost, without a stream, with a rejected format or with a zero
    // stride.
    if (s.lost || !s.stream || GpuVertexSize(s.fvf) == 0 || s.streamStride == 0) return false;
    // The target is bound first, so depth attachment matches the state before anything is drawn
    // into it.
    EnsureTargetBound();
    ApplyFixed();
    ApplyAttributes(baseVertex);
    ApplySamplersAndTextures();
    // The program is selected before ApplyUniforms because uniform calls write to the program in
    // use.
    if (!SelectProgram()) return false;
    ApplyUniforms();
    // Dirty bits are cleared only after every step succeeded.
    s.dirty = 0;
    return true;
}

bool PrimitiveMode(uint32_t type, uint32_t count, GLenum* mode, GLsizei* vertices)
{
    switch (type) {
    // Turns a primitive count into a vertex count. Example: 10 triangles in a strip need 10 + 2 =
    // 12 vertices, while 10 in a list need 30.
    case GPUPT_POINTLIST: *mode = GL_POINTS, *vertices = GLsizei(count); return true;
    case GPUPT_LINELIST: *mode = GL_LINES, *vertices = GLsizei(count * 2); return true;
    case GPUPT_LINESTRIP: *mode = GL_LINE_STRIP, *vertices = GLsizei(count + 1); return true;
    case GPUPT_TRIANGLELIST: *mode = GL_TRIANGLES, *vertices = GLsizei(count * 3); return true;
    case GPUPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP, *vertices = GLsizei(count + 2); return true;
    case GPUPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN, *vertices = GLsizei(count + 2); return true;
    default: return false;
    }
}

// ====================================================================== the device
class GlDevice final : public GpuDevice {
public:
    ~GlDevice() override;

    // Reports whether drawing can go on. Once lost, it keeps reporting not-reset even after the
    // window is restored, until Reset runs.
    int TestCooperativeLevel() override
    {
        DeviceState& s = State();
        if (s.minimized()) {
            s.lost = s.needsReset = true;
            return GPU_ERR_DEVICE_LOST;
        }
        bool fullScreen = (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
        // A full-screen device that finds its window a window again lost its
        // mode; a windowed device in a window made desktop-full-screen
        // (Alt+Enter) goes on drawing into a larger window.
        if (!fullScreen && !s.params.windowed) s.lost = s.needsReset = true;
        return s.needsReset ? GPU_ERR_DEVICE_NOT_RESET : GPU_OK;
    }

    int Reset(const GpuPresentParams& params) override
    {
        DeviceState& s = State();
        // A minimised window cannot be reset; the call fails and leaves every state as it was.
        if (s.minimized()) return GPU_ERR_DEVICE_LOST;
        s.params = params;
        // The back buffer is made before DefaultStates, which reads its size and automatic depth.
        if (!MakeBackBuffer(s)) return GPU_ERR_OUT_OF_VIDEO_MEMORY;
        DefaultStates(s);
        // Making the back buffer bound framebuffers behind the cache, so every cached value is
        // marked unknown.
        s.applied = AppliedGl{};
        s.attribBuffer = 0xFFFFFFFF;
        s.lost = s.needsReset = s.inScene = false;
        SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
        return GPU_OK;
    }

    int Present(const GpuRect*) override
    {
        DeviceState& s = State();
        if (s.lost || s.minimized()) {
            s.lost = s.needsReset = true;
            return GPU_ERR_DEVICE_LOST;
        }
        // For a single-sampled back buffer this returns at once without copying.
        Resolve(s.backBuffer);
        GLuint picture = s.backBuffer->samples ? s.resolveColor : s.backBuffer->colorTexture;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        GL(glBindFramebuffer(GL_FRAMEBUFFER, 0));
        // A back buffer of another shape than the window keeps its own,
        // with black bars beside or above it.
        PlatRect shown = PlatFitRect(w, h, int32_t(s.backBuffer->width), int32_t(s.backBuffer->height));
        // The +1 counts the right and bottom edges of the fitted rectangle as inside it.
        GLsizei sw = shown.right - shown.left + 1, sh = shown.bottom - shown.top + 1;
        // Example: in a 1080-row window, a picture with top 60 and height 960 gets a viewport
        // starting at row 1080 − 60 − 960 = 60 from the bottom.
        GL(glViewport(shown.left, h - shown.top - sh, sw, sh));   // OpenGL counts rows from the bottom
        GL(glDisable(GL_BLEND));
        GL(glDisable(GL_DEPTH_TEST));
        GL(glDisable(GL_CULL_FACE));
        if (!s.es) GL(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
        GL(glColorMask(1, 1, 1, 1));
        // The clear runs only when bars show, that is, when the picture does not fill the
        // drawable.
        if (sw != w || sh != h) {   // the bars; clearing ignores the viewport
            GL(glClearColor(0, 0, 0, 1));
            GL(glClear(GL_COLOR_BUFFER_BIT));
        }
        GL(glUseProgram(s.presentProgram));
        GL(glBindVertexArray(s.presentVao));
        GL(glActiveTexture(GL_TEXTURE0));
        GL(glBindTexture(GL_TEXTURE_2D, picture));
        // Unbinding sampler 0 lets the texture's own filter parameters apply. Nearest filtering at
        // exactly one back-buffer pixel per window pixel keeps the picture sharp.
        GL(glBindSampler(0, 0));
        GLint filter = uint32_t(sw) == s.backBuffer->width && uint32_t(sh) == s.backBuffer->height ? GL_NEAREST : GL_LINEAR;
        GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
        GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
        // Three vertices with no buffers, because positions come from gl_VertexID in the present
        // shader.
        GL(glDrawArrays(GL_TRIANGLES, 0, 3));
        // Everything above changed OpenGL behind the cache of applied state.
        GL(glBindSampler(0, s.samplers[0]));
        GL(glBindVertexArray(s.vao));
        // Program, vertex array, framebuffer and fixed states all changed here, so the next draw
        // treats every cached value as unknown.
        s.applied = AppliedGl{};
        s.program = -1;
        s.attribBuffer = 0xFFFFFFFF;
        s.dirty |= DIRTY_ALL;
        // Counts the swap below as one more call.
        ++s.counters.glCalls;
        SDL_GL_SwapWindow(s.window);
        return GPU_OK;
    }

    int GetCaps(GpuCaps* caps) override
    {
        // Only the texture size and the sample limit are filled in; every other field keeps its
        // default.
        if (!caps) return GPU_ERR_INVALID_CALL;
        GLint size = 0, samples = 0;
        GL(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size));
        GL(glGetIntegerv(GL_MAX_SAMPLES, &samples));
        *caps = GpuCaps{};
        caps->maxTextureWidth = caps->maxTextureHeight = uint32_t(size);
        caps->maxSamples = uint32_t(samples);
        return GPU_OK;
    }

    int BeginScene() override
    {
        // Only nesting is tracked. Draws and clears do not check whether a scene is open.
        if (State().inScene) return GPU_ERR_INVALID_CALL;
        State().inScene = true;
        return GPU_OK;
    }
    int EndScene() override
    {
        if (!State().inScene) return GPU_ERR_INVALID_CALL;
        State().inScene = false;
        return GPU_OK;
    }

    int Clear(uint32_t count, const GpuRect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override
    {
        DeviceState& s = State();
        // A lost device clears nothing but still reports success.
        if (s.lost) return GPU_OK;
        EnsureTargetBound();
        GLbitfield bits = 0;
        if (flags & GPUCLEAR_TARGET) {
            GpuColorValue c = ColorOf(color);
            GL(glClearColor(c.r, c.g, c.b, c.a));
            // Clearing obeys the colour mask, so every channel is opened. The cache is updated, so
            // the next draw restores the mask the states ask for.
            if (s.applied.colorMask != 15) GL(glColorMask(1, 1, 1, 1)), s.applied.colorMask = 15;
            bits |= GL_COLOR_BUFFER_BIT;
        }
        // Depth is cleared only when a depth surface is current, and the depth write mask is
        // opened for it.
        if ((flags & GPUCLEAR_ZBUFFER) && s.depth) {
            if (s.es) GL(glClearDepthf(z));
            else GL(glClearDepth(z));
            if (s.applied.depthMask != 1) GL(glDepthMask(GL_TRUE)), s.applied.depthMask = 1;
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        // Only D24S8 surfaces have stencil, so a stencil clear of a 16-bit depth surface is
        // dropped.
        if ((flags & GPUCLEAR_STENCIL) && s.depth && s.depth->format == GPUFMT_D24S8) {
            GL(glClearStencil(GLint(stencil)));
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        if (!bits) return GPU_OK;
        // Clearing covers the viewport, or the listed rectangles inside it.
        const GpuViewport& v = s.viewport;
        GL(glEnable(GL_SCISSOR_TEST));
        // Without rectangles the whole viewport is cleared.
        if (count == 0 || !rects) {
            GL(glScissor(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height)));
            GL(glClear(bits));
        }
        for (uint32_t i = 0; rects && i < count; ++i) {
            // Each rectangle is cut to the viewport. Example: {-10, 0, 100, 50} in an 800×600
            // viewport at 0,0 clears {0, 0, 100, 50}, and a rectangle wholly outside is skipped.
            // Targets keep rows top down, so no flip is needed.
            int32_t left = std::max(rects[i].left, int32_t(v.x)), top = std::max(rects[i].top, int32_t(v.y));
            int32_t right = std::min(rects[i].right, int32_t(v.x + v.width));
            int32_t bottom = std::min(rects[i].bottom, int32_t(v.y + v.height));
            if (right <= left || bottom <= top) continue;
            GL(glScissor(left, top, right - left, bottom - top));
            GL(glClear(bits));
        }
        GL(glDisable(GL_SCISSOR_TEST));
        return GPU_OK;
    }

    int SetViewport(const GpuViewport& viewport) override
    {
        // Nothing is checked here; the viewport reaches OpenGL at the next draw.
        State().viewport = viewport;
        State().dirty |= DIRTY_VIEWPORT;
        return GPU_OK;
    }
    int GetViewport(GpuViewport* viewport) override
    {
        if (!viewport) return GPU_ERR_INVALID_CALL;
        *viewport = State().viewport;
        return GPU_OK;
    }

    int SetRenderState(uint32_t state, uint32_t value) override
    {
        DeviceState& s = State();
        if (state >= 256) return GPU_ERR_INVALID_CALL;
        // Setting a state to its current value raises no dirty bits.
        if (s.rs[state] == value) return GPU_OK;
        s.rs[state] = value;
        // Any render state raises all three bits, since several of them feed the key, the fixed
        // states and the uniforms.
        s.dirty |= DIRTY_FIXED | DIRTY_LIGHTING | DIRTY_STAGES;
        return GPU_OK;
    }

    int SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override
    {
        DeviceState& s = State();
        if (stage >= 8 || state >= 33) return GPU_ERR_INVALID_CALL;
        if (s.tss[stage][state] == value) return GPU_OK;
        s.tss[stage][state] = value;
        // Stages 2 to 7 are stored but never drawn, so they raise nothing.
        if (stage < 2) s.dirty |= DIRTY_STAGES;
        return GPU_OK;
    }

    int SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override
    {
        DeviceState& s = State();
        if (sampler >= 8 || state >= 14) return GPU_ERR_INVALID_CALL;
        if (s.samp[sampler][state] == value) return GPU_OK;
        s.samp[sampler][state] = value;
        // Likewise only samplers 0 and 1 reach OpenGL.
        if (sampler < 2) s.dirty |= DIRTY_SAMPLERS;
        return GPU_OK;
    }

    int SetTransform(uint32_t kind, const GpuMatrix& matrix) override
    {
        DeviceState& s = State();
        // A new view also dirties the lights, which are sent in view space.
        if (kind == GPUTS_WORLD) s.world = matrix, s.dirty |= DIRTY_TRANSFORM;
        else if (kind == GPUTS_VIEW) s.view = matrix, s.dirty |= DIRTY_TRANSFORM | DIRTY_LIGHTS;
        else if (kind == GPUTS_PROJECTION) s.projection = matrix, s.dirty |= DIRTY_TRANSFORM;
        else if (kind >= GPUTS_TEXTURE0 && kind <= GPUTS_TEXTURE7) s.texture[kind - GPUTS_TEXTURE0] = matrix, s.dirty |= DIRTY_TEXTRANSFORM;
        else return GPU_ERR_INVALID_CALL;
        return GPU_OK;
    }

    int SetMaterial(const GpuMaterial& material) override
    {
        State().material = material;
        State().dirty |= DIRTY_MATERIAL;
        return GPU_OK;
    }

    int SetLight(uint32_t index, const GpuLight& light) override
    {
        // Only the three light types pass. Other fields are taken as they are.
        if (index >= 8 || light.type < GPULIGHT_POINT || light.type > GPULIGHT_DIRECTIONAL) return GPU_ERR_INVALID_CALL;
        State().lights[index] = light;
        State().dirty |= DIRTY_LIGHTS;
        return GPU_OK;
    }

    int LightEnable(uint32_t index, bool enable) override
    {
        if (index >= 8) return GPU_ERR_INVALID_CALL;
        State().lightOn[index] = enable;
        State().dirty |= DIRTY_LIGHTS;
        return GPU_OK;
    }

    int SetTexture(uint32_t stage, GpuTexture* texture) override
    {
        if (stage >= 8) return GPU_ERR_INVALID_CALL;
        // A texture that is still locked cannot be bound; it must be unlocked, and so uploaded,
        // first.
        if (texture && static_cast<GlTexture*>(texture)->locked) return GPU_ERR_INVALID_CALL;
        State().textures[stage] = texture;
        State().dirty |= DIRTY_TEXTURES;
        return GPU_OK;
    }

    int CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format, uint32_t,
                      GpuTexture** out) override
    {
        // Only one level is supported, so levels must be 0 or 1. The format must be one of the
        // memory formats.
        if (!out || width == 0 || height == 0 || levels > 1 || BytesPerPixel(format) == 0) return GPU_ERR_INVALID_CALL;
        *out = nullptr;
        GLint maxSize = 0;
        GL(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize));
        // Both sides must be within OpenGL's maximum texture size.
        if (width > uint32_t(maxSize) || height > uint32_t(maxSize)) return GPU_ERR_INVALID_CALL;
        bool renderTarget = (usage & GPUUSAGE_RENDERTARGET) != 0;
        // Render-target textures must be 32-bit, since they are drawn as RGBA8.
        if (renderTarget && format != GPUFMT_A8R8G8B8 && format != GPUFMT_X8R8G8B8) return GPU_ERR_INVALID_CALL;
        auto* t = new GlTexture(width, height, format, renderTarget);
        GL(glGenTextures(1, &t->name));
        BindForUpload(t->name);
        GLenum internal = GL_RGBA8, layout = GL_RGBA, type = GL_UNSIGNED_BYTE;
        bool direct = true;
        if (!renderTarget) {
            direct = DirectUpload(format, &internal, &layout, &type);
            t->memory.assign(size_t(width) * height * BytesPerPixel(format), 0);
        }
        // Direct formats start from the zeroed memory copy. Render targets and converted formats
        // get storage with no data, and converted ones are filled by UploadRegion below.
        const void* initial = !renderTarget && direct ? t->memory.data() : nullptr;
        // The zero copy is tightly packed, so an alignment of 1 fits any width.
        if (initial) GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
        GL(glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), GLsizei(width), GLsizei(height), 0, layout, type, initial));
        GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
        if (renderTarget) {
            // An X8R8G8B8 target reads alpha as one when sampled, whatever was drawn into alpha.
            if (format == GPUFMT_X8R8G8B8) {
                GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE));
            }
            auto* level = new GlSurface(GlSurface::TEXTURE_LEVEL, width, height, format);
            level->parent = t;
            GL(glGenFramebuffers(1, &level->fbo));
            GL(glBindFramebuffer(GL_FRAMEBUFFER, level->fbo));
            GL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->name, 0));
            // Making the framebuffer bound it, so the cache records that.
            State().applied.framebuffer = level->fbo;
            t->level0 = level;
        } else {
            SetSwizzle(format);
            if (!direct) UploadRegion(*t, GpuRect{0, 0, int32_t(width), int32_t(height)});
        }
        // Only running out of memory is treated as failure. Deleting the texture frees its OpenGL
        // objects too.
        if (GL(glGetError()) == GL_OUT_OF_MEMORY) {
            delete t;
            return GPU_ERR_OUT_OF_VIDEO_MEMORY;
        }
        *out = t;
        return GPU_OK;
    }

    int CreateVertexBuffer(uint32_t size, uint32_t usage, uint32_t, uint32_t, GpuVertexBuffer** out) override
    {
        if (!out || size == 0) return GPU_ERR_INVALID_CALL;
        auto* vb = new GlVertexBuffer(size, (usage & GPUUSAGE_DYNAMIC) != 0);
        // Make uploads the zeroed contents and restores the bindings it disturbed.
        vb->buffer.Make();
        *out = vb;
        return GPU_OK;
    }

    int CreateIndexBuffer(uint32_t size, uint32_t usage, uint32_t format, uint32_t, GpuIndexBuffer** out) override
    {
        // Indices must be 16 or 32 bits.
        if (!out || size == 0 || (format != GPUFMT_INDEX16 && format != GPUFMT_INDEX32)) return GPU_ERR_INVALID_CALL;
        auto* ib = new GlIndexBuffer(size, (usage & GPUUSAGE_DYNAMIC) != 0, format);
        ib->buffer.Make();
        *out = ib;
        return GPU_OK;
    }

    int CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample, GpuSurface** out) override
    {
        if (!out || width == 0 || height == 0 || (format != GPUFMT_A8R8G8B8 && format != GPUFMT_X8R8G8B8))
            return GPU_ERR_INVALID_CALL;
        auto* surface = new GlSurface(GlSurface::COLOR_TARGET, width, height, format);
        // A multisample type of 0 or 1 means single sampling, so StretchRect and Present can read
        // the target without a resolve.
        surface->samples = multiSample > 1 ? multiSample : 0;
        surface->colorBuffer = NewRenderbuffer(GL_RGBA8, width, height, surface->samples);
        GL(glGenFramebuffers(1, &surface->fbo));
        GL(glBindFramebuffer(GL_FRAMEBUFFER, surface->fbo));
        GL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->colorBuffer));
        // The framebuffer was bound to attach the renderbuffer, so the cache records that.
        State().applied.framebuffer = surface->fbo;
        *out = surface;
        return GPU_OK;
    }

    int CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                  GpuSurface** out) override
    {
        if (!out || width == 0 || height == 0 || (format != GPUFMT_D16 && format != GPUFMT_D24S8)) return GPU_ERR_INVALID_CALL;
        auto* surface = new GlSurface(GlSurface::DEPTH, width, height, format);
        // The surface has no framebuffer: BindTarget attaches its renderbuffer to whichever colour
        // target is current.
        surface->samples = multiSample > 1 ? multiSample : 0;
        surface->depthBuffer = NewRenderbuffer(DepthInternal(format), width, height, surface->samples);
        *out = surface;
        return GPU_OK;
    }

    int CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t, GpuSurface** out) override
    {
        if (!out || width == 0 || height == 0 || BytesPerPixel(format) == 0) return GPU_ERR_INVALID_CALL;
        // The surface lives in memory only. It has no framebuffer, so StretchRect rejects it, and
        // it is filled by GetRenderTargetData or LockRect.
        auto* surface = new GlSurface(GlSurface::PLAIN, width, height, format);
        surface->memory.assign(size_t(width) * height * BytesPerPixel(format), 0);
        *out = surface;
        return GPU_OK;
    }

    int SetRenderTarget(uint32_t index, GpuSurface* surface) override
    {
        DeviceState& s = State();
        auto* target = static_cast<GlSurface*>(surface);
        // Only colour targets, render-texture levels and the back buffer can be targets, and only
        // at index 0.
        if (index != 0 || (target && target->kind != GlSurface::COLOR_TARGET && target->kind != GlSurface::TEXTURE_LEVEL &&
                           target != s.backBuffer))
            return GPU_ERR_INVALID_CALL;
        // The back buffer is stored as null, the form TargetOrBack and the destructors expect.
        s.target = target == s.backBuffer ? nullptr : target;
        GlSurface* bound = TargetOrBack(s.target);
        // The viewport is reset to the whole new target with depth 0 to 1.
        s.viewport = GpuViewport{0, 0, bound->width, bound->height, 0, 1};
        // The framebuffer is marked unknown so the next draw or clear rebinds it and reattaches
        // depth.
        s.applied.framebuffer = 0xFFFFFFFF;
        s.dirty |= DIRTY_VIEWPORT | DIRTY_FIXED;
        return GPU_OK;
    }

    int GetRenderTarget(uint32_t index, GpuSurface** out) override
    {
        if (index != 0 || !out) return GPU_ERR_INVALID_CALL;
        *out = TargetOrBack(State().target);
        return GPU_OK;
    }

    int SetDepthStencilSurface(GpuSurface* surface) override
    {
        auto* depth = static_cast<GlSurface*>(surface);
        // Only depth surfaces, the automatic depth or null are accepted.
        if (depth && depth->kind != GlSurface::DEPTH && depth != State().backDepth) return GPU_ERR_INVALID_CALL;
        State().depth = depth;
        State().applied.framebuffer = 0xFFFFFFFF;
        State().dirty |= DIRTY_FIXED;
        // The depth test is marked unknown, so the next draw sends it again along with the new
        // depth surface.
        State().applied.depthTest = -1;
        return GPU_OK;
    }

    int GetDepthStencilSurface(GpuSurface** out) override
    {
        if (!out) return GPU_ERR_INVALID_CALL;
        *out = State().depth;
        // With no depth surface the output is null and the call reports an error.
        return State().depth ? GPU_OK : GPU_ERR_INVALID_CALL;
    }

    int StretchRect(GpuSurface* source, const GpuRect* sourceRect, GpuSurface* destination, const GpuRect* destinationRect,
                    uint32_t filter) override
    {
        auto* from = TargetOrBack(static_cast<GlSurface*>(source));
        auto* to = TargetOrBack(static_cast<GlSurface*>(destination));
        // Both sides need a framebuffer, which rules out depth and plain surfaces, and the
        // destination must be single-sampled.
        if (!from->fbo || !to->fbo || to->samples) return GPU_ERR_INVALID_CALL;
        // A missing rectangle means the whole surface.
        GpuRect a = sourceRect ? *sourceRect : GpuRect{0, 0, int32_t(from->width), int32_t(from->height)};
        GpuRect b = destinationRect ? *destinationRect : GpuRect{0, 0, int32_t(to->width), int32_t(to->height)};
        GLuint read = from->fbo;
        // A multisampled source is read through its resolved copy.
        if (from->samples) read = Resolve(from);
        GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read));
        GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->fbo));
        // Differently sized rectangles scale, with linear filtering only when asked for.
        GL(glBlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom, GL_COLOR_BUFFER_BIT,
                             filter == GPUTEXF_LINEAR ? GL_LINEAR : GL_NEAREST));
        State().applied.framebuffer = 0xFFFFFFFF;
        return GPU_OK;
    }

    int GetRenderTargetData(GpuSurface* renderTarget, GpuSurface* destination) override
    {
        DeviceState& s = State();
        auto* from = TargetOrBack(static_cast<GlSurface*>(renderTarget));
        auto* to = static_cast<GlSurface*>(destination);
        // The destination must be a plain 32-bit surface of exactly the target's size.
        if (!to || to->kind != GlSurface::PLAIN || to->width != from->width || to->height != from->height ||
            (to->format != GPUFMT_A8R8G8B8 && to->format != GPUFMT_X8R8G8B8))
            return GPU_ERR_INVALID_CALL;
        // A single-sampled target is read in place, and a multisampled one through its resolved
        // copy.
        GLuint read = Resolve(from);
        GL(glBindFramebuffer(GL_FRAMEBUFFER, read));
        s.applied.framebuffer = read;
        size_t bytes = size_t(from->width) * from->height * 4;
        if (!s.packBuffer) GL(glGenBuffers(1, &s.packBuffer));
        GL(glBindBuffer(GL_PIXEL_PACK_BUFFER, s.packBuffer));
        // The pack buffer is reallocated at each call, at the size of this read.
        GL(glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ));
        GL(glPixelStorei(GL_PACK_ALIGNMENT, 4));
        // With a pack buffer bound, the null pointer means offset 0 in that buffer rather than
        // memory.
        GL(glReadPixels(0, 0, GLsizei(from->width), GLsizei(from->height), GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        auto* pixels = static_cast<const uint8_t*>(GL(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT)));
        int result = GPU_OK;
        if (pixels) {
            uint8_t* out = to->memory.data();
            // Example: OpenGL bytes 10, 20, 30, 40 are stored as 30, 20, 10, 40. X8R8G8B8
            // destinations get 255 in the last byte.
            for (size_t i = 0; i < bytes; i += 4) {   // R, G, B, A to the bytes of an 0xAARRGGBB word
                out[i + 0] = pixels[i + 2];
                out[i + 1] = pixels[i + 1];
                out[i + 2] = pixels[i + 0];
                out[i + 3] = to->format == GPUFMT_X8R8G8B8 ? 255 : pixels[i + 3];
            }
            GL(glUnmapBuffer(GL_PIXEL_PACK_BUFFER));
        } else {
            // A mapping that fails leaves the destination unchanged and reports an error.
            result = GPU_ERR_INVALID_CALL;
        }
        GL(glBindBuffer(GL_PIXEL_PACK_BUFFER, 0));
        return result;
    }

    int SetFVF(uint32_t fvf) override
    {
        // Formats GpuVertexSize rejects are refused here, so a draw never sees them.
        if (GpuVertexSize(fvf) == 0) return GPU_ERR_INVALID_CALL;
        DeviceState& s = State();
        // Only a real change raises the attribute bit, which is among those SelectProgram watches.
        if (s.fvf != fvf) s.fvf = fvf, s.dirty |= DIRTY_ATTRIBS;
        return GPU_OK;
    }

    int SetStreamSource(uint32_t stream, GpuVertexBuffer* buffer, uint32_t offset, uint32_t stride) override
    {
        if (stream != 0) return GPU_ERR_INVALID_CALL;
        DeviceState& s = State();
        // No dirty bit is raised: ApplyAttributes itself compares buffer, stride and offset. A
        // null buffer is accepted here and refused at the draw.
        s.stream = static_cast<GlVertexBuffer*>(buffer);
        s.streamOffset = offset, s.streamStride = stride;
        return GPU_OK;
    }

    int SetIndices(GpuIndexBuffer* buffer) override
    {
        DeviceState& s = State();
        s.indices = static_cast<GlIndexBuffer*>(buffer);
        // The binding goes into the vertex array at once, and uploads restore it afterwards.
        GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices ? s.indices->buffer.name : 0));
        return GPU_OK;
    }

    int DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) override
    {
        GLenum mode;
        GLsizei count;
        // The primitive type is checked before the lost test, so a bad type fails even while lost.
        if (!PrimitiveMode(type, primitiveCount, &mode, &count)) return GPU_ERR_INVALID_CALL;
        if (State().lost) return GPU_OK;
        if (!PrepareDraw(0)) return GPU_ERR_INVALID_CALL;
        // The last vertex must lie inside the buffer. Example: start 4, 6 vertices, stride 24 and
        // offset 0 end at byte 240, so the buffer needs 240 bytes.
        uint64_t end = uint64_t(startVertex + count) * State().streamStride + State().streamOffset;
        if (end > State().stream->buffer.memory.size()) return GPU_ERR_INVALID_CALL;
        GL(glDrawArrays(mode, GLint(startVertex), count));
        ++State().counters.draws;
        return GPU_OK;
    }

    int DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                             uint32_t primitiveCount) override
    {
        GLenum mode;
        GLsizei count;
        DeviceState& s = State();
        if (!PrimitiveMode(type, primitiveCount, &mode, &count) || !s.indices || baseVertex < 0) return GPU_ERR_INVALID_CALL;
        if (s.lost) return GPU_OK;
        uint32_t indexSize = s.indices->format == GPUFMT_INDEX32 ? 4 : 2;
        // The indices must fit. Example: start index 6 with 36 indices of 2 bytes needs 84 bytes.
        if (uint64_t(startIndex + count) * indexSize > s.indices->buffer.memory.size()) return GPU_ERR_INVALID_CALL;
        // No base-vertex draws in OpenGL ES 3.0: the attributes start there instead.
        if (!PrepareDraw(uint32_t(baseVertex))) return GPU_ERR_INVALID_CALL;
        // The last argument is a byte offset into the bound index buffer, not a pointer.
        GL(glDrawElements(mode, count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                          reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize)));
        ++s.counters.draws;
        return GPU_OK;
    }
};

GlDevice::~GlDevice()
{
    DeviceState* s = gState;
    if (!s) return;
    // The back-buffer surfaces are deleted while gState is still set, so their destructors can
    // free their OpenGL objects.
    delete s->backBuffer;
    delete s->backDepth;
    s->backBuffer = s->backDepth = nullptr;
    if (s->resolveFbo) GL(glDeleteFramebuffers(1, &s->resolveFbo));
    if (s->resolveColor) GL(glDeleteTextures(1, &s->resolveColor));
    if (s->presentProgram) GL(glDeleteProgram(s->presentProgram));
    if (s->presentVao) GL(glDeleteVertexArrays(1, &s->presentVao));
    if (s->packBuffer) GL(glDeleteBuffers(1, &s->packBuffer));
    if (s->samplers[0]) GL(glDeleteSamplers(2, s->samplers));
    if (s->vao) GL(glDeleteVertexArrays(1, &s->vao));
    for (const Program& program : s->programs) GL(glDeleteProgram(program.name));
    // The counters are kept so GpuGetCounters still answers after the device is gone.
    gIdleCounters = s->counters;
    // The context goes last, after every object made in it.
    if (s->context) SDL_GL_DeleteContext(s->context);
    delete s;
    // With gState null, destructors of resources still held make no OpenGL calls.
    gState = nullptr;
}

// One triangle over the whole window showing the back buffer, whose rows
// are top down.
bool BuildPresentProgram(DeviceState& s)
{
    // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), one triangle covering the screen.
    // v runs from 0 at the top edge to 1 at the bottom, so the picture's first row shows at the
    // top.
    static const char vertex[] =
        "out vec2 vUv;\n"
        "void main() {\n"
        "    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));\n"
        "    vUv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);\n"
        "    gl_Position = vec4(p, 0.0, 1.0);\n"
        "}\n";
    static const char fragment[] =
        "precision mediump float;\n"
        "in vec2 vUv;\nuniform sampler2D uPicture;\nout vec4 fragColor;\n"
        "void main() { fragColor = texture(uPicture, vUv); }\n";
    // There are no defines, so only the version line precedes each body.
    GLuint vs = Compile(GL_VERTEX_SHADER, "", vertex), fs = vs ? Compile(GL_FRAGMENT_SHADER, "", fragment) : 0;
    if (!fs) return false;
    s.presentProgram = GL(glCreateProgram());
    GL(glAttachShader(s.presentProgram, vs));
    GL(glAttachShader(s.presentProgram, fs));
    GL(glLinkProgram(s.presentProgram));
    GL(glDeleteShader(vs));
    GL(glDeleteShader(fs));
    GLint ok = 0;
    GL(glGetProgramiv(s.presentProgram, GL_LINK_STATUS, &ok));
    if (!ok) return SetLastError("the present program does not link"), false;
    GL(glUseProgram(s.presentProgram));
    GL(glUniform1i(GL(glGetUniformLocation(s.presentProgram, "uPicture")), 0));
    // An empty vertex array, since a core context draws only with one bound.
    GL(glGenVertexArrays(1, &s.presentVao));
    // The present program is now in use, so the next draw must select its own.
    s.program = -1;
    return true;
}

bool OpenContext(DeviceState& s)
{
    // Asks SDL for a 3.3 core context with double buffering.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);   // depth lives with the back buffer's framebuffer
    // On failure the platform's own error becomes the last error.
    if (!PlatWindowEnableOpenGL()) return SetLastError(PlatLastError()), false;
    s.window = static_cast<SDL_Window*>(PlatWindowNativeHandle());
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) return SetLastError(SDL_GetError()), false;
    // libepoxy reports versions as major × 10 + minor, so 3.3 is 33.
    if (epoxy_gl_version() < 33) return SetLastError("OpenGL 3.3 is not available"), false;
    // The ES flag picks the shader version line and leaves out the desktop-only calls.
    s.es = !epoxy_is_desktop_gl();
    return true;
}
}  // namespace

// ====================================================================== entry points
int GpuVertexSize(uint32_t fvf)
{
    // Returns 0 for any part besides position, normal, diffuse and coordinates. Position is
    // required.
    if (!(fvf & GPUFVF_XYZ) || (fvf & ~(GPUFVF_XYZ | GPUFVF_NORMAL | GPUFVF_DIFFUSE | GPUFVF_TEXCOUNT_MASK))) return 0;
    uint32_t texCount = (fvf & GPUFVF_TEXCOUNT_MASK) >> 8;
    if (texCount > 2) return 0;
    // Example: position, normal, diffuse and one coordinate set take 12 + 12 + 4 + 8 = 36 bytes.
    return 12 + ((fvf & GPUFVF_NORMAL) ? 12 : 0) + ((fvf & GPUFVF_DIFFUSE) ? 4 : 0) + int(texCount) * 8;
}

GpuMatrix GpuMultiply(const GpuMatrix& a, const GpuMatrix& b)
{
    GpuMatrix r;
    // Computes r = a × b for row vectors, so a vertex times r is the vertex moved by a and then by
    // b.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

GpuDevice* GpuCreateDevice(const GpuPresentParams& params)
{
    // Only one device may exist at a time.
    if (gState) return SetLastError("A device already exists"), nullptr;
    if (!PlatWindowExists()) return SetLastError("No window"), nullptr;
    gState = new DeviceState;
    DeviceState& s = *gState;
    s.params = params;
    // The device object is made early so every failure below can delete it, and its destructor
    // frees the state, the context and any programs.
    auto* device = new GlDevice;
    // The plainest variant is built at once: a device whose shaders do not
    // compile is no device.
    if (!OpenContext(s) || BuildProgram(ProgramKey{}) < 0) {
        delete device;
        return nullptr;
    }
    // A zero size takes the window's drawable size, at least 1×1.
    if (params.width == 0 || params.height == 0) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(s.window, &w, &h);
        s.params.width = uint32_t(std::max(1, w)), s.params.height = uint32_t(std::max(1, h));
    }
    if (!BuildPresentProgram(s)) {
        delete device;
        return nullptr;
    }
    // The vertex array stays bound for the device's life; only Present switches away and back.
    GL(glGenVertexArrays(1, &s.vao));
    GL(glBindVertexArray(s.vao));
    // Sampler objects are bound to units 0 and 1 once. ApplySamplersAndTextures then changes only
    // their parameters.
    GL(glGenSamplers(2, s.samplers));
    GL(glBindSampler(0, s.samplers[0]));
    GL(glBindSampler(1, s.samplers[1]));
    if (!MakeBackBuffer(s)) {
        SetLastError("The back buffer could not be made");
        delete device;
        return nullptr;
    }
    // Default states run after the back buffer exists, since they read its size and depth.
    DefaultStates(s);
    SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
    return device;
}

const char* GpuLastError() { return gLastError; }

// With no device, this returns the counters the last device left behind.
GpuCounters GpuGetCounters() { return gState ? gState->counters : gIdleCounters; }

void GpuFinish()
{
    // Waits for OpenGL to finish, so timings include all queued work.
    if (gState) GL(glFinish());
}

void GpuResetCounters()
{
    // Clears both the live counters and those of any device already gone.
    if (gState) gState->counters = GpuCounters{};
    gIdleCounters = GpuCounters{};
}
