#include "render/entities/ZMBodyPart.h"

ZM_DEFINE_CLASS(ZMBodyPart, ZMCID_BODYPART, "Body Part");

void ZMBodyPart::Register() {}

ZMBodyPart::ZMBodyPart(ZMContext *iContext, const char *iName) : ZM3dEntity(iContext, iName) {}

int ZMBodyPart::GetMemoryOccupation() {
    return ZM3dEntity::GetMemoryOccupation() + static_cast<int>(sizeof(ZMBodyPartJoint));
}

ZMERROR ZMBodyPart::CopyFrom(ZMObject *iSource, ZMDependencyContext &iContext) {
    ZMERROR result = ZM3dEntity::CopyFrom(iSource, iContext);
    if (result != ZMERR_OK)
        return result;
    if (ZMIsChildClassOf(iSource, ZMCID_BODYPART))
        m_Joint = static_cast<ZMBodyPart *>(iSource)->m_Joint;
    return ZMERR_OK;
}
