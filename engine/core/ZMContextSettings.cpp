// The context's settings and their variables, the last files used, the file
// writer, the further interface-callback requests and the profiling.
#include "engine/core/ZMContext.h"

#include "engine/core/ZMAttributeManager.h"
#include "engine/core/ZMBitmapProperties.h"
#include "engine/core/ZMEnginePaths.h"
#include "engine/core/ZMFileWriter.h"
#include "engine/core/ZMVariableManager.h"
#include "foundation/files/YxPathSplitter.h"
#include "foundation/memory/YxMemoryManager.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Formatted requests are cut to this size.
constexpr int kRequestTextSize = 256;

const char kProfileEnabled[] = "Profiling/ProfileEnabled";
const char kTexturesSprites[] = "File Options/Textures,Sprites";
const char kSounds[] = "File Options/Sounds";
const char kCompression[] = "File Options/Compression";
const char kCompressionLevel[] = "File Options/Compression Level";
const char kKeepSAS[] = "Compatibility/KeepSAS";
const char kStartingPath[] = "Globals/StartingPath";
const char kLastZcoLoaded[] = "Globals/LastZcoLoaded";
const char kPluginPath[] = "Globals/PluginPath";
const char kStartingFlags[] = "Globals/StartingFlags";
const char kFocusLost[] = "Player/Focus Lost Behavior";
const char kSaveThumbnail[] = "File Options/Save Thumbnail";

// UnbindSettings walks this table, so a name bound in BindSettings has to be listed here as well.
// A setting left out would stay bound after the others are released.
const char *const kSettingNames[] = {kProfileEnabled,   kTexturesSprites, kSounds,       kCompression,
                                     kCompressionLevel, kKeepSAS,         kStartingPath, kLastZcoLoaded,
                                     kPluginPath,       kStartingFlags,   kFocusLost,    kSaveThumbnail};

// Callback requests carry their parameters as integers, so pointers travel in them as plain
// addresses. Nothing is copied; what iPointer refers to has to stay alive for as long as the
// receiver uses it.
uintptr_t Word(const void *iPointer) {
    return reinterpret_cast<uintptr_t>(iPointer);
}

// Guards the indexing of the user profilers and their totals: 0 up to ZM_USERPROFILE_COUNT - 1
// pass, a negative index or the count itself does not.
BOOL IsUserProfiler(int iIndex) {
    return iIndex >= 0 && iIndex < ZM_USERPROFILE_COUNT;
}

} // namespace

// Ties setting names to the addresses of the variables that hold them, so those variables must
// outlive the binding and UnbindSettings has to run before the context's fields go away.
// m_VariableManager must already be set, since it is used here without a test.
void ZMContext::BindSettings() {
    ZMVariableManager *variables = m_VariableManager;
    variables->Bind(kProfileEnabled, &m_ProfilingEnabled, 0, 0,
                    "bool:", "Enables the profiling of the Behavioral Engine's processing");
    variables->Bind(
        kTexturesSprites, &m_GlobalImagesSaveOptions, 0, 12,
        "enum:0=Raw Data;2=Global Format;1=References Original Files;4=Includes Original Files",
        "Saving options of bitmaps used in Textures and Sprites. Image files (used for Textures and "
        "Sprites) use the default save settings selected here, unless you choose a specific save "
        "setting in an individual Texture or Sprite Setup.");
    variables->Bind(
        kSounds, &m_GlobalSoundsSaveOptions, 0, 12,
        "enum:0=References Original Files;1=Includes Original Files",
        "Sound saving options used. Sound files use the default save settings selected here, unless "
        "you choose a specific save setting in an individual Sound Setup.");
    variables->Bind(
        kCompression, &m_FileWriteMode, 8, 12, "enum:0=Uncompressed;8=Compressed",
        "This compresses files (ZCO/ZMO composition, TMO object, and TMS script files) when saving, "
        "using the loss-less zlib compression algorithm. The higher the compression level, the "
        "smaller the resulting file size. Note that compressed files take longer to save and load "
        "then uncompressed files.");
    variables->Bind(
        kCompressionLevel, &m_CompressionLevel, 4, 12,
        "This is the compresssion level of the whole file. Ranges from 1(Min) to 9(Max). The higher "
        "the compression level, the smaller the resulting file size. Note that compressed files take "
        "longer to save and load then uncompressed files.");
    variables->Bind(
        kKeepSAS, &m_KeepStartingActivity, 0, 2,
        "Keep Starting Activity Status of objects loaded from a .tmo even after they are added to a "
        "scene\n");
    // This path and the plug-in path below are not fields of the context; the texts that
    // ZMStartPathText and ZMPluginPathText refer to are bound directly.
    variables->Bind(kStartingPath, &ZMStartPathText(), XString(""), 1,
                    "Absolute path of the main executable");
    variables->Bind(kLastZcoLoaded, &m_LastZcoLoaded, XString(""), 1,
                    "Absolute path of the last composition loaded");
    variables->Bind(kPluginPath, &ZMPluginPathText(), XString(""), 1,
                    "Absolute path of the plugins directory");
    variables->Bind(
        kStartingFlags, &m_StartingFlags, 0, 0, "flag:1=Disable Sound;2=Disable Input;4=Do Warn",
        "Starting options of ZM2. With these, you can disable the SoundManager, the InputManager and "
        "choose if you want dialog box to pop on errors.");
    variables->Bind(kFocusLost, &m_FocusLostBehavior, 0, 12,
                    "enum:0=None;1=Pause Input Manager (Main Window);2=Pause Input Manager (Player "
                    "Window);3=Pause Composition",
                    "The player's behavior when it loses focus");
    variables->Bind(kSaveThumbnail, &m_SaveThumbnail, 1, 0,
                    "bool:", "Allow to save an Explorer thumbnail in the Zormanel File");
}

