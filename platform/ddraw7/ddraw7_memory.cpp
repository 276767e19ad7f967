// The in-memory runtime: scripted adapters, monitors, modes, devices and
// formats; objects with counted references; injected failures; a log of
// every call the engine makes.

#include "platform/ddraw7/ddraw7_internal.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

namespace ddraw7 {

namespace {

// The bookkeeping of every object; the runtime keeps ended objects until it
// goes, so that a call on one is logged rather than a crash.
class Counted {
public:
    // The count starts at one, which is the reference of whoever made the object. The kind is kept
    // as a bare pointer, so it must outlive the object; the classes here pass string literals.
    Counted(MemoryRuntime::State &state, const char *kind) : m_State(state), m_Kind(kind) {}
    virtual ~Counted() = default;
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

    uint32_t Count() const { return m_Count; }
    // References the runtime itself takes and drops, which the log does not show.
    void Hold(Counted *other) {
        // The count is raised without a check for an ended object, and the entry in m_Held is what
        // lets Unhold or the final Drop give this reference back.
        ++other->m_Count;
        m_Held.push_back(other);
    }
    // Gives back one held reference. If the object was held twice, one entry goes and the other
    // stays; if it was not held at all, nothing happens, so a stray call cannot lower a count.
    void Unhold(Counted *other) {
        for (auto held = m_Held.begin(); held != m_Held.end(); ++held)
            if (*held == other) {
                // The entry leaves the list before the drop, so that the end of this object later
                // does not drop the same reference again.
                m_Held.erase(held);
                other->Drop();
                return;
            }
    }
    // A reference handed to the caller by a call that finds an object.
    void Share() { ++m_Count; }
    // Lowers the count and, on reaching zero, ends the object by dropping all it holds, which may
    // end those in turn. Memory is not freed here. A count of zero stays zero rather than wrapping
    // round.
    void Drop() {
        if (m_Count == 0 || --m_Count > 0)
            return;
        // A chain ends in one go: when a texture's last reference goes, its next level falls from
        // 1 to 0 and drops the level after it, and so on down.
        for (Counted *held : m_Held)
            held->Drop();
        m_Held.clear();
    }

protected:
    uint32_t LoggedAddRef();
    uint32_t LoggedRelease();
    // Every interface method goes through this first: it writes the log line, and its result
    // decides whether the method may go on to change anything.
    Result Enter(const char *call, const std::string &arguments = "");

    MemoryRuntime::State &m_State;

private:
    // Forms the first half of the logged name, as in "Surface.Lock". MemoryRuntime::Fail compares
    // whole names, so changing a kind also changes which rules match.
    const char *m_Kind;
    uint32_t m_Count = 1;
    // One entry for each reference taken, so the same object may stand here more than once.
    std::vector<Counted *> m_Held;
};

// Joins an interface to the shared counting, so that a class below writes only its own methods.
// Methods that receive an interface pointer cast it straight to the class of this file, so objects
// of another runtime must not be passed in.
template <class Interface> class Memory : public Interface, public Counted {
public:
    Memory(MemoryRuntime::State &state, const char *kind) : Counted(state, kind) {}
    uint32_t AddRef() override { return LoggedAddRef(); }
    uint32_t Release() override { return LoggedRelease(); }
};

// Upper-case digits without padding: 255 gives "0xFF" and 0 gives "0x0". Text compared with the
// log has to use the same form.
std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// Prints the first two of the trailing bytes and leaves out the rest, so two identifiers that
// differ only later look alike in the log. Null, which asks for the default adapter, prints as
// "null".
std::string GuidText(const Guid *guid) {
    if (!guid)
        return "null";
    char text[40];
    snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X}", guid->data1, guid->data2, guid->data3,
             guid->data4[0], guid->data4[1]);
    return text;
}

// The lowest byte is the first letter: 0x31545844 gives "DXT1". A zero byte ends the text early.
std::string FourCCText(uint32_t code) {
    const char text[5] = {char(code), char(code >> 8), char(code >> 16), char(code >> 24), 0};
    return text;
}

// Size and format are logged only when their flags say the caller filled them in; either size flag
// brings out both numbers.
std::string SurfaceText(const SurfaceDesc &desc) {
    std::string text = "caps " + Hex(desc.caps.caps) + "/" + Hex(desc.caps.caps2);
    if (desc.flags & (kSdWidth | kSdHeight))
        text += ", " + std::to_string(desc.width) + "x" + std::to_string(desc.height);
    if (desc.flags & kSdPixelFormat)
        text += desc.pixelFormat.flags & kPfFourCC
                    ? ", " + FourCCText(desc.pixelFormat.fourCC)
                    : ", " + std::to_string(desc.pixelFormat.bitCount) + " bits";
    return text;
}

// The colour layout of a display of that depth.
PixelFormat DisplayFormat(int bits) {
    PixelFormat format;
    format.bitCount = uint32_t(bits);
    if (bits <= 8) {
        // Up to 8 bits a pixel is a palette index, so no colour masks are set.
        format.flags = kPfRgb | kPfPaletteIndexed8;
    } else if (bits == 16) {
        format.flags = kPfRgb;
        // Five bits of red, six of green and five of blue, which fill the 16 bits exactly.
        format.redMask = 0xF800;
        format.greenMask = 0x7E0;
        format.blueMask = 0x1F;
    } else {
        format.flags = kPfRgb;
        format.redMask = 0xFF0000;
        format.greenMask = 0xFF00;
        format.blueMask = 0xFF;
    }
    return format;
}

// Turns a bit count into the flag used in a device's renderBitDepth. An unknown count gives 0,
// which matches no mask, so CreateDevice refuses such a target.
uint32_t DepthBit(uint32_t bits) {
    switch (bits) {
    case 32:
        return kDepth32;
    case 24:
        return kDepth24;
    case 16:
        return kDepth16;
    case 8:
        return kDepth8;
    }
    return 0;
}

// The runtime that answers at present. The back end's functions are plain pointers without a
// context argument, so they find their state through this.
MemoryRuntime::State *g_Runtime = nullptr;
// Its address serves as the library handle: not null and unique. Nothing reads the char itself.
char g_LibraryTag;

} // namespace

struct MemoryRuntime::State {
    struct Rule {
        std::string call;
        // Compared with the running count of that call name, not counted from the time the rule
        // was made; Fail does the conversion. 0 matches each occurrence.
        int occurrence;
        Result result;
    };

    explicit State(MemoryRuntime &runtime) : owner(runtime) {}

    // Logs the call and answers the failure asked for it, if any.
    Result Enter(const std::string &call, const std::string &arguments) {
        // Logged before the hook runs, so the hook already finds this call at the end of the log.
        log.push_back(call + "(" + arguments + ")");
        // The hook runs before the call is counted. A hook that asks Fail for the next occurrence
        // of this name therefore fails the very call it is told about.
        if (owner.onCall)
            owner.onCall(call);
        // Counted by name, not by object: a Lock on one surface and then on another are
        // occurrences 1 and 2 of "Surface.Lock".
        const int occurrence = ++calls[call];
        // Rules are tried in the order they were added and the first match decides, so a rule for
        // every occurrence hides later ones for the same call.
        for (const Rule &rule : rules)
            if (rule.call == call && (rule.occurrence == 0 || rule.occurrence == occurrence)) {
                log.back() += " failed";
                return rule.result;
            }
        return kOk;
    }

