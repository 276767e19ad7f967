/*
 * Queues texts and rectangles in the font manager, calls its frame hooks by hand and checks what
 * reaches the fonts and the rasterizer. OnPostSpriteRender draws the screen texts and the
 * rectangles, OnPostRender the 3D texts, and OnPostBackToFront empties the queues. Drawn() reads
 * the list of the recording fonts and Primitives() the rasterizer log. Both go on growing until
 * cleared, so a test that looks at one step alone clears them first.
 */
#include "FontFixture.h"

#include "engine/core/ZMScene.h"
#include "engine/testing/blocks/ZMFakeInputManager.h"
#include "engine/testing/rasterizers/ZMRecordingRasterizer.h"
#include "render/engine/ZMRenderManager.h"
#include "render/entities/ZM2dEntity.h"
#include "render/entities/ZM3dEntity.h"

namespace {

class FontFrames : public ::testing::Test {
protected:
    // "A" is the first font and gets index 1, the one Queue uses by default.
    FontFrames() : m_World(ZMBlockTestRender::Recording) { m_World.MakeFont("A"); }
    ZMContext &Context() { return m_World.Context(); }
    ZM2_3D::ZMRenderContext *RenderContext() { return m_World.Kit().RenderContext(); }
    RecordingFontManager &Fonts() { return m_World.Fonts(); }
    ZM2dEntity *Sprite(const char *iName, int iZ, const YxRect &iRect = YxRect(0, 0, 10, 10)) {
        auto *sprite = static_cast<ZM2dEntity *>(Context().CreateObject(ZMCID_2DENTITY, iName));
        sprite->ModifyFlags(0, ZM_2DENTITY_RATIOOFFSET | ZM_2DENTITY_CLIPTOCAMERAVIEW);
        sprite->SetRect(iRect);
        sprite->SetZOrder(iZ);
        m_World.Kit().LevelScene()->AddObject(sprite);
        RenderContext()->AddObject(sprite);
        return sprite;
    }
    void Queue(ZMObject *iEntity, const char *iText, ZMDWORD iFlags = 0, int iFont = 1) {
        ZMTextData text;
        text.entity = iEntity->GetID();
        text.font = iFont;
        // The field is a plain char pointer while the tests pass literals, which must not be
        // written to.
        text.text = const_cast<char *>(iText);
        text.flags = iFlags;
        text.rect = YxRect(1, 2, 3, 4);
        Fonts().AddText(text);
    }
    std::vector<std::string> Drawn() {
        std::vector<std::string> texts;
        for (const FontCall &call : Fonts().calls)
            texts.push_back(call.text);
        return texts;
    }
    // The primitive types drawn, in order.
    std::vector<DWORD> Primitives() {
        std::vector<DWORD> types;
        // rfind with position 0 tests the start of the name, so every variant of the two draw
        // calls counts. Their first argument is the primitive type.
        for (const ZMRasterizerCall &call : m_World.Kit().RasterizerLog()->GetCalls())
            if (call.name.rfind("DrawPrimitive", 0) == 0 || call.name.rfind("DrawIndexedPrimitive", 0) == 0)
                types.push_back(call.args[0]);
        return types;
    }

    FontWorld m_World;
};

// The Z orders 5, 3 and 1 give the expected sequence. The child with 7 and the fontless sprite
// with 8 would come before them all, so a missing skip shows at once.
TEST_F(FontFrames, ScreenTextsDrawHighestZFirstAndSkipHiddenParentsAndLostFonts) {
    ZM2dEntity *low = Sprite("low", 1);
    ZM2dEntity *high = Sprite("high", 5);
    ZM2dEntity *middle = Sprite("middle", 3);
    ZM2dEntity *parent = Sprite("parent", 9);
    ZM2dEntity *child = Sprite("child", 7);
    child->SetParent(parent);
    // The flag sits on the parent only; the child itself isn't hidden, yet its text must not draw.
    parent->ModifyObjectFlags(ZM_OBJECT_HIERACHICALHIDE, 0);
    Queue(low, "low");
    Queue(high, "high");
    Queue(middle, "middle");
    Queue(child, "child");
    // Only font 1 exists, so index 4 finds none.
    Queue(Sprite("fontless", 8), "fontless", 0, 4);
    Fonts().OnPostSpriteRender(RenderContext());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"high", "middle", "low"}));
    EXPECT_EQ(Fonts().calls[0].entity, high->GetID());
    EXPECT_FLOAT_EQ(Fonts().calls[0].rect.top, 2);
}

