#pragma once
// What the files of the context base share: the objects the base makes and
// the range checks of its buffers.

#include "foundation/memory/YxAligned.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "rasterizers/common/ZMSharedBufferPool.h"

#include <cstddef>
#include <cstdint>

namespace zm_context {

constexpr int kVertexAlignment = 16;

// The bit numbers of the kinds' tables.
constexpr int kTextureBit = 0;
constexpr int kSpriteBit = 1;
constexpr int kSubVertexBit = 6;
constexpr int kSubIndexBit = 7;

// Vertices and indices held in system memory, freed with the object.
struct SystemVertexBuffer : ZMVertexBufferDesc {
    explicit SystemVertexBuffer(const ZMVertexBufferDesc &iDesc) : ZMVertexBufferDesc(iDesc) {}
    ~SystemVertexBuffer() override { YxDeleteAligned(Memory); }
    SystemVertexBuffer(const SystemVertexBuffer &) = delete;
    SystemVertexBuffer &operator=(const SystemVertexBuffer &) = delete;
};

struct SystemIndexBuffer : ZMIndexBufferDesc {
    explicit SystemIndexBuffer(const ZMIndexBufferDesc &iDesc) : ZMIndexBufferDesc(iDesc) {}
    ~SystemIndexBuffer() override { YxDeleteAligned(Memory); }
    SystemIndexBuffer(const SystemIndexBuffer &) = delete;
    SystemIndexBuffer &operator=(const SystemIndexBuffer &) = delete;
};

// A sprite hands its tiles' texture indices back, which deletes the tile
// textures in every context.
struct TiledSprite : ZMSpriteDesc {
    TiledSprite() = default;
    ~TiledSprite() override;
    TiledSprite(const TiledSprite &) = delete;
    TiledSprite &operator=(const TiledSprite &) = delete;
};

// Sub buffers give their range back to their pool, unless the pool went first.
// Every field a draw reads lies in the first 32 bytes: aligned to 32, they
// sit in one cache line, the one the draws ahead load.
static_assert(sizeof(ZMSubVertexBufferDesc) <= 32 && sizeof(ZMSubIndexBufferDesc) <= 32);
struct alignas(32) PooledSubVertexBuffer : ZMSubVertexBufferDesc {
    explicit PooledSubVertexBuffer(const ZMSubVertexBufferDesc &iDesc) : ZMSubVertexBufferDesc(iDesc) {}
    ~PooledSubVertexBuffer() override {
        if (Pool)
            Pool->Free(Offset, Taken);
    }
    PooledSubVertexBuffer(const PooledSubVertexBuffer &) = delete;
    PooledSubVertexBuffer &operator=(const PooledSubVertexBuffer &) = delete;

    DWORD Taken = 0; // the range's length: the count, or a little more
};

struct alignas(32) PooledSubIndexBuffer : ZMSubIndexBufferDesc {
    explicit PooledSubIndexBuffer(const ZMSubIndexBufferDesc &iDesc) : ZMSubIndexBufferDesc(iDesc) {}
    ~PooledSubIndexBuffer() override {
        if (Pool)
            Pool->Free(Offset, Taken);
    }
    PooledSubIndexBuffer(const PooledSubIndexBuffer &) = delete;
    PooledSubIndexBuffer &operator=(const PooledSubIndexBuffer &) = delete;

    DWORD Taken = 0;
};

// A byte count that a 32-bit allocation can hold, or 0.
inline size_t BlockBytes(DWORD iCount, DWORD iElementSize) {
    const uint64_t bytes = uint64_t(iCount) * iElementSize;
    return bytes == 0 || bytes > 0x7FFFFFF0u ? 0 : size_t(bytes);
}

inline BOOL RangeFits(DWORD iFirst, DWORD iCount, DWORD iTotal) {
    return iFirst <= iTotal && iCount <= iTotal - iFirst;
}

} // namespace zm_context