    // Builds an object with its count at one and gives the list its ownership. Callers get a plain
    // pointer that stays valid until the state is destroyed, even after the count has reached
    // zero; nobody else may delete it.
    template <class T, class... Args> T *Make(Args &&...arguments) {
        T *object = new T(*this, std::forward<Args>(arguments)...);
        objects.emplace_back(object);
        return object;
    }

    // The index is not checked. Objects carry one that FindAdapter returned, so adapters must not
    // be removed from the script while objects made on them are in use.
    AdapterScript &Adapter(int index) { return owner.adapters[size_t(index)]; }
    // An adapter's mode begins as a copy of its scripted desktop, taken when first asked for.
    // Changing the script's desktop after that has no effect here until RestoreDisplayMode copies
    // it again.
    DisplayModeScript &Current(int adapter) {
        auto found = current.find(adapter);
        if (found == current.end())
            found = current.emplace(adapter, Adapter(adapter).desktop).first;
        return found->second;
    }

    MemoryRuntime &owner;
    // The runtime that was active when this one was made; the destructor puts it back.
    State *previous = nullptr;
    std::vector<std::string> log;
    std::vector<Rule> rules;
    // Calls so far by name. ClearLog leaves these alone, so the occurrences that rules wait for do
    // not shift.
    std::map<std::string, int> calls;
    // Owns every object made, ended ones included. This is why raw pointers between objects, such
    // as a surface's attached list, do not dangle after a release.
    std::vector<std::unique_ptr<Counted>> objects;
    int loads = 0;
    std::map<int, DisplayModeScript> current;
    // The flags of the last accepted SetCooperativeLevel for each adapter. They belong to the
    // adapter, so they outlast the object that set them and are shared by others made on the same
    // adapter. 0 or no entry means none was set.
    std::map<int, uint32_t> levels;
};

namespace {

class MemorySurface;
class MemoryDirect3D;

Result Counted::Enter(const char *call, const std::string &arguments) {
    // A call on an ended object is logged in its own wording and fails at once. It is not counted,
    // reaches no hook and uses up no failure rule.
    if (m_Count == 0) {
        m_State.log.push_back(std::string(m_Kind) + "." + call + " on an ended object");
        return kFailed;
    }
    return m_State.Enter(std::string(m_Kind) + "." + call, arguments);
}

// The count changes only if the call was let through, so an injected failure returns the old count
// and hands out no reference.
uint32_t Counted::LoggedAddRef() {
    if (Succeeded(Enter("AddRef")))
        ++m_Count;
    return m_Count;
}

// With an injected failure the reference stays, and the object still shows in LiveObjects.
// Otherwise the return value is the count after the drop, 0 when the object has just ended.
uint32_t Counted::LoggedRelease() {
    if (Succeeded(Enter("Release")))
        Drop();
    return m_Count;
}

// A null rectangle stands for the whole surface, which the log shows as "all".
std::string RectText(const sys::Rect *rect) {
    if (!rect)
        return "all";
    return std::to_string(rect->left) + " " + std::to_string(rect->top) + " " + std::to_string(rect->right) +
           " " + std::to_string(rect->bottom);
}

// Keeps no window: a test sees from the log whether one was given.
class MemoryClipper : public Memory<Clipper> {
public:
    explicit MemoryClipper(MemoryRuntime::State &state) : Memory(state, "Clipper") {}
    Result SetWindow(wnd::Node *window) override { return Enter("SetWindow", window ? "window" : "null"); }
};

// A surface with its pixels in ordinary memory, so fills, copies, flips and locks have results
// that can be read back. Attached surfaces are held, and end with this one unless someone else has
// a reference.
class MemorySurface : public Memory<Surface> {
public:
    MemorySurface(MemoryRuntime::State &state, const SurfaceDesc &made)
        : Memory(state, "Surface"), desc(made) {
        // A compressed format has no bit count to go by, so its storage is sized at four bytes a
        // pixel.
        const uint32_t bits = desc.pixelFormat.flags & kPfFourCC ? 32 : desc.pixelFormat.bitCount;
        // Rounds up to whole bytes: 16 bits give 2, 24 give 3. Anything up to 8, zero included,
        // takes one byte, so the pitch of a surface with a width is not zero.
        bytesPerPixel = bits > 8 ? int(bits + 7) / 8 : 1;
        // Rows follow each other without padding; a 16-bit surface 640 wide has a pitch of 1280.
        desc.pitch = desc.width * bytesPerPixel;
        pixels.assign(size_t(desc.pitch) * size_t(desc.height), 0);
    }

    Result GetSurfaceDesc(SurfaceDesc &out) override {
        const Result result = Enter("GetSurfaceDesc");
        if (Succeeded(result)) {
            out = desc;
            // The address of the pixels is given out by Lock alone.
            out.bits = nullptr;
        }
        return result;
    }

    // Finds the first attached surface that has at least the bits asked for; extra bits do no
    // harm. The caller receives a reference of its own and must release it.
    Result GetAttachedSurface(const SurfaceCaps &caps, Surface **surface) override {
        const Result result =
            Enter("GetAttachedSurface", Hex(caps.caps) + (caps.caps2 ? "/" + Hex(caps.caps2) : std::string()));
        if (!Succeeded(result) || !surface)
            return Succeeded(result) ? kInvalidParams : result;
        *surface = nullptr;
        // Attachment order matters. The top of a mipmapped cube holds its next level first and the
        // other faces after it, so a search for a mipmap finds the level, while a search for
        // another face's bit passes over it.
        for (MemorySurface *other : attached)
            if ((other->desc.caps.caps & caps.caps) == caps.caps &&
                (other->desc.caps.caps2 & caps.caps2) == caps.caps2) {
                other->Share();
                *surface = other;
                return kOk;
            }
        return kNotFound;
    }

    Result AddAttachedSurface(Surface *surface) override {
        const Result result = Enter("AddAttachedSurface");
        if (!Succeeded(result) || !surface)
            return Succeeded(result) ? kInvalidParams : result;
        MemorySurface *other = static_cast<MemorySurface *>(surface);
        // Only a depth surface of exactly the same size may be attached, and only while there is
        // none, so Depth has one answer at most through this path.
        if (!(other->desc.caps.caps & kCapsZBuffer) || other->desc.width != desc.width ||
            other->desc.height != desc.height || Depth())
            return kInvalidParams;
        // The attachment holds a reference, so the caller may release its own at once.
        Attach(other);
        return kOk;
    }

