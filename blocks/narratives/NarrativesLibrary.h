#pragma once
// The module "Narratives": the building blocks that attach, call and
// activate scripts, create, load, copy, rename and delete objects, load
// sounds, sprites and textures (at once or on a worker thread of their
// own), keep global states and initial conditions and switch scenes. The
// player registers its record and its declarations statically.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_NARRATIVES_GUID(0x5bc80700, 0x24183459);

// The blocks, by declaration GUID.
constexpr ZMGUID ZM_GETCURRENTSCENE_GUID(0x00dc125f, 0x592b00a8);
constexpr ZMGUID ZM_LAUNCHSCENE_GUID(0x188d6d43, 0x169613dd);
constexpr ZMGUID ZM_ADDOBJECTTOSCENE_GUID(0x4f7d5221, 0x4c852520);
constexpr ZMGUID ZM_REMOVEOBJECTFROMSCENE_GUID(0x683925f3, 0x6fdd3f16);
constexpr ZMGUID ZM_SETIC_GUID(0x72671a24, 0x161a2347);
constexpr ZMGUID ZM_RESTOREIC_GUID(0x766e4e44, 0x4fac6d52);
constexpr ZMGUID ZM_SAVESTATE_GUID(0x200123d8, 0x65f802b6);
constexpr ZMGUID ZM_READSTATE_GUID(0x3ab6273f, 0x578f7118);
constexpr ZMGUID ZM_ACTIVATEGLOBALSTATE_GUID(0x373a615b, 0x769a6d53);
constexpr ZMGUID ZM_ISGLOBALSTATEACTIVE_GUID(0x04e65bdd, 0x473c3681);
constexpr ZMGUID ZM_DEACTIVATEGLOBALSTATE_GUID(0x520d14a5, 0x797502ae);
constexpr ZMGUID ZM_OBJECTCREATE_GUID(0x271538e6, 0x2fae49ac);
constexpr ZMGUID ZM_OBJECTLOAD_GUID(0x7bd977d7, 0x26396c0c);
constexpr ZMGUID ZM_OBJECTCOPY_GUID(0x3f6b0ac7, 0x47d20f78);
constexpr ZMGUID ZM_OBJECTDELETE_GUID(0x74120ded, 0x76524673);
constexpr ZMGUID ZM_OBJECTRENAME_GUID(0x6f074ca7, 0x45427431);
constexpr ZMGUID ZM_TARGETRENAME_GUID(0x4cae18cc, 0x03520c5a);
constexpr ZMGUID ZM_DELETEDYNAMICOBJECTS_GUID(0x0cba3195, 0x53440e4c);
constexpr ZMGUID ZM_TEXTURELOAD_GUID(0x00e85ab1, 0x312a731c);
constexpr ZMGUID ZM_SPRITELOAD_GUID(0x00e85ae1, 0x317a771c);
constexpr ZMGUID ZM_SOUNDLOAD_GUID(0x02bc537c, 0x147c22e0);
constexpr ZMGUID ZM_ACTIVATEOBJECT_GUID(0x5f003fba, 0x5e574f60);
constexpr ZMGUID ZM_ACTIVATESCRIPT_GUID(0x4c7e7bc3, 0x0b693155);
constexpr ZMGUID ZM_DEACTIVATEOBJECT_GUID(0x160f4b7d, 0x67de224e);
constexpr ZMGUID ZM_DEACTIVATESCRIPT_GUID(0x14367c05, 0x635b24f9);
constexpr ZMGUID ZM_EXECUTESCRIPT_GUID(0x706c5a40, 0x5bb31a0b);
constexpr ZMGUID ZM_CALLSCRIPT_GUID(0x1a7d5b17, 0x70630fed);
constexpr ZMGUID ZM_ATTACHSCRIPT_GUID(0x1dba5f4a, 0x14481212);
constexpr ZMGUID ZM_DUMMY0_GUID(0xd0b7adf3, 0xd3ff3cf6);

namespace Narratives {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iPosition);
// Appends the 29 declarations.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);

} // namespace Narratives
