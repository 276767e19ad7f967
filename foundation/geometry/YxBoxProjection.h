#pragma once
// Projection of an axis-aligned box through a world-to-clip matrix, as the
// renderer does before drawing an object: which clip planes the box's
// corners lie beyond, whether it may be visible, the screen rectangle it
// covers and the depth range it spans. In clip space a point (x, y, z, w)
// is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w; a corner gets
// the YXCLIP_FLAGS of the planes it lies strictly beyond:
//   YXCLIP_LEFT x < -w, YXCLIP_RIGHT x > w, YXCLIP_TOP y > w,
//   YXCLIP_BOTTOM y < -w, YXCLIP_FRONT z < 0, YXCLIP_BACK z > w.

#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"

// orFlags and andFlags (always written) receive the OR and the AND of the
// corners' flags; the result is TRUE when no plane has every corner beyond
// it, that is when the box may be visible. With both viewport (in screen
// pixels, y growing downwards) and screen given and the box possibly
// visible, screen receives the extents of the projected corners; when some
// corner lies in front of the near plane, the sides of screen on the
// flagged sides are then widened to the viewport's. Corners on or behind
// the eye plane take no part on the plain processor path; the SSE path
// counts them with |1/w| from the processor's reciprocal estimate (about
// 12 bits). When no corner takes part, screen receives the starting
// values (+-1e6 plain, +-1e10 SSE).
BOOL YxProjectBoxToScreen(const YxMatrix &iMat, const YxBbox &box, const YxRect *viewport, YxRect *screen,
                          DWORD &orFlags, DWORD &andFlags);

// The smallest and the largest depth z/w over the box's corners, a corner
// behind the eye (w < 0) counting as depth 0. A box flat within the float
// epsilon on z, else on x, else on y is taken from the four corners of that
// face. A corner with w = 0 gives a non-finite depth.
void YxComputeBoxDepthRange(const YxMatrix &iMat, const YxBbox &box, float &zMin, float &zMax);