    // Works for whatever is in the list, back buffers and mipmap levels included. A surface that
    // is not attached, or null, gives kNotFound.
    Result DeleteAttachedSurface(Surface *surface) override {
        const Result result = Enter("DeleteAttachedSurface");
        if (!Succeeded(result))
            return result;
        for (auto other = attached.begin(); other != attached.end(); ++other)
            if (*other == surface) {
                // Copied out first, because erasing the entry invalidates the iterator that
                // Unhold's argument would be read from.
                MemorySurface *detached = *other;
                attached.erase(other);
                Unhold(detached);
                return kOk;
            }
        return kNotFound;
    }

    Result Blt(const sys::Rect *destination, Surface *source, const sys::Rect *sourceRect, uint32_t flags,
               uint32_t fillColor) override {
        const std::string from = source ? "surface " + RectText(sourceRect) : "none";
        const Result result =
            Enter("Blt", RectText(destination) + ", " + from + ", " + Hex(flags) + ", " + Hex(fillColor));
        if (!Succeeded(result))
            return result;
        MemorySurface *other = static_cast<MemorySurface *>(source);
        // Loss is tested ahead of the arguments, so a lost surface on either side answers
        // kSurfaceLost even when the rectangles are wrong too.
        if (lost || (other && other->lost))
            return kSurfaceLost;
        const sys::Rect to = Whole(destination);
        if (!Inside(to))
            return kInvalidParams;
        // Without a source the one operation carried out is a colour fill; other flags on their
        // own are refused.
        if (!other) {
            if (!(flags & kBltColorFill))
                return kInvalidParams;
            Fill(to, fillColor);
            return kOk;
        }
        // A copy neither stretches, clips nor converts: both rectangles must lie inside their
        // surfaces, have equal sizes, and the pixels must take the same number of bytes. Otherwise
        // nothing is written.
        const sys::Rect taken = other->Whole(sourceRect);
        if (!other->Inside(taken) || other->bytesPerPixel != bytesPerPixel ||
            taken.right - taken.left != to.right - to.left || taken.bottom - taken.top != to.bottom - to.top)
            return kInvalidParams;
        const size_t rowBytes = size_t(to.right - to.left) * size_t(bytesPerPixel);
        for (int row = 0; row < to.bottom - to.top; ++row)
            memmove(Address(to.left, to.top + row), other->Address(taken.left, taken.top + row), rowBytes);
        return kOk;
    }

    // Shows the back buffer by exchanging the two pixel stores. Surface pointers keep their roles:
    // what was drawn to the back is now read from the front, and the old front image is in the
    // back buffer.
    Result Flip(uint32_t flags) override {
        const Result result = Enter("Flip", Hex(flags));
        if (!Succeeded(result))
            return result;
        if (lost)
            return kSurfaceLost;
        for (MemorySurface *other : attached)
            if (other->desc.caps.caps & kCapsBackBuffer) {
                // The back buffer was made from the front's own description, so both stores have
                // the same size and each pitch still fits after the exchange.
                pixels.swap(other->pixels);
                return kOk;
            }
        return kNotFound;
    }

    Result Lock(const sys::Rect *rect, SurfaceDesc &out, uint32_t flags) override {
        const Result result = Enter("Lock", RectText(rect) + ", " + Hex(flags));
        if (!Succeeded(result))
            return result;
        const sys::Rect area = Whole(rect);
        if (lost)
            return kSurfaceLost;
        // One lock at a time, even for rectangles that do not touch. A refused lock leaves the
        // flag as it was, so the first holder's Unlock still counts.
        if (locked || !Inside(area))
            return kInvalidParams;
        locked = true;
        out = desc;
        // Points at the rectangle's top left corner, while width, height and pitch still describe
        // the whole surface. With a pitch of 1280 and two bytes a pixel, a rectangle at 10, 2
        // starts at byte 2 * 1280 + 10 * 2 = 2580.
        out.bits = Address(area.left, area.top);
        return kOk;
    }

    // Unlocking a surface that is not locked succeeds and changes nothing.
    Result Unlock() override {
        const Result result = Enter("Unlock");
        if (Succeeded(result))
            locked = false;
        return result;
    }

    Result IsLost() override {
        const Result result = Enter("IsLost");
        // An injected failure is returned as it is; the surface's own mark is looked at only when
        // the call got through.
        return Succeeded(result) && lost ? kSurfaceLost : result;
    }

    Result Restore() override {
        const Result result = Enter("Restore");
        // Clears the mark of this surface alone; attached surfaces keep theirs and need a Restore
        // each. The pixels are left as they were before the loss.
        if (Succeeded(result))
            lost = false;
        return result;
    }

    // Null takes the clipper off. The surface holds the clipper, so the caller may release its own
    // reference. Blt does not consult it.
    Result SetClipper(Clipper *newClipper) override {
        const Result result = Enter("SetClipper", newClipper ? "clipper" : "null");
        if (!Succeeded(result))
            return result;
        if (clipper)
            Unhold(clipper);
        clipper = static_cast<MemoryClipper *>(newClipper);
        if (clipper)
            Hold(clipper);
        return kOk;
    }

    // Adds a reference besides the one the caller has. Code that made the surface just to attach
    // it must follow with Drop, or the surface would outlive its owner.
    void Attach(MemorySurface *other) {
        Hold(other);
        attached.push_back(other);
    }
    // The attached depth surface, or null. AddAttachedSurface uses it to refuse a second one and
    // the device's Clear to see whether there is depth to clear.
    MemorySurface *Depth() const {
        for (MemorySurface *other : attached)
            if (other->desc.caps.caps & kCapsZBuffer)
                return other;
        return nullptr;
    }
    sys::Rect Whole(const sys::Rect *rect) const {
        return rect ? *rect : sys::Rect{0, 0, desc.width, desc.height};
    }
    // Right and bottom are exclusive, so on a surface 640 wide a right edge of 640 is inside.
    // Empty rectangles pass, reversed ones do not.
    bool Inside(const sys::Rect &rect) const {
        return rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom &&
               rect.right <= desc.width && rect.bottom <= desc.height;
    }
    // Checks nothing: callers test the rectangle with Inside first. The factors are widened before
    // multiplying, so large surfaces do not overflow an int.
    uint8_t *Address(int x, int y) {
        return pixels.data() + size_t(y) * size_t(desc.pitch) + size_t(x) * size_t(bytesPerPixel);
    }
    // The colour is a raw pixel value, not converted to the surface's format; its first bytes in
    // memory are copied. The limit of 4 keeps the copy within the colour when a pixel is wider.
    // The rectangle must already be known to be inside.
    void Fill(const sys::Rect &rect, uint32_t color) {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                memcpy(Address(x, y), &color, size_t(std::min(bytesPerPixel, 4)));
    }

