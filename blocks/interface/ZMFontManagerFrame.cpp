// The frame's queued texts and rectangles, the entity under the mouse and
// what the deletion of objects takes with it.

#include "blocks/interface/ZMFontManager.h"
#include "blocks/interface/ZMScreenPrimitives.h"
#include "blocks/interface/ZMWindowViewport.h"

#include "engine/behavior/parameters/ZMParameter.h"
#include "engine/core/ZMClassRegistry.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMUtilities.h"
#include "plugins/managers/InputManager.h"
#include "render/engine/ZMMaterial.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderContext.h"
#include "render/engine/ZMTexture.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

#include <utility>

namespace {

// Ids are resolved anew at each use because the object may have gone since the text was queued.
// The class test is what makes the static_cast valid; a missing object or one of another class
// gives null.
template <class T> T *ObjectOf(ZMContext *iContext, ZM_ID iID, ZM_CLASSID iClass) {
    ZMObject *object = ZMGetObject(iContext, iID);
    return ZMIsChildClassOf(object, iClass) ? static_cast<T *>(object) : nullptr;
}

template <class Entity> BOOL HiddenInHierarchy(Entity *iEntity) {
    // The walk starts at the entity itself, so its own flag counts as well as that of any
    // ancestor.
    for (Entity *e = iEntity; e; e = e->GetParent())
        if (e->GetObjectFlags() & ZM_OBJECT_HIERACHICALHIDE)
            return TRUE;
    return FALSE;
}

// Exchange sort of the texts whose entities exist: an entry moves ahead of
// every later one it must precede.
template <class Key> void SortTexts(XArray<ZMTextData *> &ioTexts, Key iKey) {
    // The greatest key ends up first: keys 1, 5, 3 become 5, 1, 3 after the first pass and 5, 3, 1
    // after the second. Equal keys are not exchanged with each other.
    for (int i = 0; i < ioTexts.Size(); ++i)
        for (int j = i + 1; j < ioTexts.Size(); ++j) {
            float a, b;
            // A key function may return false without writing its key, so both must succeed before
            // a and b are compared.
            if (iKey(ioTexts[i], a) && iKey(ioTexts[j], b) && a < b)
                std::swap(ioTexts[i], ioTexts[j]);
        }
}

void ReplaceText(ZMTextData &ioStored, const ZMTextData &iNew) {
    // The old string is released only after the new one has been duplicated, so iNew may point at
    // the very string being replaced.
    char *old = ioStored.text;
    ioStored = iNew;
    ioStored.text = ZMStrdup(iNew.text);
    ZMDeleteString(old);
}

// Objects about to be deleted can still be found by id, so the flag is tested as well as the
// lookup.
BOOL IsGone(ZMContext *iContext, ZM_ID iID) {
    ZMObject *object = ZMGetObject(iContext, iID);
    return !object || (object->GetObjectFlags() & ZM_OBJECT_TOBEDELETED);
}

} // namespace

void ZMFontManager::AddText(const ZMTextData &iText) {
    if (!iText.text)
        return;
    ZMTextData **found = m_TextData.FindPtr(iText.entity);
    ZMTextData *stored = found ? *found : nullptr;
    if (!stored) {
        stored = new ZMTextData(iText);
        // The copied record still points at the caller's string; the duplicate gives the manager
        // one of its own, which ClearTexts can free later.
        stored->text = ZMStrdup(iText.text);
        m_TextData.Insert(iText.entity, stored);
    } else if (!(iText.flags & ZM_TEXT_COMPILED)) {
        // A compiled text skips this, so a changed string or rectangle has no effect until its
        // record is dropped by ClearTexts or with its entity.
        ReplaceText(*stored, iText);
    }
    // Blocks can share a font and change its settings between two texts, so the values of this
    // moment are noted in the record. This is done for compiled texts as well. Without a ready
    // font the record's values stay as they are.
    if (ZMTextureFont *font = GetFont(iText.font)) {
        stored->margins = font->m_Margins;
        stored->offset = font->m_Offset;
        stored->paragraphIndentation = font->m_ParagraphIndentation;
        stored->caretSize = font->m_CaretSize;
        stored->caretMaterial = font->m_CaretMaterial;
        stored->clipRect = font->m_ClipRect;
    }
    (iText.flags & ZM_TEXT_3D ? m_3DTexts : m_2DTexts).PushBack(stored);
}

