#pragma once
// The members every engine class gives the class registry, written once.
//
//   class ZMMesh : public ZMBeObject {
//   public:
//       ZM_DECLARE_CLASS(ZMMesh)
//       ...
//   };
//
//   ZM_DEFINE_CLASS(ZMMesh, ZMCID_MESH, "Mesh");   // in ZMMesh.cpp
//   void ZMMesh::Register() { ... }                  // the class's registration work, often empty
//
// ZM_DECLARE_CLASS opens a public section and leaves it open. A class id of 0
// takes an allocated id when the class is registered. ZMClassRegisterOf
// refuses, at compile time, a class that does not declare itself: without
// the macro it would silently register under its parent's id and name.

#include "engine/core/ZMTypes.h"

#include <type_traits>

// Whether T itself (not only a parent) declares its class members.
template <class T>
concept ZMDeclaresClass = std::is_same_v<typename T::ZMDeclaredClass, T>;

#define ZM_CLASS_MEMBERS_(T)                                                                                 \
public:                                                                                                      \
    using ZMDeclaredClass = T;                                                                               \
    static ZM_CLASSID m_ClassID;                                                                             \
    static void Register();                                                                                  \
    static const char *GetClassName(ZM_CLASSID);

#define ZM_DECLARE_CLASS(T)                                                                                  \
    ZM_CLASS_MEMBERS_(T)                                                                                     \
    ZM_CLASSID GetClassID() const override {                                                                 \
        return m_ClassID;                                                                                    \
    }

// Only for ZMObject, the root of the class tree.
#define ZM_DECLARE_ROOT_CLASS(T)                                                                             \
    ZM_CLASS_MEMBERS_(T)                                                                                     \
    virtual ZM_CLASSID GetClassID() const {                                                                  \
        return m_ClassID;                                                                                    \
    }

#define ZM_DEFINE_CLASS(T, iClassID, iDisplayName)                                                           \
    const char *T::GetClassName(ZM_CLASSID) {                                                                \
        return iDisplayName;                                                                                 \
    }                                                                                                        \
    ZM_CLASSID T::m_ClassID = iClassID