    SurfaceDesc desc;
    int bytesPerPixel = 1;
    std::vector<uint8_t> pixels;
    bool lost = false;
    bool locked = false;
    // In order of attachment, which decides what the searches find first. Each entry is matched by
    // a held reference.
    std::vector<MemorySurface *> attached;
    MemoryClipper *clipper = nullptr;
};

// Plain bytes with a lock flag. The flag is the part that matters to the device, which refuses to
// draw from a locked buffer.
class MemoryVertexBuffer : public Memory<VertexBuffer> {
public:
    // One factor is widened first, so the product is not cut to 32 bits where size_t is larger.
    MemoryVertexBuffer(MemoryRuntime::State &state, const VertexBufferDesc &desc)
        : Memory(state, "VertexBuffer"), m_Bytes(size_t(desc.vertexCount) * desc.vertexSize) {}

    Result Lock(uint32_t flags, void **data, uint32_t *size) override {
        const Result result = Enter("Lock", Hex(flags));
        if (!Succeeded(result) || !data)
            return Succeeded(result) ? kInvalidParams : result;
        // A second lock answers kWasStillDrawing, where a surface in the same state answers
        // kInvalidParams.
        if (m_Locked)
            return kWasStillDrawing;
        m_Locked = true;
        *data = m_Bytes.data();
        if (size)
            *size = uint32_t(m_Bytes.size());
        return kOk;
    }

    Result Unlock() override {
        const Result result = Enter("Unlock");
        if (Succeeded(result))
            m_Locked = false;
        return result;
    }

    // Logged and nothing more: the buffer can still be locked and written afterwards.
    Result Optimize(Device *) override { return Enter("Optimize"); }

    bool Locked() const { return m_Locked; }

private:
    std::vector<uint8_t> m_Bytes;
    bool m_Locked = false;
};

// An adapter's device of a kind; the software kinds answer for each other.
const DeviceScript *FindDevice(const AdapterScript &adapter, DeviceKind kind) {
    for (const DeviceScript &device : adapter.devices)
        if (device.desc.kind == kind)
            return &device;
    // With only Rgb scripted, a request for Mmx gets the Rgb entry, and the other way round. Any
    // other kind that is not listed gives null.
    const bool software = kind == DeviceKind::Rgb || kind == DeviceKind::Mmx;
    for (const DeviceScript &device : adapter.devices)
        if (software && (device.desc.kind == DeviceKind::Rgb || device.desc.kind == DeviceKind::Mmx))
            return &device;
    return nullptr;
}

// Renders no geometry: state calls are logged, draws are judged by scene and buffer state, and
// Clear alone writes to the target's pixels. What it remembers is the target, the open scene and
// the clip planes.
class MemoryDevice : public Memory<Device> {
public:
    MemoryDevice(MemoryRuntime::State &state, const DeviceScript &script, MemorySurface *target)
        : Memory(state, "Device"), m_Script(script), m_Target(target) {
        // The target lives at least as long as the device, or until SetRenderTarget replaces it,
        // so m_Target is not null.
        Hold(target);
    }

    Result SetViewport(const Viewport &viewport) override {
        char text[96];
        snprintf(text, sizeof(text), "%d, %d, %d, %d, %g, %g", viewport.x, viewport.y, viewport.width,
                 viewport.height, double(viewport.minZ), double(viewport.maxZ));
        return Enter("SetViewport", text);
    }

    Result SetRenderState(uint32_t state, uint32_t value) override {
        return Enter("SetRenderState", std::to_string(state) + ", " + std::to_string(value));
    }

    Result SetRenderTarget(Surface *target) override {
        const Result result = Enter("SetRenderTarget");
        if (!Succeeded(result) || !target)
            return Succeeded(result) ? kInvalidParams : result;
        MemorySurface *surface = static_cast<MemorySurface *>(target);
        if (!(surface->desc.caps.caps & kCaps3DDevice))
            return kInvalidParams;
        // The new target is held before the old one is let go. If both are the same surface and
        // the device has the last reference, the reverse order would end it in between.
        Hold(surface);
        Unhold(m_Target);
        m_Target = surface;
        return kOk;
    }

    // Logs the type, the three translation values of the last row and the first diagonal element;
    // a change elsewhere in the matrix does not show in the log.
    Result SetTransform(uint32_t type, const Matrix &matrix) override {
        char text[96];
        snprintf(text, sizeof(text), "%u, %g %g %g %g", type, double(matrix.m[3][0]), double(matrix.m[3][1]),
                 double(matrix.m[3][2]), double(matrix.m[0][0]));
        return Enter("SetTransform", text);
    }

    Result SetLight(uint32_t index, const Light &light) override {
        char text[160];
        snprintf(text, sizeof(text), "%u, type %u, range %g, attenuation %g %g %g, cone %g %g", index,
                 light.type, double(light.range), double(light.attenuation0), double(light.attenuation1),
                 double(light.attenuation2), double(light.theta), double(light.phi));
        return Enter("SetLight", text);
    }

    Result LightEnable(uint32_t index, bool enable) override {
        return Enter("LightEnable", std::to_string(index) + ", " + (enable ? "on" : "off"));
    }

    Result SetMaterial(const Material &material) override {
        char text[64];
        snprintf(text, sizeof(text), "power %g", double(material.power));
        return Enter("SetMaterial", text);
    }

    Result SetClipPlane(uint32_t index, const float plane[4]) override {
        const Result result = Enter("SetClipPlane", std::to_string(index));
        if (Succeeded(result))
            std::copy(plane, plane + 4, m_ClipPlanes[index].begin());
        return result;
    }

    Result GetClipPlane(uint32_t index, float plane[4]) override {
        const Result result = Enter("GetClipPlane", std::to_string(index));
        if (Succeeded(result)) {
            // An index that was never set gets a fresh entry, so it reads back as four zeros.
            const std::array<float, 4> &stored = m_ClipPlanes[index];
            std::copy(stored.begin(), stored.end(), plane);
        }
        return result;
    }

    // The texture is neither held nor remembered, unlike the render target; the log shows only
    // whether there was one.
    Result SetTexture(uint32_t stage, Surface *texture) override {
        return Enter("SetTexture", std::to_string(stage) + ", " + (texture ? "surface" : "null"));
    }

    Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
        return Enter("SetTextureStageState",
                     std::to_string(stage) + ", " + std::to_string(type) + ", " + std::to_string(value));
    }

    Result DrawPrimitiveVB(uint32_t type, VertexBuffer *buffer, uint32_t start, uint32_t count) override {
        const Result result = Enter("DrawPrimitiveVB", std::to_string(type) + ", " + std::to_string(start) +
                                                           ", " + std::to_string(count));
        // Start and count go to the log alone; whether the draw succeeds depends on the scene and
        // the buffer's lock.
        return Succeeded(result) ? Drawable(buffer) : result;
    }

    Result DrawIndexedPrimitiveVB(uint32_t type, VertexBuffer *buffer, uint32_t start, uint32_t count,
                                  const uint16_t *indices, uint32_t indexCount) override {
        const Result result =
            Enter("DrawIndexedPrimitiveVB", std::to_string(type) + ", " + std::to_string(start) + ", " +
                                                std::to_string(count) + ", " + std::to_string(indexCount));
        // Missing indices are refused before the scene is looked at, so outside a scene this still
        // answers kInvalidParams.
        if (!Succeeded(result) || !indices)
            return Succeeded(result) ? kInvalidParams : result;
        return Drawable(buffer);
    }