void ZMFontManager::AddRectangle(const ZMRectangleData &iRectangle) {
    m_Rectangles.PushBack(iRectangle);
}

void ZMFontManager::ClearTexts() {
    // The queues point at the records freed below, so they are emptied first.
    m_2DTexts.Clear();
    m_3DTexts.Clear();
    for (auto *e = m_TextData.Begin(); e != m_TextData.End(); ++e) {
        ZMDeleteString(e->value->text);
        delete e->value;
    }
    m_TextData.Clear();
}

// Puts back what AddText took from the font, along with the text's own scale and colours. It has
// to run right before each RenderText, since the previous text may have left other settings in the
// same font.
void ZMFontManager::CopyIntoFont(const ZMTextData &iText, ZMTextureFont *iFont) {
    iFont->m_Scale = iText.scale;
    iFont->m_StartColor = iText.startColor;
    iFont->m_EndColor = iText.endColor;
    iFont->m_Margins = iText.margins;
    iFont->m_Offset = iText.offset;
    iFont->m_ParagraphIndentation = iText.paragraphIndentation;
    iFont->m_CaretSize = iText.caretSize;
    iFont->m_CaretMaterial = iText.caretMaterial;
    iFont->m_ClipRect = iText.clipRect;
}

ZMERROR ZMFontManager::OnPostSpriteRender(ZMRenderContext *iContext) {
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(iContext);
    Draw2DTexts(context);
    // Rectangles come after the texts, so they are drawn over any text they overlap.
    DrawRectangles(context);
    return ZMERR_OK;
}

void ZMFontManager::Draw2DTexts(ZM2_3D::ZMRenderContext *iContext) {
    auto entityOf = [&](const ZMTextData *iText) {
        return ObjectOf<ZM2dEntity>(m_Context, iText->entity, ZMCID_2DENTITY);
    };
    // The entity with the highest Z order is drawn first. Texts whose entity is gone have no key;
    // they stay in the queue and are skipped when drawing.
    SortTexts(m_2DTexts, [&](const ZMTextData *iText, float &oKey) {
        ZM2dEntity *entity = entityOf(iText);
        oKey = entity ? float(entity->GetZOrder()) : 0;
        return entity != nullptr;
    });
    for (ZMTextData *text : m_2DTexts) {
        ZM2dEntity *entity = entityOf(text);
        ZMTextureFont *font = entity && !HiddenInHierarchy(entity) ? GetFont(text->font) : nullptr;
        if (!font)
            continue;
        CopyIntoFont(*text, font);
        // RenderText works on a copy, which leaves the queued rectangle as it was.
        YxRect rect = text->rect;
        if (text->flags & ZM_TEXT_VIEWPORT_SET) {
            font->RenderText(iContext, entity, text->text, text->alignment, rect, text->background,
                             text->flags, TRUE);
            continue;
        }
        // The viewport object lives for this one text only, so it is gone before a following text
        // that relies on the caller's viewport.
        ZMWindowViewport viewport(iContext);
        font->RenderText(iContext, entity, text->text, text->alignment, rect, text->background, text->flags,
                         TRUE);
    }
}