// The second text with the compiled flag is queued but draws the words of the first, as both
// belong to the same sprite. "third" comes without the flag and after the queue was emptied, and
// draws as given.
TEST_F(FontFrames, ACompiledTextKeepsItsFirstTextAndQueuesEmptyAfterTheFrame) {
    ZM2dEntity *sprite = Sprite("s", 1);
    Queue(sprite, "first", ZM_TEXT_COMPILED);
    Queue(sprite, "second", ZM_TEXT_COMPILED);
    EXPECT_EQ(Fonts().GetQueuedTextCount(), 2) << "a text queued twice draws twice";
    Fonts().OnPostSpriteRender(RenderContext());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"first", "first"}));
    Fonts().OnPostBackToFront(RenderContext());
    EXPECT_EQ(Fonts().GetQueuedTextCount(), 0);
    Queue(sprite, "third");
    Fonts().calls.clear();
    Fonts().OnPostSpriteRender(RenderContext());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"third"}));
    // The count is 1 because "third" is still queued: OnPostBackToFront hasn't run since.
    Queue(sprite, nullptr);
    EXPECT_EQ(Fonts().GetQueuedTextCount(), 1) << "a null text queues nothing";
}

// The fill is a triangle fan, the border a triangle list. Size -2 draws the border alone and size
// 3 the fill and then the border, so the three rectangles give fan, list, fan, list.
TEST_F(FontFrames, RectanglesDrawFilledBorderOnlyOrBothAfterTheTexts) {
    ZMRectangleData filled;
    filled.fillColor = 0xFF102030;
    filled.screen = YxRect(0, 0, 10, 10);
    ZMRectangleData border = filled;
    border.borderSize = -2;
    ZMRectangleData both = filled;
    both.borderSize = 3;
    for (const ZMRectangleData &r : {filled, border, both})
        Fonts().AddRectangle(r);
    m_World.Kit().RasterizerLog()->Clear();
    Fonts().OnPostSpriteRender(RenderContext());
    EXPECT_EQ(Primitives(), (std::vector<DWORD>{YXPRIMITIVE_TRIANGLEFAN, YXPRIMITIVE_TRIANGLELIST,
                                                YXPRIMITIVE_TRIANGLEFAN, YXPRIMITIVE_TRIANGLELIST}));
    Fonts().OnPostBackToFront(RenderContext());
    EXPECT_EQ(Fonts().GetQueuedRectangleCount(), 0);
}

// The camera is at the origin, so the text at 20 draws before the one at 5 although it was queued
// later. The scale of 2, 4, 8 must not reach the matrix: its diagonal is 1, -1, -1, with the y and
// z axes turned round, while the position stays at 20.
TEST_F(FontFrames, WorldTextsDrawFarthestFirstWithTheirScaleTakenOut) {
    ZMBlockTestContext &kit = m_World.Kit();
    kit.MakeCamera("Camera", YxVector(0, 0, 0), true);
    RenderContext()->UpdateProjection(TRUE);
    ZM3dEntity *near = kit.MakeEntity("near", YxVector(0, 0, 5));
    ZM3dEntity *far = kit.MakeEntity("far", YxVector(0, 0, 20));
    far->SetScale(2, 4, 8);
    Queue(near, "near", ZM_TEXT_3D);
    Queue(far, "far", ZM_TEXT_3D);
    ASSERT_EQ(Fonts().GetQueuedTextCount(), 2);
    Fonts().OnPostRender(RenderContext());
    ASSERT_EQ(Drawn(), (std::vector<std::string>{"far", "near"}));
    const YxMatrix &world = Fonts().calls[0].world;
    EXPECT_FLOAT_EQ(world[0].x, 1);
    EXPECT_FLOAT_EQ(world[1].y, -1);
    EXPECT_FLOAT_EQ(world[2].z, -1);
    EXPECT_FLOAT_EQ(world[3].z, 20);
}

TEST_F(FontFrames, PreProcessNotesTheScreenEntityUnderTheMouse) {
    ZM2dEntity *sprite = Sprite("s", 1, YxRect(10, 10, 20, 20));
    ASSERT_EQ(RenderContext()->Render(0), ZMERR_OK);
    ZMFakeInputManager *input = m_World.Kit().Input();
    // Each PreProcess of the input manager plays the next scripted step and must come before that
    // of the font manager, which reads the mouse. Point (15, 15) is inside the sprite, (40, 15) to
    // the right of it.
    input->Script(0).mousePosition = Yx2DVector(15, 15);
    input->PreProcess();
    Fonts().PreProcess();
    EXPECT_EQ(Fonts().m_EntityUnderMouse, sprite);
    input->Script(1).mousePosition = Yx2DVector(40, 15);
    input->PreProcess();
    Fonts().PreProcess();
    EXPECT_EQ(Fonts().m_EntityUnderMouse, nullptr);
}

TEST_F(FontFrames, DeletedEntitiesTakeTheirTextsWithThem) {
    ZM2dEntity *sprite = Sprite("s", 1);
    Queue(sprite, "gone");
    Context().DestroyObject(sprite);
    // Checked before drawing, so the text must leave the queue when its entity is destroyed and
    // not just be skipped later.
    EXPECT_EQ(Fonts().GetQueuedTextCount(), 0);
    Fonts().OnPostSpriteRender(RenderContext());
    EXPECT_TRUE(Drawn().empty());
}

} // namespace
