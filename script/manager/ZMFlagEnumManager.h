#pragma once
// The flag-and-enum bridge: after every composition load it declares the
// composition's own enumeration and flag parameter types ("user" types) to
// scripts, each as a script enumeration of the same name, value names and
// values mapped to the parameter type, so that scripts compiled after the
// load name these values and exchange them with behavior parameters. Its
// post-load runs before the script manager's. Conflicting names are reported
// on the console.
//
// It is the plug-in module "ZMFEMgr" of its own, one manager record.

#include "engine/core/ZMBaseManager.h"
#include "engine/core/ZMPluginManager.h"
#include "foundation/containers/XArray.h"

struct ZMParameterTypeDesc;

constexpr ZMGUID FLAG_ENUM_MANAGER_GUID(0x55DA38DE, 0x73F86071);
// Every script declaration of one binding lies in this group, removed as one.
constexpr int FLAG_ENUM_DECLARATION_GROUP = 1000000;
// The user-interface callback's reason of this manager: value 84 after each
// binding, 83 (with the type's GUID) when one type was unbound.
constexpr ZMDWORD ZM_UICALLBACK_USERTYPES = 18;
constexpr ZMDWORD ZM_USERTYPES_BOUND = 84;
constexpr ZMDWORD ZM_USERTYPE_UNBOUND = 83;

class ZMFlagEnumManager : public ZMBaseManager {
public:
    // Registers itself with the context.
    explicit ZMFlagEnumManager(ZMContext *iContext);
    ~ZMFlagEnumManager() override;

    ZMStateChunk *SaveData(ZMFile *) override { return nullptr; }
    ZMERROR LoadData(ZMStateChunk *, ZMFile *) override { return ZMERR_OK; }
    ZMERROR PreClearAll() override { return ZMERR_OK; }
    ZMERROR PostLoad() override;
    int GetFunctionPriority(ZMDWORD iFunction) override;
    ZMDWORD GetValidFunctionsMask() override;

    // Replaces the previous binding with the listed types.
    virtual void BindUserTypes(const XArray<ZMParameterTypeDesc *> &iTypes);
    // The visible user enumeration and flag types, in index order.
    virtual void BindAllUserTypes();
    // Removes the whole binding; 0 without a script manager.
    virtual int UnbindUserTypes();
    // Unmaps the type and turns its parameters into integers; its script
    // enumeration stays until the next binding.
    virtual void UnbindUserType(const ZMParameterTypeDesc &iType);
};

namespace ZMFEMgr {

ZMPluginInfo *ZMGetPluginInfo(int iIndex);
ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace ZMFEMgr