    Result ValidateDevice(uint32_t *passes) override {
        const Result result = Enter("ValidateDevice");
        if (Succeeded(result) && passes)
            *passes = 1;
        return result;
    }

    Result BeginScene() override {
        const Result result = Enter("BeginScene");
        // Scenes do not nest. A second BeginScene fails and leaves the first open, so a single
        // EndScene still closes it.
        if (!Succeeded(result) || m_InScene)
            return Succeeded(result) ? kFailed : result;
        m_InScene = true;
        return kOk;
    }

    Result EndScene() override {
        const Result result = Enter("EndScene");
        if (!Succeeded(result) || !m_InScene)
            return Succeeded(result) ? kFailed : result;
        m_InScene = false;
        return kOk;
    }

    Result Clear(int rectCount, const sys::Rect *rects, uint32_t flags, uint32_t color, float z,
                 uint32_t stencil) override {
        char text[96];
        snprintf(text, sizeof(text), "%d, %s, %s, %g, %u", rectCount, Hex(flags).c_str(), Hex(color).c_str(),
                 double(z), stencil);
        const Result result = Enter("Clear", text);
        if (!Succeeded(result))
            return result;
        // Tested before any colour is written: asking for depth or stencil without an attached
        // depth surface fails the whole call and leaves the target untouched.
        if ((flags & (kClearZBuffer | kClearStencil)) && !m_Target->Depth())
            return kZBufferNotPresent;
        // A depth or stencil clear just reports success; the depth surface's pixels are not
        // written.
        if (!(flags & kClearTarget))
            return kOk;
        // No rectangles means the whole target. With a count of 0 the loop below does not run, so
        // the target is filled once.
        if (rectCount == 0 || !rects)
            m_Target->Fill(m_Target->Whole(nullptr), color);
        // A rectangle that reaches outside the target is skipped whole, not clipped, and the call
        // still succeeds.
        for (int i = 0; rects && i < rectCount; ++i)
            if (m_Target->Inside(rects[i]))
                m_Target->Fill(rects[i], color);
        return kOk;
    }

    Result EnumTextureFormats(TextureFormatCallback callback, void *context) override {
        const Result result = Enter("EnumTextureFormats");
        if (!Succeeded(result) || !callback)
            return Succeeded(result) ? kInvalidParams : result;
        // A callback that cancels ends the list early, which still counts as success.
        for (const PixelFormat &format : m_Script.textureFormats)
            if (callback(format, context) == kEnumCancel)
                break;
        return kOk;
    }

private:
    // Draws need a scene and a buffer that is not locked.
    Result Drawable(VertexBuffer *buffer) const {
        // The scene comes first: outside one the answer is kFailed, whatever the buffer. Inside
        // one, a null or locked buffer gives kInvalidParams.
        if (!m_InScene)
            return kFailed;
        return buffer && !static_cast<MemoryVertexBuffer *>(buffer)->Locked() ? kOk : kInvalidParams;
    }

    // Refers into the adapter's list of devices, so that list must not be changed in a way that
    // moves its entries while the device is in use.
    const DeviceScript &m_Script;
    MemorySurface *m_Target;
    bool m_InScene = false;
    std::map<uint32_t, std::array<float, 4>> m_ClipPlanes;
};

// Answers from the script of one adapter. What it creates holds it, and it holds the DirectDraw
// object it came from, so releasing the parents first does not end them under a living child.
class MemoryDirect3D : public Memory<Direct3D> {
public:
    MemoryDirect3D(MemoryRuntime::State &state, int adapter)
        : Memory(state, "Direct3D"), m_Adapter(adapter) {}

    Result EnumDevices(DeviceCallback callback, void *context) override {
        const Result result = Enter("EnumDevices");
        if (!Succeeded(result) || !callback)
            return Succeeded(result) ? kInvalidParams : result;
        const std::vector<DeviceScript> &devices = m_State.Adapter(m_Adapter).devices;
        for (const DeviceScript &device : devices)
            if (callback(device.description.c_str(), device.name.c_str(), device.desc, context) ==
                kEnumCancel)
                break;
        return kOk;
    }

    Result EnumZBufferFormats(DeviceKind kind, DepthFormatCallback callback, void *context) override {
        const Result result = Enter("EnumZBufferFormats", DeviceKindName(kind));
        if (!Succeeded(result))
            return result;
        // Goes through FindDevice, so asking for one software kind can list the depth formats of
        // the other.
        const DeviceScript *device = FindDevice(m_State.Adapter(m_Adapter), kind);
        if (!device || !callback)
            return kInvalidParams;
        for (const PixelFormat &format : device->depthFormats)
            if (callback(format, context) == kEnumCancel)
                break;
        return kOk;
    }

    Result CreateDevice(DeviceKind kind, Surface *target, Device **device) override;

    Result CreateVertexBuffer(const VertexBufferDesc &desc, VertexBuffer **buffer) override {
        const Result result = Enter("CreateVertexBuffer", Hex(desc.caps) + ", " + Hex(desc.format) + ", " +
                                                              std::to_string(desc.vertexCount) + ", " +
                                                              std::to_string(desc.vertexSize));
        if (!Succeeded(result) || !buffer)
            return Succeeded(result) ? kInvalidParams : result;
        *buffer = nullptr;
        // An empty buffer is refused; the output pointer has been set to null by then.
        if (desc.vertexCount == 0 || desc.vertexSize == 0)
            return kInvalidParams;
        MemoryVertexBuffer *made = m_State.Make<MemoryVertexBuffer>(desc);
        // Keeps this object alive for as long as the buffer lives. The buffer's own count stays at
        // one, the caller's.
        made->Hold(this);
        *buffer = made;
        return kOk;
    }

private:
    int m_Adapter;
};

// One adapter's display. Mode and cooperative level are kept in the runtime's state by adapter
// number, so two objects on the same adapter see each other's changes. Surfaces need a level to be
// set first, and a mode change needs an exclusive one.
class MemoryDirectDraw : public Memory<DirectDraw> {
public:
    MemoryDirectDraw(MemoryRuntime::State &state, int adapter)
        : Memory(state, "DirectDraw"), m_Adapter(adapter) {}

    Result GetCaps(Caps *hardware, Caps *emulation) override {
        const Result result = Enter("GetCaps");
        if (!Succeeded(result))
            return result;
        // Either pointer may be null when the caller wants just one of the two.
        if (hardware)
            *hardware = Script().hardware;
        if (emulation)
            *emulation = Script().emulation;
        return kOk;
    }

