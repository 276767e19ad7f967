#include "render/entities/ZM2dEntity.h"

#include "render/engine/ZMRenderChunks.h"
#include "render/engine/ZMRenderClassIds.h"

ZM_DEFINE_CLASS(ZM2dEntity, ZMCID_2DENTITY, "2D Entity");

void ZM2dEntity::Register() {}

ZM2dEntity::ZM2dEntity(ZMContext *iContext, const char *iName)
    : ZMRenderObject(iContext, iName),
      m_Flags(ZM_2DENTITY_RESERVED3 | ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW |
              ZM_2DENTITY_STICKLEFT | ZM_2DENTITY_STICKTOP) {}

ZM2dEntity::~ZM2dEntity() {
    SetParent(nullptr);
    for (int i = 0; i < m_Children.Size(); ++i)
        GetChild(i)->m_Parent = nullptr;
}

ZMERROR ZM2dEntity::GetSize(Yx2DVector &oSize, BOOL iHomogeneous) const {
    if (iHomogeneous)
        return ZMERR_INVALIDPARAMETER;
    oSize = Yx2DVector(m_Rect.GetWidth(), m_Rect.GetHeight());
    return ZMERR_OK;
}

void ZM2dEntity::SetSize(const Yx2DVector &iSize, BOOL iHomogeneous, BOOL) {
    if (iHomogeneous)
        return;
    m_Rect.SetWidth(iSize.x);
    m_Rect.SetHeight(iSize.y);
}

BOOL ZM2dEntity::IsAncestorOrSelf(const ZM2dEntity *iEntity) const {
    for (const ZM2dEntity *it = iEntity; it; it = it->m_Parent)
        if (it == this)
            return TRUE;
    return FALSE;
}

BOOL ZM2dEntity::SetParent(ZM2dEntity *iParent) {
    if (iParent == m_Parent)
        return TRUE;
    if (iParent && IsAncestorOrSelf(iParent))
        return FALSE;
    if (m_Parent)
        m_Parent->m_Children.Erase(this);
    m_Parent = iParent;
    if (iParent)
        iParent->m_Children.PushBack(this);
    return TRUE;
}

void ZM2dEntity::Render(ZMRenderContext *iRenderContext) {
    for (int i = 0; i < m_Children.Size(); ++i)
        GetChild(i)->Render(iRenderContext);
}

ZMStateChunk *ZM2dEntity::Save(ZMFile *iFile, ZMDWORD iFlags) {
    return ZMWrapStateChunk(ZMRenderObject::Save(iFile, iFlags), m_ClassID, iFile, GetClassID() == m_ClassID);
}