void ZMFontManager::DrawRectangles(ZM2_3D::ZMRenderContext *iContext) {
    if (m_Rectangles.Size() == 0)
        return;
    ZMWindowViewport viewport(iContext);
    for (const ZMRectangleData &r : m_Rectangles) {
        auto *material = ObjectOf<ZMMaterial>(m_Context, r.material, ZMCID_MATERIAL);
        // A size of -2 draws a frame 2 wide around the screen rectangle and leaves the inside
        // unfilled.
        if (r.borderSize < 0) {
            ZMDrawScreenFrame(iContext, r.borderColor, material, r.screen, -r.borderSize);
            continue;
        }
        // With a border of 3, a rectangle from 10 to 110 is filled from 13 to 107; the frame is
        // then drawn from the full outer rectangle.
        YxRect inner = r.screen;
        if (r.borderSize > 0)
            inner = YxRect(inner.left + r.borderSize, inner.top + r.borderSize, inner.right - r.borderSize,
                           inner.bottom - r.borderSize);
        ZMDrawScreenRectangle(iContext, r.fillColor, material, inner, r.uv, 0);
        if (r.borderSize > 0)
            ZMDrawScreenFrame(iContext, r.borderColor, material, r.screen, r.borderSize);
    }
}

YxMatrix ZMTextWorldMatrix(ZM3dEntity *iEntity) {
    YxMatrix world = iEntity->GetWorldMatrix();
    YxVector scale;
    iEntity->GetScale(&scale, FALSE);
    // Dividing by the negated scale removes the scale and turns the axis over in one step: with a
    // y scale of 4, the row (0, 4, 0) becomes (0, -1, 0). A row whose scale is 0 is left
    // undivided, and the position row is not touched.
    const float divisors[3] = {scale.x, -scale.y, -scale.z};
    for (int row = 0; row < 3; ++row)
        if (divisors[row] != 0)
            for (int c = 0; c < 3; ++c)
                (&world[row].x)[c] /= divisors[row];
    return world;
}

ZMERROR ZMFontManager::OnPostRender(ZMRenderContext *iContext) {
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(iContext);
    ZM3dEntity *viewpoint = context->GetViewpoint();
    auto entityOf = [&](const ZMTextData *iText) {
        return ObjectOf<ZM3dEntity>(m_Context, iText->entity, ZMCID_3DENTITY);
    };
    // Sorted by z in the viewpoint's frame, greatest first, so that distant texts are drawn before
    // the nearer ones that may cover them. Without a viewpoint no text has a key and the queue
    // order stands.
    SortTexts(m_3DTexts, [&](const ZMTextData *iText, float &oKey) {
        ZM3dEntity *entity = entityOf(iText);
        if (!entity || !viewpoint)
            return false;
        YxVector world, seen;
        entity->GetPosition(&world);
        viewpoint->InverseTransform(&seen, &world);
        oKey = seen.z;
        return true;
    });
    for (ZMTextData *text : m_3DTexts) {
        ZM3dEntity *entity = entityOf(text);
        if (!entity || entity->IsAllOutsideFrustrum() || HiddenInHierarchy(entity))
            continue;
        ZMTextureFont *font = GetFont(text->font);
        if (!font)
            continue;
        // The text is laid out in its entity's frame, so this matrix must be set before
        // RenderText; each text that is drawn sets its own.
        context->SetWorldTransformationMatrix(ZMTextWorldMatrix(entity));
        CopyIntoFont(*text, font);
        YxRect rect = text->rect;
        font->RenderText(context, entity, text->text, text->alignment, rect, text->background, text->flags,
                         TRUE);
    }
    return ZMERR_OK;
}

// Drawing leaves the queues filled, and they are emptied here for the next frame. The records and
// their strings stay in m_TextData, where AddText finds them again.
ZMERROR ZMFontManager::OnPostBackToFront(ZMRenderContext *) {
    m_2DTexts.Clear();
    m_3DTexts.Clear();
    m_Rectangles.Clear();
    return ZMERR_OK;
}