    Result EnumDisplayModes(uint32_t flags, ModeCallback callback, void *context) override {
        const Result result = Enter("EnumDisplayModes", Hex(flags));
        if (!Succeeded(result) || !callback)
            return Succeeded(result) ? kInvalidParams : result;
        // Modes come in script order without merging. Unless refresh rates are asked for, 640x480
        // at 60 and at 75 are reported as two equal descriptions with rate 0.
        for (const DisplayModeScript &mode : Script().modes)
            if (callback(Describe(mode, flags & kEnumModesRefreshRates), context) == kEnumCancel)
                break;
        return kOk;
    }

    Result GetDisplayMode(SurfaceDesc &mode) override {
        const Result result = Enter("GetDisplayMode");
        if (Succeeded(result))
            mode = Describe(m_State.Current(m_Adapter), true);
        return result;
    }

    Result SetCooperativeLevel(wnd::Node *window, uint32_t flags) override {
        const Result result =
            Enter("SetCooperativeLevel", std::string(window ? "window" : "null") + ", " + Hex(flags));
        if (!Succeeded(result))
            return result;
        const bool exclusive = flags & kCoopExclusive;
        // Exclusive needs full screen and a window and excludes normal; anything else must include
        // normal. Full screen alone is therefore refused. A refused call leaves the earlier level
        // in force.
        if (exclusive ? !(flags & kCoopFullScreen) || !window || (flags & kCoopNormal)
                      : !(flags & kCoopNormal))
            return kInvalidParams;
        m_State.levels[m_Adapter] = flags;
        return kOk;
    }

    Result SetDisplayMode(int width, int height, int bits, int refreshRate, uint32_t flags) override {
        const Result result = Enter("SetDisplayMode", std::to_string(width) + ", " + std::to_string(height) +
                                                          ", " + std::to_string(bits) + ", " +
                                                          std::to_string(refreshRate) + ", " + Hex(flags));
        if (!Succeeded(result))
            return result;
        // An adapter with no level yet reads as 0 here and is refused like a windowed one.
        if (!(m_State.levels[m_Adapter] & kCoopExclusive))
            return kNoExclusiveMode;
        // All three sizes must match exactly; a rate of 0 takes the first such mode. With
        // 640x480x16 listed at 60 and then 75, a rate of 0 gives 60 and 75 gives the second entry.
        for (const DisplayModeScript &mode : Script().modes)
            if (mode.width == width && mode.height == height && mode.bits == bits &&
                (refreshRate == 0 || mode.refreshRate == refreshRate)) {
                m_State.Current(m_Adapter) = mode;
                return kOk;
            }
        return kInvalidMode;
    }

    Result RestoreDisplayMode() override {
        const Result result = Enter("RestoreDisplayMode");
        // Copies the script's desktop as it is now. No cooperative level is needed, and the level
        // is not changed.
        if (Succeeded(result))
            m_State.Current(m_Adapter) = Script().desktop;
        return result;
    }

    Result WaitForVerticalBlank() override { return Enter("WaitForVerticalBlank"); }

    Result CreateSurface(const SurfaceDesc &desc, Surface **surface) override {
        const Result result = Enter("CreateSurface", SurfaceText(desc));
        if (!Succeeded(result) || !surface)
            return Succeeded(result) ? kInvalidParams : result;
        *surface = nullptr;
        // Comes before the description is examined, so a missing level is reported even for a
        // surface that would be refused anyway.
        if (m_State.levels[m_Adapter] == 0)
            return kNoCooperativeLevelSet;
        SurfaceDesc made = desc;
        const DisplayModeScript &mode = m_State.Current(m_Adapter);
        if (!(desc.flags & kSdPixelFormat))
            made.pixelFormat = DisplayFormat(mode.bits);
        // The primary surface takes size and format from the current mode, whatever the caller
        // wrote. Its size is fixed at creation, so a later mode change does not resize it.
        if (desc.caps.caps & kCapsPrimarySurface) {
            made.width = mode.width;
            made.height = mode.height;
            made.pixelFormat = DisplayFormat(mode.bits);
        } else if (desc.width < 1 || desc.height < 1) {
            return kInvalidParams;
        } else if ((desc.flags & kSdPixelFormat) && (desc.pixelFormat.flags & kPfFourCC) &&
                   !CanMake(desc.pixelFormat.fourCC)) {
            return kInvalidPixelFormat;
        }
        // Both bits are needed; a texture without the mipmap bit skips the adapter's mipmap test
        // and the level count.
        const bool levels = (desc.caps.caps & (kCapsTexture | kCapsMipMap)) == (kCapsTexture | kCapsMipMap);
        if (levels && !Script().mipMaps)
            return kNoMipMapHardware;
        // The stored description now has these fields filled in, so GetSurfaceDesc reports them
        // even if the caller left them out.
        made.flags |= kSdWidth | kSdHeight | kSdPixelFormat | kSdCaps;
        if (levels) {
            made.flags |= kSdMipMapCount;
            made.mipMapCount = LevelCount(made);
        }
        // Textures return here and so do not reach the back buffer step.
        if (desc.caps.caps & kCapsTexture) {
            *surface = MakeTexture(made);
            return kOk;
        }
        MemorySurface *created = Make(made);
        // A primary surface made for flipping gets one back buffer for any positive count.
        if ((desc.caps.caps & (kCapsPrimarySurface | kCapsFlip)) == (kCapsPrimarySurface | kCapsFlip) &&
            desc.backBufferCount > 0) {
            SurfaceDesc back = made;
            // The primary and flip bits are not carried over. The 3D bit is, so a device can be
            // created on the back buffer exactly when the primary was made for it.
            back.caps.caps = kCapsBackBuffer | (made.caps.caps & kCaps3DDevice);
            back.backBufferCount = 0;
            MemorySurface *backBuffer = Make(back);
            // Attaching raises the count to 2 and the drop brings it to 1, the front surface's
            // hold, so the back buffer ends with the front. Dropping first would end it before it
            // was attached.
            created->Attach(backBuffer);
            backBuffer->Drop();
        }
        *surface = created;
        return kOk;
    }

    Result CreateClipper(uint32_t flags, Clipper **clipper) override {
        const Result result = Enter("CreateClipper", Hex(flags));
        if (!Succeeded(result) || !clipper)
            return Succeeded(result) ? kInvalidParams : result;
        MemoryClipper *made = m_State.Make<MemoryClipper>();
        made->Hold(this);
        *clipper = made;
        return kOk;
    }

    Result QueryDirect3D(Direct3D **direct3D) override {
        const Result result = Enter("QueryDirect3D");
        // A null output answers kNoInterface here, where the creating calls answer kInvalidParams.
        if (!Succeeded(result) || !direct3D)
            return Succeeded(result) ? kNoInterface : result;
        // Each query makes a separate object; earlier ones are not looked up.
        MemoryDirect3D *made = m_State.Make<MemoryDirect3D>(m_Adapter);
        made->Hold(this);
        *direct3D = made;
        return kOk;
    }

private:
    const AdapterScript &Script() { return m_State.Adapter(m_Adapter); }

