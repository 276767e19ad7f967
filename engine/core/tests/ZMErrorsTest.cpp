/*
 * Checks the text that ZMGetErrorText gives for an error code, from three sides: exact texts for a
 * choice of codes, the fallback text for codes that have none, and the absence of that fallback
 * for a list of named codes. The tests share no state and need no context.
 */
#include "engine/core/ZMErrors.h"

#include <gtest/gtest.h>

#include <string>

// Texts have to match to the character, including double spaces and spaces at the end, so a change
// to one has to be made here as well. Some neighbors share a text, such as -1 and -2.
TEST(ZMErrors, TextsOfKnownCodes) {
    struct Case {
        ZMERROR code;
        const char *text;
    } cases[] = {
        {ZMERR_OK, "Operation successful"},
        {-1, "One of the parameter passed to the function was invalid"},
        {-2, "One of the parameter passed to the function was invalid"},
        {-7, "The function  is not yet implemented"},
        {-17, "Attempt to add an item that was already present"},
        {-30, "This dll has already been registred "},
        {-35, "Invalid window was provided as console window "},
        {-45, "There is no current level (use ZMSetCurrentLevel )"},
        {-51, "The behavior cannnot be added to this entity"},
        {-52, "The behavior cannnot be added to this entity"},
        {-54, "ZMprocess or TimeManager process while ZM is paused will fail"},
        {-59, "Operation was cancelled "},
        {-123, "the animation is invalid (no entity associated or zero length)"},
    };
    // Wrapped in std::string because EXPECT_EQ on two character pointers would compare addresses.
    for (const Case &c : cases)
        EXPECT_EQ(std::string(ZMGetErrorText(c.code)), c.text) << c.code;
}

TEST(ZMErrors, CodesWithoutATextAreUnknown) {
    // Gaps between known codes, the numbers just past -59 and -123, and positive values all give
    // the fallback text and not null.
    for (ZMERROR code :
         {-8, -10, -12, -15, -26, -27, -32, -33, -41, -43, -55, -56, -57, -60, -120, -124, 1, 100})
        EXPECT_STREQ(ZMGetErrorText(code), "Unknown Error") << code;
}

TEST(ZMErrors, EveryNamedCodeHasItsOwnText) {
    // These are compared with the fallback only, so two codes may share a text. A newly named code
    // is covered only once it is added here.
    const ZMERROR named[] = {ZMERR_INVALIDPARAMETERSIZE,
                             ZMERR_INVALIDOPERATION,
                             ZMERR_OPERATIONNOTIMPLEMENTED,
                             ZMERR_OUTOFMEMORY,
                             ZMERR_NOTFOUND,
                             ZMERR_NOLEVEL,
                             ZMERR_CANTCREATERENDERCONTEXT,
                             ZMERR_NOTIFICATIONNOTHANDLED,
                             ZMERR_INVALIDRENDERCONTEXT,
                             ZMERR_RENDERCONTEXTINACTIVE,
                             ZMERR_NOLOADPLUGINS,
                             ZMERR_NOSAVEPLUGINS,
                             ZMERR_INVALIDFILE,
                             ZMERR_INVALIDPLUGIN,
                             ZMERR_NOTINITIALIZED,
                             ZMERR_INVALIDMESSAGE,
                             ZMERR_INVALIDPROTOTYPE,
                             ZMERR_NODLLFOUND,
                             ZMERR_INVALIDDLL,
                             ZMERR_INVALIDOBJECT,
                             ZMERR_INVALIDKINEMATICCHAIN,
                             ZMERR_NOKEYBOARD,
                             ZMERR_NOMOUSE,
                             ZMERR_NOJOYSTICK,
                             ZMERR_INCOMPATIBLEPARAMETERS,
                             ZMERR_NORENDERENGINE,
                             ZMERR_SOUNDDISABLED,
                             ZMERR_DIRECTINPUTDISABLED,
                             ZMERR_INVALIDGUID,
                             ZMERR_DISKFULL,
                             ZMERR_CANTWRITETOFILE,
                             ZMERR_MANAGERREGISTEREDTWICE,
                             ZMERR_ALREADYFULLSCREEN,
                             ZMERR_NOANIMATIONKEY,
                             ZMERR_INVALIDANIMATIONKEYINDEX};
    for (ZMERROR code : named)
        EXPECT_STRNE(ZMGetErrorText(code), "Unknown Error") << code;
}