// May be called when there is no variable manager; nothing is bound then, so nothing has to be
// released.
void ZMContext::UnbindSettings() {
    if (!m_VariableManager)
        return;
    for (const char *name : kSettingNames)
        m_VariableManager->UnBind(name);
}

// A level outside 1 to 9 is ignored and the previous one stays: 9 is taken, 0 and 10 change
// nothing.
void ZMContext::SetCompressionLevel(int iLevel) {
    if (iLevel >= 1 && iLevel <= 9)
        m_CompressionLevel = iLevel;
}

// Value 3 is turned away and leaves the option as it was. It is the one number from 0 to 4 that
// the list in BindSettings does not offer; other values are stored without a test.
void ZMContext::SetGlobalImagesSaveOptions(int iOptions) {
    if (iOptions != 3)
        m_GlobalImagesSaveOptions = iOptions;
}

// Keeps a private copy, so the caller remains the owner of iFormat. A null format, or one whose
// m_Size is 0, leaves the current format in place.
void ZMContext::SetGlobalImagesSaveFormat(const ZMBitmapProperties *iFormat) {
    if (!iFormat || iFormat->m_Size == 0)
        return;
    ZMBitmapProperties *copy = ZMCopyBitmapProperties(iFormat);
    if (!copy)
        return;
    // The old format goes only once the copy exists. A failed copy thus keeps the previous
    // setting, and passing in the current format itself works because it is read before it is
    // deleted.
    ZMDeletePointer(m_GlobalImagesSaveFormat);
    m_GlobalImagesSaveFormat = copy;
}

// Only the value 2 is refused; the previous option then stays.
void ZMContext::SetGlobalSoundsSaveOptions(int iOptions) {
    if (iOptions != 2)
        m_GlobalSoundsSaveOptions = iOptions;
}

// The slots are fixed by position: 0 general, 1 3D entities, 2 meshes, 3 materials and textures.
// The values are stored without a range test.
void ZMContext::SetAutomaticLoadMode(int iGeneral, int i3dEntities, int iMeshes, int iMaterialsAndTextures) {
    m_AutomaticLoadModes[0] = iGeneral;
    m_AutomaticLoadModes[1] = i3dEntities;
    m_AutomaticLoadModes[2] = iMeshes;
    m_AutomaticLoadModes[3] = iMaterialsAndTextures;
}

// Remembers composition names only. A null or empty name clears the record, while a name with
// another extension keeps the earlier one: after Scene.zco, passing Chair.tmo still leaves
// Scene.zco.
void ZMContext::SetLastZcoLoaded(const char *iName) {
    if (!iName || !*iName) {
        m_LastZcoLoaded = "";
        return;
    }
    YxPathSplitter parts(iName);
    const char *extension = parts.GetExtension();
    // The extension is compared with its leading dot and without regard to case, so SCENE.ZMO is
    // accepted.
    if (strcasecmp(extension, ".zco") == 0 || strcasecmp(extension, ".zmo") == 0)
        m_LastZcoLoaded = iName;
}

