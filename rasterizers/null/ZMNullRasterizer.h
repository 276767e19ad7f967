#pragma once
// The NULL rasterizer: the base rasterizer, driver and context without
// device code, so that the engine runs when no other rasterizer is
// registered. It has one driver with one display mode and one texture
// format; its contexts keep what they are given and draw nothing.

#include "rasterizers/common/ZMRasterizer.h"

class ZMNullRasterizer : public ZMRasterizer {
public:
    // Stores the window and appends the NULL driver (a second one when
    // started twice); TRUE.
    BOOL Start(YxWindowHandle iWindow) override;
};

// The driver's name, which is also the rasterizer's description.
extern const char *const ZM_NULLRASTERIZER_NAME;

// The rasterizer information record: module name "", description "NULL
// Rasterizer", and the create and destroy functions below.
void ZMNullRasterizerInfo(ZMRasterizerInfo *oInfo);
// Constructs a NULL rasterizer with the engine lock and starts it.
ZMRasterizer *ZMCreateNullRasterizer(YxWindowHandle iWindow, YxMutex *iEngineLock);
void ZMDestroyNullRasterizer(ZMRasterizer *iRasterizer);
