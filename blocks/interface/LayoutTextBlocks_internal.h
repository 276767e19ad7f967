#pragma once
// The layout blocks and the sprite and bitmap text blocks: each with its
// declaration, prototype and behavior function, and what their tests reach.

#include "blocks/common/BlockPrototypes.h"
#include "blocks/interface/Interface_internal.h"
#include "foundation/math/YxVector.h"

#include <cstdint>
#include <string>
#include <vector>

class ZMContext;

namespace Interface {

#define INTERFACE_BLOCK(Name)                                                                                \
    ZMObjectDeclaration *Name##Declaration();                                                                \
    ZMERROR Create##Name##Prototype(ZMBehaviorPrototype **oPrototype);
INTERFACE_BLOCK(Align2D)
INTERFACE_BLOCK(Align3D)
INTERFACE_BLOCK(CurveLayout2D)
INTERFACE_BLOCK(CurveLayout3D)
INTERFACE_BLOCK(FlowLayout2D)
INTERFACE_BLOCK(FlowLayout3D)
INTERFACE_BLOCK(GridLayout2D)
INTERFACE_BLOCK(GridLayout3D)
INTERFACE_BLOCK(BitmapText)
INTERFACE_BLOCK(TextDisplay)
INTERFACE_BLOCK(LoadUnicodeString)
INTERFACE_BLOCK(UnicodeTextDisplay)
#undef INTERFACE_BLOCK

int GridLayout2DBehavior(const ZMBehaviorContext &iContext);
int GridLayout3DBehavior(const ZMBehaviorContext &iContext);
int FlowLayout2DBehavior(const ZMBehaviorContext &iContext);
int FlowLayout3DBehavior(const ZMBehaviorContext &iContext);
int CurveLayout2DBehavior(const ZMBehaviorContext &iContext);
int CurveLayout3DBehavior(const ZMBehaviorContext &iContext);
int Align2DBehavior(const ZMBehaviorContext &iContext);
int Align3DBehavior(const ZMBehaviorContext &iContext);
int TextDisplayBehavior(const ZMBehaviorContext &iContext);
int UnicodeTextDisplayBehavior(const ZMBehaviorContext &iContext);
int TextDisplayCallback(const ZMBehaviorContext &iContext);
int BitmapTextBehavior(const ZMBehaviorContext &iContext);
int BitmapTextCallback(const ZMBehaviorContext &iContext);
int LoadUnicodeStringBehavior(const ZMBehaviorContext &iContext);
// Draws the lines of the "BitmapText Display" behavior of that id.
void BitmapTextDraw(ZM2_3D::ZMRenderContext *iRender, ZM_ID iBehavior);

// "Alignment" bits of the align blocks and "Flow Alignment" values.
enum AlignmentBits { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
enum FlowAlignment { kFlowLeft = 1, kFlowCenter = 2, kFlowRight = 4 };
// A layout block's prototype: "In" to "Out", targetable, those inputs.
ZMERROR MakeLayout(const char *iName, std::vector<Blocks::ParameterDescription> iParameters,
                   ZMBEHAVIORFCT iFunction, ZMBehaviorPrototype **oPrototype);

// "Direction" values.
enum LayoutDirection { kAxisX = 1, kAxisMinusX, kAxisY, kAxisMinusY, kAxisZ, kAxisMinusZ };
// Turns the entity's axis of that direction onto iDirection (negated for
// the minus directions), the other two axes square to it and the up vector,
// then rolls it about that axis. iBlend goes from the entity's current
// axis (0) to iDirection (1).
void OrientAlongDirection(ZM3dEntity *iEntity, const YxVector &iDirection, int iAxis, float iRoll,
                          const YxVector &iUp, float iBlend, BOOL iKeepChildren, BOOL iKeepScale);

// "Text Alignment", registered by the visual-effects library.
constexpr ZMGUID kTextAlignmentType(0x11223FAF, 0x1A9315F9);

} // namespace Interface

namespace Interface {

// How "Text Display" draws its sprite text: the value of its second local,
// stored by value in compositions (fixed, little-endian, 64 bytes).
struct SpriteTextFontDesc {
    static constexpr int kNameSize = 56;
    char faceName[kNameSize];
    std::int32_t weight;
    // 1 italic, 2 underline.
    std::int32_t style;
};
static_assert(sizeof(SpriteTextFontDesc) == 64, "the font description is stored as 64 bytes");
// "Arial", 400, no style.
SpriteTextFontDesc DefaultFontDesc();

// The text forms of the block's input parameters from that position on, in
// order, skipping those without a source or without a text form.
std::vector<std::string> SourceTexts(ZMBehavior *iBlock, int iFirst);

} // namespace Interface