// A writer in m_FileWriter takes precedence; the default one answers only while that is null.
ZMFileWriter *ZMContext::GetFileWriter() const {
    return m_FileWriter ? m_FileWriter : m_DefaultFileWriter;
}

// Formats the message as printf does and sends its address with request 4, so the arguments have
// to match iFormat. Without a callback it returns 0 before any formatting is done.
int ZMContext::CallUICallback4(const char *iFormat, ...) {
    if (!m_UICallback)
        return 0;
    // The buffer belongs to this call, so a callback that wants to keep the message has to copy
    // it. vsnprintf counts the terminator in the size: a message of 300 characters arrives as its
    // first 255.
    YxScratch buffer(kRequestTextSize);
    char *text = static_cast<char *>(buffer.GetData());
    va_list args;
    va_start(args, iFormat);
    vsnprintf(text, kRequestTextSize, iFormat, args);
    va_end(args);
    return CallUICallback(4, 0, Word(text), 0);
}

int ZMContext::CallUICallback5(ZMDWORD iValue) {
    return CallUICallback(5, iValue, 0, 0);
}

int ZMContext::CallUICallback6(const ZMDWORD &iValue, const char *iText) {
    return CallUICallback(6, iValue, Word(iText), 0);
}

// Builds the request itself instead of going through CallUICallback, because the answer is what
// stands in Param1 after the callback has run. The callback's own result is dropped, and 0 is
// returned when there is no callback.
ZMDWORD ZMContext::CallUICallback7(ZMDWORD iValue) {
    if (!m_UICallback)
        return 0;
    ZMUICallbackStruct request = {7, 0, iValue, 0};
    m_UICallback(request, m_UICallbackArgument);
    return request.Param1;
}

int ZMContext::CallUICallback10(const ZMDWORD &iValue, const char *iText) {
    return CallUICallback(10, iValue, Word(iText), 0);
}

int ZMContext::CallUICallback11(const ZMDWORD &iValue) {
    return CallUICallback(11, iValue, 0, 0);
}

// Passes the address of the first element and the element count. The receiver reads the caller's
// own storage, so the array must not be resized while the callback runs.
int ZMContext::CallUICallback13(const XArray<ZMGUID> &iElements) {
    return CallUICallback(13, Word(iElements.Begin()), iElements.Size(), 0);
}

// Restarts the timer but keeps the total, so several start and end pairs of one index add up until
// StartProfileFrame clears the totals.
void ZMContext::UserProfileStart(int iIndex) {
    if (IsUserProfiler(iIndex))
        m_UserProfilers[iIndex].Reset();
}

// Adds the timer's current reading to the total of the index and mirrors that total in the profile
// values. Two sections of 1.5 and 2.0 under one index return 1.5 and then 3.5. An index out of
// range returns 0 and changes nothing.
float ZMContext::UserProfileEnd(int iIndex) {
    if (!IsUserProfiler(iIndex))
        return 0;
    m_UserProfileTotals[iIndex] += m_UserProfilers[iIndex].Current();
    m_ProfileStats.values[ZM_PROFILE_FIRSTUSERVALUE + iIndex] = m_UserProfileTotals[iIndex];
    return m_UserProfileTotals[iIndex];
}

float ZMContext::GetUserProfileTime(int iIndex) const {
    return IsUserProfiler(iIndex) ? m_UserProfileTotals[iIndex] : 0;
}

namespace {

// A null defaultValue tells RegisterPlayerAttributes to set no default; the entries that have one
// also have an empty type.
struct PlayerAttribute {
    const char *name;
    ZMGUID type;
    const char *defaultValue;
};

constexpr ZMGUID kVector2DType(0x4EFCB34A, 0x6079E42F);
constexpr ZMGUID kIntegerType(0x5A5716FD, 0x44E276D7);
const char *const kPlayerCategory = "Brevane";
constexpr ZMDWORD kPlayerCategoryFlags = 0x20;

// The level attributes the player exchanges with compositions.
const PlayerAttribute kPlayerAttributes[] = {
    {"Quit", ZMGUID(), nullptr},
    {"Switch Fullscreen", ZMGUID(), nullptr},
    {"Switch Resolution", ZMGUID(), nullptr},
    {"Windowed Resolution", kVector2DType, "640.0,480.0"},
    {"Fullscreen Resolution", kVector2DType, "640.0,480.0"},
    {"Fullscreen Bpp", kIntegerType, "32"},
};

} // namespace

