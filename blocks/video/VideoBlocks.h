#pragma once
// The module "Video": the building blocks that configure, load, play, seek
// and capture videos (ZMVideo) and the parameter operations that read them.
// The player registers its record and its declarations statically.

#include "engine/core/ZMPluginManager.h"

constexpr ZMGUID ZM_VIDEOBLOCKS_GUID(0xd854d4c8, 0x40049375);

// The blocks, by declaration GUID.
constexpr ZMGUID ZM_VIDEOPLAYER_GUID(0xd854d4c8, 0x40049375);
constexpr ZMGUID ZM_VIDEOLOADER_GUID(0x7b3e1eea, 0x44be0a98);
constexpr ZMGUID ZM_VIDEOSEEK_GUID(0x10685f49, 0x0b370229);
constexpr ZMGUID ZM_VIDEOCAPTURE_GUID(0x1470206b, 0x5b087f1f);
constexpr ZMGUID ZM_VIDEOBASICCONTROL_GUID(0x71ee6816, 0x25846aee);
constexpr ZMGUID ZM_VIDEOOUTPUTCONTROL_GUID(0x406d20da, 0x23505c81);
constexpr ZMGUID ZM_VIDEOBASICPROPERTIES_GUID(0x2722761a, 0x0df12b01);
constexpr ZMGUID ZM_VIDEOINPUTPROPERTIES_GUID(0x14322354, 0x6bd50a97);
constexpr ZMGUID ZM_VIDEOOUTPUTPROPERTIES_GUID(0x09115240, 0x35035e32);

// The types the library registers, without names.
constexpr ZMGUID ZM_VIDEOPROPERTYKIND_GUID(0x050006c6, 0x5d250140);
constexpr ZMGUID ZM_VIDEOOUTPUTPROPERTIES_FLAGS_GUID(0x21545032, 0x17717b4e);
constexpr ZMGUID ZM_VIDEOLIVEPROPERTIES_FLAGS_GUID(0x68265c86, 0x71d21b60);
constexpr ZMGUID ZM_VIDEOPROPERTIES_FLAGS_GUID(0x6c613f27, 0x6f167551);
constexpr ZMGUID ZM_VIDEOCONTROLS_FLAGS_GUID(0x00a37739, 0x32557aa3);

namespace Video {

int ZMGetPluginInfoCount();
ZMPluginInfo *ZMGetPluginInfo(int iPosition);
// Appends the nine declarations.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
ZMERROR InitInstance(ZMContext *iContext);
ZMERROR ExitInstance(ZMContext *iContext);

} // namespace Video
