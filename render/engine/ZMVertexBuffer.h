#pragma once
// Vertex data that engine code builds itself. A ZMVertexBuffer is a
// reusable buffer object, kept by the rasterizer context when it can make a
// vertex buffer and in system memory otherwise; the render manager makes
// and destroys them. The draw-primitive structure, one per render context,
// serves one-off drawing: room for n vertices as separate arrays, and an
// index buffer, that grow and never shrink.

#include "rasterizers/common/YxVertexFormat.h"
#include "rasterizers/common/ZMRasterizerObjects.h"
#include "rasterizers/common/ZMRasterizerTypes.h"

class ZMContext;
class ZMRenderManager;

namespace ZM2_3D {
class ZMRenderContext;
}

// Vertex data flag: draw through the rasterizer context's dynamic vertex
// buffers when the driver has them.
constexpr DWORD ZM_VERTEXDATA_DYNAMIC = 0x10000000;

class ZMVertexBuffer {
public:
    // Takes a vertex-buffer index from the context's render manager.
    explicit ZMVertexBuffer(ZMContext *iContext);
    // Gives the index back and frees the system memory.
    virtual ~ZMVertexBuffer();
    ZMVertexBuffer(const ZMVertexBuffer &) = delete;
    ZMVertexBuffer &operator=(const ZMVertexBuffer &) = delete;

    // The render manager destroys the object.
    virtual void Destroy();
    // Room for iCount vertices of the flags' format; TRUE when the buffer
    // changed (its content must be written again). The same flags and no
    // more vertices than before keep the device buffer.
    virtual BOOL Create(ZM2_3D::ZMRenderContext *iRenderContext, int iCount, DWORD iVertexDataFlags,
                        BOOL iDynamic = FALSE);
    // The vertices from iFirst on; null when the device refuses.
    virtual YxPrimitiveData *Lock(ZM2_3D::ZMRenderContext *iRenderContext, int iFirst = 0,
                                  DWORD iReserved = 0, DWORD iLockFlags = 0);
    virtual void Unlock(ZM2_3D::ZMRenderContext *iRenderContext);
    // Null indices draw the vertices in order; FALSE for no vertex.
    virtual BOOL Draw(ZM2_3D::ZMRenderContext *iRenderContext, YXPRIMITIVETYPE iType, WORD *iIndices,
                      int iIndexCount, int iFirst, int iCount);

    DWORD GetObjectIndex() const { return m_ObjectIndex; }
    BOOL IsInVideoMemory() const { return m_InVideoMemory; }
    const ZMVertexBufferDesc &GetDescription() const { return m_Description; }
    DWORD GetVertexDataFlags() const { return m_VertexDataFlags; }

private:
    ZMRasterizerContext *Rasterizer(ZM2_3D::ZMRenderContext *iRenderContext) const;
    // The system block described from vertex iFirst on.
    void DescribeSystemMemory(int iFirst, YxPrimitiveData &oData) const;

    DWORD m_ObjectIndex = 0;
    ZMVertexBufferDesc m_Description;
    BOOL m_InVideoMemory = FALSE;
    BYTE *m_SystemMemory = nullptr;
    int m_SystemCapacity = 0;
    ZMContext *m_Context;
    YxPrimitiveData m_LockData;
    DWORD m_VertexDataFlags = 0;
};

// Separate arrays for up to a capacity of vertices (positions of four
// floats, normals, colours, specular colours, eight texture coordinate
// sets) and 16-bit indices, all 16-byte aligned.
class ZMDrawPrimitiveStructure {
public:
    ZMDrawPrimitiveStructure();
    ~ZMDrawPrimitiveStructure();
    ZMDrawPrimitiveStructure(const ZMDrawPrimitiveStructure &) = delete;
    ZMDrawPrimitiveStructure &operator=(const ZMDrawPrimitiveStructure &) = delete;

    // The working copy for iCount vertices of the flags: the colour arrays
    // only when the flags ask for them.
    YxPrimitiveData *Prepare(DWORD iVertexDataFlags, int iCount);
    // At least iCount indices.
    WORD *GetIndices(int iCount);
    // The copy handed to callers, also used for dynamic locks.
    YxPrimitiveData &GetWorkingCopy() { return m_Working; }
    int GetCapacity() const { return m_Capacity; }
    int GetIndexCapacity() const { return m_IndexCapacity; }
    int GetMemoryOccupation() const;

private:
    void Allocate(int iCapacity);
    void Free();

    YxPrimitiveData m_Master;
    YxPrimitiveData m_Working;
    int m_Capacity = 0;
    WORD *m_Indices = nullptr;
    int m_IndexCapacity = 0;
};