ZMERROR ZMFontManager::PreProcess() {
    // Cleared before the early return, so a missing input manager or render context does not leave
    // last frame's entity behind.
    m_EntityUnderMouse = nullptr;
    auto *input = dynamic_cast<InputManager *>(m_Context->GetManagerByGuid(ZM_INPUTMANAGER_GUID));
    auto *context = static_cast<ZM2_3D::ZMRenderContext *>(m_Context->GetPlayerRenderContext());
    if (!input || !context)
        return ZMERR_OK;
    Yx2DVector mouse;
    input->GetMousePosition(mouse, FALSE);
    YxRect window;
    context->GetWindowRect(window);
    // The mouse position is moved by the window's corner: (15, 10) in a window at (100, 50) picks
    // at (115, 60).
    m_EntityUnderMouse = context->Pick2D(Yx2DVector(mouse.x + window.left, mouse.y + window.top));
    return ZMERR_OK;
}

// Parameters holding font indices follow the fonts that moved down.
void ZMFontManager::RemapFontParameters(int iDeleted) {
    for (ZM_CLASSID cid : {ZMCID_PARAMETERLOCAL, ZMCID_PARAMETEROUT}) {
        const XArray<ZM_ID> *ids = m_Context->GetObjectsListByClassID(cid);
        for (int i = 0; ids && i < ids->Size(); ++i) {
            auto *parameter = static_cast<ZMParameter *>(ZMGetObject(m_Context, (*ids)[i]));
            // The size test guards the read below, which writes the parameter's value into a
            // single int.
            if (!parameter || parameter->GetGUID() != ZM_FONTTYPE_GUID ||
                parameter->GetDataSize() != sizeof(int))
                continue;
            int value = 0;
            parameter->GetValue(&value, FALSE);
            if (value >= iDeleted) {
                // When font 2 goes, a value of 2 becomes 0, 3 becomes 2 and 1 stays. A value of 0
                // is never reached, as indices start at 1.
                value = value == iDeleted ? 0 : value - 1;
                parameter->SetValue(&value, sizeof(int));
            }
        }
    }
}

// The list of ids is not used: what goes is found by looking up each held object and testing its
// flag, which needs the objects to be marked by now.
ZMERROR ZMFontManager::SequenceToBeDeleted(ZM_ID *, int) {
    BOOL removed = FALSE;
    for (int i = 1; i <= m_Fonts.Size();) {
        ZMTexture *texture = FontAt(i)->GetTexture();
        if (!texture || !(texture->GetObjectFlags() & ZM_OBJECT_TOBEDELETED)) {
            ++i;
            continue;
        }
        // The index is not advanced, because the next font has just moved into this place.
        // Remapping after each removal keeps the numbers in step: if fonts 2 and 3 both go, a
        // parameter holding 4 becomes 3, then 2.
        RemoveFont(i, FALSE);
        RemapFontParameters(i);
        removed = TRUE;
    }
    if (removed)
        UpdateFontTypeEnum();
    // The ids are gathered first and removed afterwards, so the table is not changed while it is
    // being walked.
    XArray<ZM_ID> compiledGone;
    for (auto *e = m_CompiledTexts.Begin(); e != m_CompiledTexts.End(); ++e)
        if (IsGone(m_Context, e->key))
            compiledGone.PushBack(e->key);
    for (ZM_ID id : compiledGone)
        DeleteCompiledText(id);
    // The queues are pruned while the records still exist, since the test reads the entity from
    // the record and the loop below frees it.
    for (XArray<ZMTextData *> *list : {&m_3DTexts, &m_2DTexts})
        for (int i = list->Size() - 1; i >= 0; --i)
            if (IsGone(m_Context, (*list)[i]->entity))
                list->EraseAt(i);
    XArray<ZM_ID> gone;
    for (auto *e = m_TextData.Begin(); e != m_TextData.End(); ++e)
        if (IsGone(m_Context, e->key))
            gone.PushBack(e->key);
    for (ZM_ID id : gone) {
        // The id was taken from this table just above, so the lookup finds its record.
        ZMTextData *text = *m_TextData.FindPtr(id);
        ZMDeleteString(text->text);
        delete text;
        m_TextData.Remove(id);
    }
    return ZMERR_OK;
}
