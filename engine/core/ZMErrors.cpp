/*
 * Turns an error code into a fixed English text for display. The texts sit in a constant table
 * that ZMGetErrorText scans from the top until a code matches. A code without a row gets a general
 * text instead of null, so the result can be printed without a check. Nothing is allocated or
 * changed, and the lookup can be called at any time, even before the core is started.
 */
#include "engine/core/ZMErrors.h"

namespace {

// One row of the table. Rows are found by their code and not by position, so they may stand in any
// order and the codes may have gaps.
struct ErrorText {
    // Meant to be unique in the table: if two rows had the same code, only the first would ever be
    // found.
    ZMERROR code;
    // Not unique: the invalid parameter and invalid argument codes share one text, as do the two
    // codes for a behavior that cannot be added. A text therefore cannot be turned back into its
    // code; keep the code wherever the cause matters.
    const char *text;
};

// Some texts end with a blank; they are shown as they are.
constexpr ErrorText kErrorTexts[] = {
    {ZMERR_OK, "Operation successful"},
    {ZMERR_INVALIDPARAMETER, "One of the parameter passed to the function was invalid"},
    {ZMERR_INVALIDARGUMENT, "One of the parameter passed to the function was invalid"},
    {ZMERR_INVALIDPARAMETERSIZE, "The parameter size was invalid"},
    {ZMERR_INVALIDOPERATION, "The operation type does not exist"},
    {ZMERR_OPERATIONNOTIMPLEMENTED, "The function used to execute the operation is not yet implemented"},
    {ZMERR_OUTOFMEMORY, "There was not enough memory to perform the action"},
    {ZMERR_NOTIMPLEMENTED, "The function  is not yet implemented"},
    {ZMERR_NOTFOUND, "There was an attempt to remove something not present"},
    {ZMERR_NOLEVEL, "There is no level currently created"},
    {ZMERR_CANTCREATERENDERCONTEXT, "Can not create a rendering context"},
    {ZMERR_NOTIFICATIONNOTHANDLED, "The notification message was not used"},
    {ZMERR_ALREADYPRESENT, "Attempt to add an item that was already present"},
    {ZMERR_INVALIDRENDERCONTEXT, "The render context is not valid"},
    {ZMERR_RENDERCONTEXTINACTIVE, "The render context is not activated for rendering"},
    {ZMERR_NOLOADPLUGINS, "There was no plugins to load this kind of file"},
    {ZMERR_NOSAVEPLUGINS, "There was no plugins to save this kind of file"},
    {ZMERR_INVALIDFILE, "Attempt to load or save an invalid file"},
    {ZMERR_INVALIDPLUGIN, "Attempt to load with an invalid plugin"},
    {ZMERR_NOTINITIALIZED, "Attempt use an object that wasnt initialized"},
    {ZMERR_INVALIDMESSAGE, "Attempt use a message type that wasn't registred"},
    {ZMERR_INVALIDPROTOTYPE, "Attempt to use an invalid prototype"},
    {ZMERR_NODLLFOUND, "No dll file was found in the parse directory"},
    {ZMERR_DLLALREADYREGISTERED, "This dll has already been registred "},
    {ZMERR_INVALIDDLL, "This dll does not contain information to create the prototype"},
    {ZMERR_INVALIDOBJECT, "Invalid Object (attempt to Get an object from an invalid ID)"},
    {ZMERR_INVALIDCONSOLEWINDOW, "Invalid window was provided as console window "},
    {ZMERR_INVALIDKINEMATICCHAIN,
     "Invalid kinematic chain ( end and start effector may not be part of the same hierarchy )"},
    {ZMERR_NOKEYBOARD, "Keyboard not attached or not working properly"},
    {ZMERR_NOMOUSE, "Mouse not attached or not working properly"},
    {ZMERR_NOJOYSTICK, "Joystick not attached or not working properly"},
    {ZMERR_INCOMPATIBLEPARAMETERS, "Try to link imcompatible Parameters"},
    {ZMERR_NORENDERENGINE, "There is no render engine dll"},
    {ZMERR_NOCURRENTLEVEL, "There is no current level (use ZMSetCurrentLevel )"},
    {ZMERR_SOUNDDISABLED, "Sound Management has been disabled"},
    {ZMERR_DIRECTINPUTDISABLED, "DirectInput Management has been disabled"},
    {ZMERR_INVALIDGUID, "Guid is already in use or invalid"},
    {ZMERR_DISKFULL, "There was no more free space on disk when trying to save file"},
    {ZMERR_CANTWRITETOFILE, "Impossible to write to file (write acces protection ?)"},
    {ZMERR_BEHAVIORADDREFUSED, "The behavior cannnot be added to this entity"},
    {ZMERR_BEHAVIORNOTADDABLE, "The behavior cannnot be added to this entity"},
    {ZMERR_MANAGERREGISTEREDTWICE, "A manager was registered more than once"},
    {ZMERR_PAUSED, "ZMprocess or TimeManager process while ZM is paused will fail"},
    {ZMERR_ALREADYFULLSCREEN, "A Render context is already in full-screen mode"},
    {ZMERR_CANCELLED, "Operation was cancelled "},
    {ZMERR_NOANIMATIONKEY, "there were no animation key at the given index"},
    {ZMERR_INVALIDANIMATIONKEYINDEX, "attemp to acces an animation key with an invalid index"},
    {ZMERR_INVALIDANIMATION, "the animation is invalid (no entity associated or zero length)"},
};

} // namespace

// The returned pointer refers to a string literal: it stays valid for the whole run and must be
// neither freed nor written to. Success has a row too, so ZMERR_OK gives "Operation successful"
// and not an empty text.
const char *ZMGetErrorText(ZMERROR iCode) {
    for (const ErrorText &e : kErrorTexts)
        if (e.code == iCode)
            return e.text;
    // Reached for any code the table lacks, so a newly defined error shows this text until it is
    // given a row.
    return "Unknown Error";
}