    // Every surface is made here, implicit back buffers, faces and levels included, so each of
    // them holds this object.
    MemorySurface *Make(const SurfaceDesc &desc) {
        MemorySurface *made = m_State.Make<MemorySurface>(desc);
        made->Hold(this);
        return made;
    }

    // Counts halvings of the longer side down to 1: 256x64 gives 9 levels. A request for 4 gives 4
    // and one for 20 is cut to 9; with no request or 0 the full chain is made.
    static int LevelCount(const SurfaceDesc &desc) {
        int full = 1;
        for (int side = std::max(desc.width, desc.height); side > 1; side /= 2)
            ++full;
        return (desc.flags & kSdMipMapCount) && desc.mipMapCount > 0 ? std::min(desc.mipMapCount, full) : full;
    }

    // The top level of each face holds the next level, which holds the one after.
    MemorySurface *MakeLevels(SurfaceDesc level) {
        MemorySurface *top = Make(level);
        MemorySurface *above = top;
        // Read before the loop, which lowers the field in the copy. From 64x16 with three levels
        // come 64x16, 32x8 and 16x4, whose counts are 3, 2 and 1.
        const int count = level.mipMapCount;
        for (int i = 1; i < count; ++i) {
            // The shorter side stops at 1 while the longer one goes on halving: after 4x1 comes
            // 2x1.
            level.width = std::max(level.width / 2, 1);
            level.height = std::max(level.height / 2, 1);
            level.mipMapCount = level.mipMapCount - 1;
            level.caps.caps2 |= kCaps2MipMapSubLevel;
            MemorySurface *next = Make(level);
            above->Attach(next);
            // Leaves the level above as the one holder, so releasing the top ends the whole chain.
            next->Drop();
            above = next;
        }
        return top;
    }

    // For a cube, returns the positive X face, which holds the five others; each face has its own
    // chain of levels. All six are made, whichever faces the caller named.
    MemorySurface *MakeTexture(SurfaceDesc made) {
        static constexpr uint32_t kFaces[] = {kCaps2CubeMapPositiveX, kCaps2CubeMapNegativeX,
                                              kCaps2CubeMapPositiveY, kCaps2CubeMapNegativeY,
                                              kCaps2CubeMapPositiveZ, kCaps2CubeMapNegativeZ};
        const bool cube = made.caps.caps2 & kCaps2CubeMap;
        // Removes the face bits the caller set, so that each face ends up with just its own and
        // can be found by it.
        made.caps.caps2 &= ~uint32_t(kCaps2CubeMapAllFaces);
        SurfaceDesc face = made;
        if (cube)
            face.caps.caps2 |= kFaces[0];
        MemorySurface *top = MakeLevels(face);
        for (int i = 1; cube && i < 6; ++i) {
            // Starts again from the common bits; adding to the previous face's value would pile up
            // the bits of all earlier faces.
            face.caps.caps2 = made.caps.caps2 | kFaces[i];
            MemorySurface *other = MakeLevels(face);
            top->Attach(other);
            other->Drop();
        }
        return top;
    }

    static SurfaceDesc Describe(const DisplayModeScript &mode, bool refresh) {
        SurfaceDesc desc;
        desc.flags =
            kSdWidth | kSdHeight | kSdPixelFormat | kSdPitch | (refresh ? uint32_t(kSdRefreshRate) : 0u);
        desc.width = mode.width;
        desc.height = mode.height;
        // Whole bytes a pixel, rounded up: 640 wide at 16 bits gives 640 * 2 = 1280.
        desc.pitch = mode.width * ((mode.bits + 7) / 8);
        desc.refreshRate = refresh ? mode.refreshRate : 0;
        desc.pixelFormat = DisplayFormat(mode.bits);
        return desc;
    }

    // A compressed texture: some device of the adapter lists the code or can make it.
    bool CanMake(uint32_t fourCC) {
        for (const DeviceScript &device : Script().devices) {
            for (const PixelFormat &format : device.textureFormats)
                if ((format.flags & kPfFourCC) && format.fourCC == fourCC)
                    return true;
            // Codes a device accepts without listing them in EnumTextureFormats, which reports
            // textureFormats alone.
            for (uint32_t code : device.creatableFourCCs)
                if (code == fourCC)
                    return true;
        }
        return false;
    }

    int m_Adapter;
};

Result MemoryDirect3D::CreateDevice(DeviceKind kind, Surface *target, Device **device) {
    const Result result = Enter("CreateDevice", DeviceKindName(kind));
    if (!Succeeded(result) || !device || !target)
        return Succeeded(result) ? kInvalidParams : result;
    *device = nullptr;
    const DeviceScript *script = FindDevice(m_State.Adapter(m_Adapter), kind);
    MemorySurface *surface = static_cast<MemorySurface *>(target);
    // The target must have been created with the 3D bit; a surface cannot gain it later.
    if (!script || !(surface->desc.caps.caps & kCaps3DDevice))
        return kInvalidParams;
    // The target's bit count becomes a single flag that must be in the device's mask: a 16-bit
    // target needs kDepth16 there.
    if (!(script->desc.renderBitDepth & DepthBit(surface->desc.pixelFormat.bitCount)))
        return kInvalidPixelFormat;
    MemoryDevice *made = m_State.Make<MemoryDevice>(*script, surface);
    made->Hold(this);
    *device = made;
    return kOk;
}

// Null asks for the first adapter without an identifier, the default one; otherwise the identifier
// must match. Returns -1 if there is none, which callers must handle before using it as an index.
int FindAdapter(const MemoryRuntime &runtime, const Guid *guid) {
    for (size_t i = 0; i < runtime.adapters.size(); ++i) {
        const AdapterScript &adapter = runtime.adapters[i];
        if (guid ? adapter.hasGuid && adapter.guid == *guid : !adapter.hasGuid)
            return int(i);
    }
    return -1;
}

Result EnumerateEntry(DriverCallback callback, void *context, uint32_t flags) {
    MemoryRuntime::State &state = *g_Runtime;
    const Result result = state.Enter("DirectDrawEnumerateExA", Hex(flags));
    if (!Succeeded(result) || !callback)
        return Succeeded(result) ? kInvalidParams : result;
    for (size_t i = 0; i < state.owner.adapters.size(); ++i) {
        const AdapterScript &adapter = state.owner.adapters[i];
        // Adapters with an identifier are the secondary ones and are reported only on request; the
        // default one is reported in any case.
        if (adapter.hasGuid && !(flags & kEnumAttachedSecondaryDevices))
            continue;
        // A negative monitor number in the script means the adapter has none, and the callback
        // gets null.
        Monitor *monitor = adapter.monitor >= 0 ? ScriptedMonitor(adapter.monitor) : nullptr;
        if (callback(adapter.hasGuid ? &adapter.guid : nullptr, adapter.description.c_str(),
                     adapter.name.c_str(), context, monitor) == kEnumCancel)
            break;
    }
    return kOk;
}