// Does nothing without an attribute manager. The category is added before the types that are filed
// under it, and the default comes last because it needs the type number that registration returns.
void ZMContext::RegisterPlayerAttributes() {
    if (!m_AttributeManager)
        return;
    m_AttributeManager->AddCategory(kPlayerCategory, kPlayerCategoryFlags);
    for (const PlayerAttribute &attribute : kPlayerAttributes) {
        int type = m_AttributeManager->RegisterAttributeType(attribute.name, attribute.type, ZMCID_BEOBJECT,
                                                             ZM_ATTRIBUTE_PERMANENT);
        m_AttributeManager->SetAttributeCategory(type, kPlayerCategory);
        if (attribute.defaultValue)
            m_AttributeManager->SetAttributeDefaultValue(type, attribute.defaultValue);
    }
}

namespace {

// Counts share the float slots of the profile values: the integer's bits are stored as they are,
// not converted. Such a slot read as a float gives a meaningless number, so counts have to go
// through this function and SetCountIn. memcpy moves the bits without breaking the language's
// aliasing rules.
int32_t CountIn(const ZMProfileStats &iStats, int iValue) {
    int32_t count;
    memcpy(&count, &iStats.values[iValue], sizeof(count));
    return count;
}

void SetCountIn(ZMProfileStats &ioStats, int iValue, int32_t iCount) {
    memcpy(&ioStats.values[iValue], &iCount, sizeof(iCount));
}

} // namespace

// iValue must name a slot that holds a count, because adding 1 to the bits of a time would spoil
// it. The index is not checked.
void ZMContext::CountProfileValue(int iValue) {
    SetCountIn(m_ProfileStats, iValue, CountIn(m_ProfileStats, iValue) + 1);
}

// Folds the gathered behavior statistics into the profile values. Times are added to what the
// slots already hold, while the executed and link counts are overwritten. Calling it twice without
// the reset in StartProfileFrame would count the times double.
void ZMContext::RecordBehaviorStats() {
    const ZMBehaviorStats &stats = m_BehaviorStats;
    m_ProfileStats.values[ZM_PROFILE_PARAMETEROPERATIONS] += m_ParameterOperationTime;
    m_ProfileStats.values[ZM_PROFILE_TOTALBEHAVIOR] += stats.TotalBehaviorTime;
    m_ProfileStats.values[ZM_PROFILE_BEHAVIOREXECUTION] += stats.ExecutionTime;
    // Objects run through their scripts count themselves; the stepped frame
    // counts the ones it takes.
    SetCountIn(m_ProfileStats, ZM_PROFILE_ACTIVEOBJECTS,
               CountIn(m_ProfileStats, ZM_PROFILE_ACTIVEOBJECTS) + stats.ActiveObjectsExecuted);
    SetCountIn(m_ProfileStats, ZM_PROFILE_BEHAVIORSEXECUTED, stats.BehaviorsExecuted);
    SetCountIn(m_ProfileStats, ZM_PROFILE_BUILDINGBLOCKSEXECUTED, stats.BuildingBlocksExecuted);
    SetCountIn(m_ProfileStats, ZM_PROFILE_LINKSPARSED, stats.LinksParsed);
    SetCountIn(m_ProfileStats, ZM_PROFILE_LINKSDELAYED, stats.LinksDelayed);
}

// Closes the finished frame and opens the next. The statistics are folded in first, value 1 is
// derived, the whole set is saved as the previous frame's, and only then are the values cleared;
// clearing earlier would lose the finished frame's figures.
void ZMContext::StartProfileFrame() {
    RecordBehaviorStats();
    // Value 1 is what the frame spent outside values 2 and 3.
    float rest = m_ProfileStats.values[0] - (m_ProfileStats.values[2] + m_ProfileStats.values[3]);
    // With 16 in value 0 and 5 and 3 in values 2 and 3, value 1 becomes 8. When the two parts
    // exceed the whole it is held at 0 instead of going negative.
    m_ProfileStats.values[1] = rest < 0 ? 0 : rest;
    m_PreviousProfileStats = m_ProfileStats;
    // Values 0 and 1 carry over. Writing 0 also resets the slots that hold counts, since the bits
    // of 0.0 are those of the integer 0.
    for (int i = 2; i < ZM_PROFILE_VALUECOUNT; ++i)
        m_ProfileStats.values[i] = 0;
    for (float &total : m_UserProfileTotals)
        total = 0;
    // Both were folded in above; left as they are, they would be added again at the next frame.
    m_BehaviorStats = ZMBehaviorStats();
    m_ParameterOperationTime = 0;
}