Result CreateEntry(const Guid *guid, DirectDraw **directDraw) {
    MemoryRuntime::State &state = *g_Runtime;
    const Result result = state.Enter("DirectDrawCreateEx", GuidText(guid));
    if (!Succeeded(result) || !directDraw)
        return Succeeded(result) ? kInvalidParams : result;
    *directDraw = nullptr;
    const int adapter = FindAdapter(state.owner, guid);
    // An unknown identifier fails with the output already null. On success the new object's only
    // reference is the caller's, since nothing stands above it to hold.
    if (adapter < 0)
        return kInvalidParams;
    *directDraw = state.Make<MemoryDirectDraw>(adapter);
    return kOk;
}

Library *LoadEntry(const char *name) {
    // The call is logged before the name is compared, so attempts to load other libraries show up
    // too. Case is ignored, and only a successful load is counted.
    if (!Succeeded(g_Runtime->Enter("LoadLibrary", name)) || strcasecmp(name, "ddraw.dll") != 0)
        return nullptr;
    ++g_Runtime->loads;
    return reinterpret_cast<Library *>(&g_LibraryTag);
}

void *ProcAddressEntry(Library *, const char *name) {
    MemoryRuntime::State &state = *g_Runtime;
    if (!Succeeded(state.Enter("GetProcAddress", name)))
        return nullptr;
    // Looked at first, so a script can hide an entry point that exists below. Names match exactly,
    // case included.
    for (const std::string &missing : state.owner.missingEntryPoints)
        if (missing == name)
            return nullptr;
    if (strcmp(name, "DirectDrawEnumerateExA") == 0)
        return reinterpret_cast<void *>(&EnumerateEntry);
    if (strcmp(name, "DirectDrawCreateEx") == 0)
        return reinterpret_cast<void *>(&CreateEntry);
    return nullptr;
}

void FreeEntry(Library *) {
    // Does not go below zero when there are more frees than loads. An injected failure leaves the
    // library counted as loaded.
    if (Succeeded(g_Runtime->Enter("FreeLibrary", "")) && g_Runtime->loads > 0)
        --g_Runtime->loads;
}

bool MonitorInfoEntry(Monitor *monitor, MonitorInfo &info) {
    MemoryRuntime::State &state = *g_Runtime;
    // Undoes the offset of ScriptedMonitor. Null wraps round to the largest value, which the range
    // test below turns into a plain failure.
    const size_t index = reinterpret_cast<uintptr_t>(monitor) - 1;
    if (!Succeeded(state.Enter("GetMonitorInfo", monitor ? std::to_string(index) : "null")) ||
        index >= state.owner.monitors.size())
        return false;
    const MonitorScript &script = state.owner.monitors[index];
    // The work area equals the whole monitor; no space is taken off for a taskbar.
    info.monitor = info.work = script.rect;
    info.flags = script.primary ? kMonitorPrimary : 0;
    // A name too long for the field is cut, and the text still ends in a zero.
    snprintf(info.device, sizeof(info.device), "%s", script.device.c_str());
    return true;
}

bool DesktopModeEntry(SurfaceDesc &mode) {
    MemoryRuntime::State &state = *g_Runtime;
    if (!Succeeded(state.Enter("GetDesktopMode", "")) || state.owner.adapters.empty())
        return false;
    // If every adapter has an identifier, FindAdapter gives -1 and the first adapter is used; the
    // list is known not to be empty here.
    const int adapter = std::max(FindAdapter(state.owner, nullptr), 0);
    // The mode in force at present, which after SetDisplayMode differs from the scripted desktop.
    const DisplayModeScript &current = state.Current(adapter);
    mode = SurfaceDesc();
    mode.flags = kSdWidth | kSdHeight | kSdPixelFormat | kSdRefreshRate;
    mode.width = current.width;
    mode.height = current.height;
    mode.refreshRate = current.refreshRate;
    mode.pixelFormat = DisplayFormat(current.bits);
    return true;
}

// Filled by position, so the order must follow the fields of Backend.
const internal::Backend kMemory = {LoadEntry, ProcAddressEntry, FreeEntry, MonitorInfoEntry,
                                   DesktopModeEntry};

} // namespace

// Adds one so that monitor 0 is not a null pointer. The result is a number in disguise and must
// not be dereferenced.
Monitor *ScriptedMonitor(int index) {
    return reinterpret_cast<Monitor *>(uintptr_t(index) + 1);
}

// Runtimes stack: the newest answers the calls and remembers the one it covers.
MemoryRuntime::MemoryRuntime() : m_State(std::make_unique<State>(*this)) {
    m_State->previous = g_Runtime;
    g_Runtime = m_State.get();
    internal::SetBackend(&kMemory);
}

MemoryRuntime::~MemoryRuntime() {
    // Only the runtime on top puts its predecessor back, so nested runtimes have to end in the
    // reverse order of their making. The back end is removed when the last one goes.
    if (g_Runtime != m_State.get())
        return;
    g_Runtime = m_State->previous;
    if (!g_Runtime)
        internal::SetBackend(nullptr);
}

// The occurrence counts from now: after three calls of a name, an occurrence of 2 is stored as 3 +
// 2 = 5. Zero or less fails every later call of that name. The name must be the logged one,
// without arguments.
void MemoryRuntime::Fail(const std::string &call, int occurrence, Result result) {
    const int made = m_State->calls[call];
    m_State->rules.push_back(State::Rule{call, occurrence > 0 ? made + occurrence : 0, result});
}

// Refers to the live log, so it also shows later calls and is emptied by ClearLog; copy it to keep
// a moment.
const std::vector<std::string> &MemoryRuntime::Log() const {
    return m_State->log;
}

void MemoryRuntime::ClearLog() {
    m_State->log.clear();
}

// Counts objects that still have a reference, whether from the engine or from another object, so
// implicit back buffers and mipmap levels count too. It is zero once everything has been released.
int MemoryRuntime::LiveObjects() const {
    int live = 0;
    for (const std::unique_ptr<Counted> &object : m_State->objects)
        live += object->Count() > 0;
    return live;
}

int MemoryRuntime::LoadCount() const {
    return m_State->loads;
}

// Marks every surface made so far, attached and ended ones included; those created afterwards
// start out usable. Blt, Flip and Lock then fail until each surface is restored.
void MemoryRuntime::LoseSurfaces() {
    for (const std::unique_ptr<Counted> &object : m_State->objects)
        if (MemorySurface *surface = dynamic_cast<MemorySurface *>(object.get()))
            surface->lost = true;
}

// Although const, this may record the desktop as the adapter's mode if nobody has asked before, so
// the adapter must exist in the script.
DisplayModeScript MemoryRuntime::CurrentMode(int adapter) const {
    return m_State->Current(adapter);
}

uint32_t MemoryRuntime::CooperativeLevel(int adapter) const {
    // Looks without inserting; an adapter whose level was never set reads as 0.
    const auto found = m_State->levels.find(adapter);
    return found == m_State->levels.end() ? 0 : found->second;
}

} // namespace ddraw7
