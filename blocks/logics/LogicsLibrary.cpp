// The library's record, its types, its declaration table and what its
// blocks share.

#include "blocks/logics/LogicsLibrary.h"

#include "blocks/common/BlockLibraries.h"
#include "blocks/logics/Calculator_internal.h"
#include "blocks/logics/ComponentSettings_internal.h"
#include "blocks/logics/Logics_internal.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/core/ZMUtilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The parameter types registered by InitCallback and removed by ExitCallback, both from this one
// table, so an entry added here is handled at both ends. The numbers in the texts are the values
// that blocks receive: Object Between compares its precision with 1 and 2. The values of
// "Proximity" are separate bits and can be combined, for example 1 + 4 = 5 for "In Range" with
// "Enter Range". Renumbering an entry means changing the code that tests it.
const LibraryType kTypes[] = {
    {"Intersection Precision Level", kEnumType, ZM_INTERSECTIONPRECISION_GUID, "Bounding Box=1,Face=2"},
    {"Rectangle Mode", kHiddenEnumType, ZM_RECTANGLEMODE_GUID,
     "Corners=1,Minimum Position/Sizes=2,Center/HalfSizes=3"},
    {"Proximity", kHiddenFlagsType, ZM_PROXIMITY_GUID, "In Range=1,Out Range=2,Enter Range=4,Exit Range=8"},
};

// Short names for the class column of the table below. The value is handed to the declaration as
// the block's compatible class.
constexpr ZM_CLASSID kObject = ZMCID_BEOBJECT;
// Used by the blocks that work on the group as their own target: "Fill Group By Class", "Group
// Operator" and "Group Clear". The other group blocks, such as "Is In Group", are declared for
// kObject.
constexpr ZM_CLASSID kGroup = ZMCID_GROUP;
// "Hierarchy Parser" is the one row with this class, since it walks from an entity to its
// children.
constexpr ZM_CLASSID kEntity = ZMCID_3DENTITY;
// Shared by all rows of the "Logics/Array" category.
constexpr ZM_CLASSID kArray = ZMCID_DATAARRAY;

// One block of the library; a block is declared once its prototype exists,
// so the declarations keep this order.
struct LibraryBlock {
    // Shown to users and passed to the declaration. The prototype functions give a name of their
    // own, as in "Object Between", so a renamed block must be changed in both places.
    const char *name;
    // A path with "/" between its levels, such as "Logics/Array". It is repeated in each row, so a
    // misspelt one would put a block in a category of its own.
    const char *category;
    // Identifies the block independently of its name and must be different in each row. Some pairs
    // differ by only a digit or two, as those of "Get Row" and "Get Column Name" do, so take care
    // when a row is copied.
    ZMGUID guid;
    // Handed on unchanged with the declaration. The rows do not share one value, so a copied row
    // needs its version looked at too. Block code may branch on a version, as Object Between does
    // with 0x00010000.
    ZMDWORD version;
    // One of the four class constants above.
    ZM_CLASSID compatibleClass;
    // Null in the rows that stop after the class. The initialisers are positional, so a row that
    // gives a creation function must give the description before it.
    const char *description = nullptr;
    // Builds the prototype of the block. A null here makes RegisterBehaviorDeclarations pass the
    // row over.
    ZMPROTOTYPECREATIONFCT create = nullptr;
};

using namespace Logics;

// The list of blocks, grouped by category and read once from top to bottom by
// RegisterBehaviorDeclarations. A row in full form, such as "Calculator", ends with its creation
// function and is declared. A row in short form, such as "Add Row", ends with its class; its
// description and function stay null, so it takes up a name, a GUID and a place in the order but
// declares nothing. To declare such a block, add both the description and the function to its row
// and leave the row where it is.
const LibraryBlock kBlocks[] = {
    {"Add Row", "Logics/Array", {0x1C7E5DC6, 0x3F6423C2}, 0x00010000, kArray},
    {"Change Value If", "Logics/Array", {0x07253EDB, 0x4D1237ED}, 0x00010000, kArray},
    {"Clear Array", "Logics/Array", {0x35C9352F, 0x7B1A193B}, 0x00010000, kArray},
    {"Column Product", "Logics/Array", {0x39F64A9A, 0x682B721C}, 0x00010000, kArray},
    {"Column Sum", "Logics/Array", {0x49124252, 0x1BE909A4}, 0x00010000, kArray},
    {"Column Transform", "Logics/Array", {0x4F8F0DFE, 0x7C517321}, 0x00010000, kArray},
    {"Column Operation", "Logics/Array", {0x32351C65, 0x4F6916BE}, 0x00010000, kArray},
    {"Create Group From Array", "Logics/Array", {0x22C71529, 0x6BB265D2}, 0x00010000, kArray},
    {"Get Key Row", "Logics/Array", {0x49064205, 0x10E72F7A}, 0x00010000, kArray},
    {"Set Cell", "Logics/Array", {0x30ED1C6D, 0x4A3B7067}, 0x00010000, kArray},
    {"Get Cell", "Logics/Array", {0x33B99F51, 0x07D95C45}, 0x00010000, kArray},
    {"Get Highest", "Logics/Array", {0x46F71E13, 0x13D26F61}, 0x00010000, kArray},
    {"Get Lowest", "Logics/Array", {0x71B25ED7, 0x3C365A30}, 0x00010000, kArray},
    {"Get Nearest", "Logics/Array", {0x0FAC60AD, 0x1BD31AC9}, 0x00010000, kArray},
    {"Get Row", "Logics/Array", {0x33B77F41, 0x07B95C45}, 0x00010000, kArray},
    {"Get Column Name", "Logics/Array", {0x33B7FF41, 0x07B95C44}, 0x00010000, kArray},
    {"Iterator", "Logics/Array", {0x198F0AF9, 0x0268249F}, 0x00010000, kArray},
    {"Iterator If", "Logics/Array", {0x6BEC4BE6, 0x12D64C7C}, 0x00010000, kArray},
    {"Array Load", "Logics/Array", {0x13BD2C64, 0x62DB38E1}, 0x00010000, kArray},
    {"Remove Key Row", "Logics/Array", {0x0F8334EA, 0x279A40CD}, 0x00010000, kArray},
    {"Remove Row", "Logics/Array", {0x1FA57136, 0x14310857}, 0x00010000, kArray},
    {"Remove Row If", "Logics/Array", {0x57865622, 0x662D2FEE}, 0x00010000, kArray},
    {"Reverse Order", "Logics/Array", {0x3B7D3DB7, 0x519F015B}, 0x00010000, kArray},
    {"Row Search", "Logics/Array", {0x78863443, 0x45AF59B6}, 0x00010000, kArray},
    {"Test Cell", "Logics/Array", {0x4E6C6DA8, 0x636904FC}, 0x00010000, kArray},
    {"Set Key Row", "Logics/Array", {0x2FFF4C63, 0x4FCB1B94}, 0x00010000, kArray},
    {"Set Row", "Logics/Array", {0x62E87901, 0x2DF007DD}, 0x00010000, kArray},
    {"Shuffle Order", "Logics/Array", {0x270F177A, 0x4CA20023}, 0x00010000, kArray},
    {"Sort Rows", "Logics/Array", {0x6F623E68, 0x62BB5A98}, 0x00010000, kArray},
    {"Swap Rows", "Logics/Array", {0x2ED72740, 0x406B5027}, 0x00010000, kArray},
    {"Make Rows Unique", "Logics/Array", {0x2B175818, 0x2C270B20}, 0x00010000, kArray},
    {"Value Count", "Logics/Array", {0x534377DE, 0x75FD478A}, 0x00010000, kArray},
    {"Array Save", "Logics/Array", {0x15185846, 0x41014A45}, 0x00010000, kArray},
    {"Remove Column", "Logics/Array", {0x3F377888, 0x128A7767}, 0x00010000, kArray},
    {"Insert Column", "Logics/Array", {0x05CB7802, 0x04A64A58}, 0x00010000, kArray},
    {"Move Row", "Logics/Array", {0x101A62F4, 0x6E2D25F6}, 0x00010000, kArray},
    {"Move Column", "Logics/Array", {0x1ACE1319, 0x66B112B1}, 0x00010000, kArray},
    {"Has Attribute", "Logics/Attribute", {0x25B54079, 0x6FF90545}, 0x00010000, kObject},
    {"Objects With Attribute Iterator", "Logics/Attribute", {0x6BC1494C, 0x0C816AD3}, 0x00010000, kObject},
    {"Remove Attribute", "Logics/Attribute", {0x6B6340C4, 0x61E94A41}, 0x00010000, kObject},
    {"Set Attribute", "Logics/Attribute", {0x373040F2, 0x05E01B34}, 0x00010000, kObject},
    {"Has Attribute Obsolete", "Logics/Attribute", {0x321E41C4, 0x006E41D5}, 0x00010000, kObject},
    {"Remove Attribute Obsolete", "Logics/Attribute", {0x321D56C4, 0x006D56D5}, 0x00010000, kObject},
    {"Set Attribute Obsolete", "Logics/Attribute", {0x321F32C4, 0x006F32D5}, 0x00010000, kObject},
    {"Create String", "Logics/Strings", {0x4BCD2F9D, 0x382652E2}, 0x00020000, kObject},
    {"Scan String", "Logics/Strings", {0x4AFA2F11, 0x034872E2}, 0x00010000, kObject},
    {"Get SubString", "Logics/Strings", {0x10B16051, 0x26173B39}, 0x00010000, kObject},
    {"Load String", "Logics/Strings", {0x391555D6, 0x42F2500E}, 0x00010000, kObject},
    {"Reverse String", "Logics/Strings", {0x72B17C2E, 0x644E2563}, 0x00010000, kObject},
    {"Modify Component",
     "Logics/Calculator",
     {0xE5B234F3, 0x35FBACF7},
     0x00010000,
     kObject,
     "Modify a vector",
     CreateModifyComponentPrototype},
    {"Calculator",
     "Logics/Calculator",
     {0x4BC209B8, 0x5B3679B0},
     0x00020000,
     kObject,
     "Calculates the value of an arithmetic expression; 'a' stand for the first parameter, 'b' for the "
     "second, ...etc.",
     CreateCalculatorPrototype},
    {"Get Component",
     "Logics/Calculator",
     {0x2689057B, 0x1A1A446A},
     0x00010005,
     kObject,
     "Extracts the components of a COLOR, VECTOR, VECTOR4 or VECTOR2D.",
     CreateGetComponentPrototype},
    {"Get Delta Time",
     "Logics/Calculator",
     {0x47DC3232, 0x64BF203A},
     0x00020000,
     kObject,
     "Returns the elapsed time between the previous and the current Behavioral Process.",
     CreateGetDeltaTimePrototype},
    {"Identity",
     "Logics/Calculator",
     {0x15151652, 0xAEEFFFD5},
     0x00010000,
     kObject,
     "Outputs the Input Parameter(s) when activated.",
     CreateIdentityPrototype},
    {"Mini Calculator",
     "Logics/Calculator",
     {0x55BC3115, 0x1DFE1E40},
     0x00010000,
     kObject,
     "Processes a simple operation (+,-,*,/) between 'a' and 'b'",
     CreateMiniCalculatorPrototype},
    {"Op",
     "Logics/Calculator",
     {0x2D5D6D01, 0x6A353EB0},
     0x00020000,
     kObject,
     "Process any existing Parameter Operation (go to settings).",
     CreateOpPrototype},
    {"Per Second",
     "Logics/Calculator",
     {0x448E54CE, 0x75A655C5},
     0x00010000,
     kObject,
     "Calculates a progression (Y) according to a given speed (X) : Y=X*Elapsed Time During One Frame. X can "
     "be either an Angle, a Float, a Percentage, Vector or a 2dVector.",
     CreatePerSecondPrototype},
    {"Random",
     "Logics/Calculator",
     {0x0C622386, 0x1C3054F7},
     0x00010000,
     kObject,
     "Retrieves a Random Variable between 'Min' an 'Max'.",
     CreateRandomPrototype},
    {"Set Component",
     "Logics/Calculator",
     {0x6E800755, 0x57B64ACB},
     0x00020000,
     kObject,
     "Composes a COLOR, VECTOR or 2dVECTOR, by specifying each components.",
     CreateSetComponentPrototype},
    {"Threshold",
     "Logics/Calculator",
     {0x655E6AF4, 0x08C0596F},
     0x00010000,
     kObject,
     "Binds a variable between two limits (Min and Max), and exit by the corresponding output according to "
     "the comparison result.",
     CreateThresholdPrototype},
    {"Variation",
     "Logics/Calculator",
     {0x3E7335D9, 0x29687F36},
     0x00010000,
     kObject,
     "Computes the difference between old and new value of X.",
     CreateVariationPrototype},
    {"Bezier Transform",
     "Logics/Calculator",
     {0x6D433E1B, 0x191954B4},
     0x00010000,
     kObject,
     "Transform a float value into another float value according to a 2d bezier curve shape, and given "
     "boundaries.",
     CreateBezierTransformPrototype},
    {"Add Object To Group",
     "Logics/Groups",
     {0x69AA320B, 0x023829C7},
     0x00010000,
     kObject,
     "Adds the Object to a Group.",
     CreateAddObjectToGroupPrototype},
    {"Add To Group",
     "Logics/Groups",
     {0x00024125, 0x785420AB},
     0x00010000,
     kObject,
     "Adds the object to a Group.",
     CreateAddToGroupPrototype},
    {"Fill Group By Class",
     "Logics/Groups",
     {0x4445257B, 0x70016C57},
     0x00010000,
     kGroup,
     "Add all objects of a given type to the group.",
     CreateFillGroupByClassPrototype},
    {"Group Operator",
     "Logics/Groups",
     {0x7B377625, 0x16DA3BDA},
     0x00010000,
     kGroup,
     "Makes combination of groups and objects wearing attributes.",
     CreateGroupOperatorPrototype},
    {"Group Clear",
     "Logics/Groups",
     {0x1D12662E, 0x42687A3C},
     0x00010000,
     kGroup,
     "Remove all the elements of a group.",
     CreateGroupClearPrototype},
    {"Get Nearest In Group",
     "Logics/Groups",
     {0x085207EB, 0x584950D8},
     0x00010000,
     kObject,
     "Get the nearest object in the selected group from the given position.",
     CreateGetNearestInGroupPrototype},
    {"Group Iterator",
     "Logics/Groups",
     {0x6050252F, 0x3AA82D40},
     0x00010000,
     kObject,
     "Retrieves each element of a group.",
     CreateGroupIteratorPrototype},
    {"Is In Group",
     "Logics/Groups",
     {0x58A1210B, 0x14E5715C},
     0x00010000,
     kObject,
     "Check if the object is in a specific group.",
     CreateIsInGroupPrototype},
    {"Remove From Group",
     "Logics/Groups",
     {0xD0147412, 0x0258520D},
     0x00010000,
     kObject,
     "Removes the object from a Group.",
     CreateRemoveFromGroupPrototype},
    {"Remove Object From Group",
     "Logics/Groups",
     {0x3C94747A, 0x50882825},
     0x00010000,
     kObject,
     "Removes the object from a Group.",
     CreateRemoveObjectFromGroupPrototype},
    {"Bezier Interpolator",
     "Logics/Interpolator",
     {0x71570E39, 0x5B37428A},
     0x00010000,
     kObject,
     "Interpolates a float according to a 2D Bezier curve in the [Min,Max] range, in a given number of "
     "steps.",
     CreateBezierInterpolatorPrototype},
    {"Interpolator HSV Color",
     "Logics/Interpolator",
     {0x778400BB, 0x1A480D35},
     0x00010000,
     kObject,
     "Interpolates a color Using HSV color Model",
     CreateInterpolatorHsvColorPrototype},
    {"Interpolator Color",
     "Logics/Interpolator",
     {0x17171703, 0x17171703},
     0x00010000,
     kObject,
     "Performs a linear interpolation between 2 colors.",
     CreateInterpolatorColorPrototype},
    {"Interpolator Float",
     "Logics/Interpolator",
     {0x17171700, 0x17171700},
     0x00010000,
     kObject,
     "Performs a linear interpolation between 2 floats.",
     CreateInterpolatorFloatPrototype},
    {"Interpolator Int",
     "Logics/Interpolator",
     {0x17171701, 0x17171701},
     0x00010000,
     kObject,
     "Performs an interpolation between 2 integers.",
     CreateInterpolatorIntPrototype},
    {"Interpolator Matrix",
     "Logics/Interpolator",
     {0x03184D55, 0x7D7A0509},
     0x00010000,
     kObject,
     "Performs a linear interpolation between matrices.",
     CreateInterpolatorMatrixPrototype},
    {"Interpolator Object Orientation",
     "Logics/Interpolator",
     {0x17171704, 0x17171704},
     0x00010000,
     kObject,
     "Performs an interpolation between orientations of two given 3D Entity.",
     CreateInterpolatorObjectOrientationPrototype},
    {"Interpolator Vector",
     "Logics/Interpolator",
     {0x17171702, 0x17171702},
     0x00010000,
     kObject,
     "Performs a linear interpolation between 2 vectors.",
     CreateInterpolatorVectorPrototype},
    {"Interpolator",
     "Logics/Interpolator",
     {0x35503950, 0x2DDE7A65},
     0x00010000,
     kObject,
     "Performs an interpolation between 2 parameters",
     CreateInterpolatorPrototype},
    {"Time Bezier Interpolator",
     "Logics/Interpolator",
     {0x034B2E0E, 0x0CBF75E9},
     0x00010000,
     kObject,
     "Interpolates a float according to a 2D Bezier curve in the [Min,Max] range, in a given number of "
     "milliseconds.",
     CreateTimeBezierInterpolatorPrototype},
    {"Bezier Progression",
     "Logics/Loops",
     {0x6BB8699A, 0x29FB6A4B},
     0x00010005,
     kObject,
     "Interpolates a float according to a 2D Bezier curve in the [Min,Max] range, in a given number of "
     "milliseconds.",
     CreateBezierProgressionPrototype},
    {"Counter",
     "Logics/Loops",
     {0x998F000F, 0xF000F899},
     0x00020000,
     kObject,
     "Exits 'MaxCount' times by the 'Looping' output and when finished, exits by 'Out' output.",
     CreateCounterPrototype},
    {"IBCQ",
     "Logics/Loops",
     {0xF5F22514, 0x123FFFEE},
     0x00010000,
     kObject,
     "Incremental Bezier Curve Query: Interpolates a float according to a 2D Bezier curve in the [0,1] "
     "range.",
     CreateIbcqPrototype},
    {"Linear Progression",
     "Logics/Loops",
     {0xFFF45680, 0xAA512A39},
     0x00010005,
     kObject,
     "Increments from 'Start Value' to 'End Value' in 'Number of Steps' steps.",
     CreateLinearProgressionPrototype},
    {"Noise Progression",
     "Logics/Loops",
     {0x9424FF80, 0x9751BC39},
     0x00010005,
     kObject,
     "Interpolates a float according to a Perlin noise function in the [Min,Max] range, in a given number of "
     "milliseconds (or frames).",
     CreateNoiseProgressionPrototype},
    {"Timer",
     "Logics/Loops",
     {0xA2A5A63A, 0xE4E7E8E5},
     0x00010005,
     kObject,
     "Waits (throw looping) for a given time to has elapsed.",
     CreateTimerPrototype},
    {"Delayer",
     "Logics/Loops",
     {0x15D472A5, 0x3BEA409F},
     0x00020000,
     kObject,
     "Waits for a given time to elapse using internal looping.",
     CreateDelayerPrototype},
    {"While",
     "Logics/Loops",
     {0x010015A6, 0xEF597665},
     0x00010000,
     kObject,
     "Loops while 'Condition' is TRUE.",
     CreateWhilePrototype},
    {"Hierarchy Parser",
     "Logics/Loops",
     {0x5F4A214B, 0x6817452C},
     0x00010000,
     kEntity,
     "Iterate recursively on an object and all its children.",
     CreateHierarchyParserPrototype},
    {"Chrono",
     "Logics/Loops",
     {0x5E2F1788, 0x4F965A44},
     0x00010000,
     kObject,
     "Chronometer (ON=Start, OFF=Stop).",
     CreateChronoPrototype},
    {"Collection Iterator",
     "Logics/Loops",
     {0x419602EC, 0x7822779E},
     0x00010000,
     kObject,
     "Retrieves each element of a Collection.",
     CreateCollectionIteratorPrototype},
    {"Broadcast Message",
     "Logics/Message",
     {0x3D6C4AE1, 0x72AE2CD6},
     0x00020000,
     kObject,
     "Sends a Message to every objects waiting for it.",
     CreateBroadcastMessagePrototype},
    {"Check For Message",
     "Logics/Message",
     {0x61226639, 0x6D390CB7},
     0x00010000,
     kObject,
     "Check the message manager to see if a specific message has been received by the object.",
     CreateCheckForMessagePrototype},
    {"Get Message Data",
     "Logics/Message",
     {0x45875FEE, 0x45875FDD},
     0x00010000,
     kObject,
     "Reads the data bound with the selected message.",
     CreateGetMessageDataPrototype},
    {"Send Message",
     "Logics/Message",
     {0xA20E8D5B, 0xDF002150},
     0x00010000,
     kObject,
     "Sends a Message to a 3D Entity.",
     CreateSendMessagePrototype},
    {"Send Message To Group",
     "Logics/Message",
     {0x5F906952, 0x6DF11649},
     0x00020000,
     kObject,
     "Sends a Message to each Object of a Group.",
     CreateSendMessageToGroupPrototype},
    {"Switch On Message",
     "Logics/Message",
     {0x1BB23F1D, 0x17FF14B9},
     0x00010000,
     kObject,
     "Activates the appropriate output when receiving a message.",
     CreateSwitchOnMessagePrototype},
    {"Wait Message",
     "Logics/Message",
     {0x4587FFEE, 0x4587FFDD},
     0x00010000,
     kObject,
     "Waits the receipt of a Message.",
     CreateWaitMessagePrototype},
    {"All But One",
     "Logics/Streaming",
     {0x7EBC16CE, 0x75BA1301},
     0x00010000,
     kObject,
     "Activates all the Outputs but not the one corresponding to the activated input.",
     CreateAllButOnePrototype},
    {"Binary Memory",
     "Logics/Streaming",
     {0xD02D67DD, 0x10211FDD},
     0x00010000,
     kObject,
     "Memorizes in a 'State Memory' whether the behavior was triggered by 'In 0' or 'In 1'.",
     CreateBinaryMemoryPrototype},
    {"Binary Switch",
     "Logics/Streaming",
     {0xEB506901, 0x984AFCCC},
     0x00010000,
     kObject,
     "Activates the appropriate output, according to a Boolean condition.",
     CreateBinarySwitchPrototype},
    {"Bool Event",
     "Logics/Streaming",
     {0xFEFEFEFE, 0xFEFEFEFE},
     0x00010000,
     kObject,
     "Detects a boolean value change.",
     CreateBoolEventPrototype},
    {"FIFO",
     "Logics/Streaming",
     {0x7242794C, 0x98C2B340},
     0x00010000,
     kObject,
     "First In First Out",
     CreateFifoPrototype},
    {"LIFO",
     "Logics/Streaming",
     {0x7D037385, 0x12D62259},
     0x00010000,
     kObject,
     "Last In First Out",
     CreateLifoPrototype},
    {"One At A Time",
     "Logics/Streaming",
     {0x271B61AF, 0x41B44D43},
     0x00010000,
     kObject,
     "When reseted, this building block activates a Output corresponding to the last activated Input.",
     CreateOneAtATimePrototype},
    {"Parameter Selector",
     "Logics/Streaming",
     {0x63EB2B0C, 0x27E2767E},
     0x00010000,
     kObject,
     "According to the Input activated, routes the corresponding Input Parameter to the Output Parameter.",
     CreateParameterSelectorPrototype},
    {"Priority",
     "Logics/Streaming",
     {0xFFB40D68, 0x45455444},
     0x00010000,
     kObject,
     "Sets priorities between several signals (Inputs Activation).",
     CreatePriorityPrototype},
    {"Random Switch",
     "Logics/Streaming",
     {0x79D72FDE, 0x2E9D0912},
     0x00010000,
     kObject,
     "Switches the sequential stream to a randomly chosen ouput according to each coef.",
     CreateRandomSwitchPrototype},
    {"Sequencer",
     "Logics/Streaming",
     {0x42530844, 0x257B6053},
     0x00020000,
     kObject,
     "When 'In' is activated for the nth time, exits by the nth output.",
     CreateSequencerPrototype},
    {"Specific Bool Event",
     "Logics/Streaming",
     {0xE5F22514, 0x12DFFFEE},
     0x00010000,
     kObject,
     "Detects a boolean value change. Same as 'BoolEvent', but with specific outputs.",
     CreateSpecificBoolEventPrototype},
    {"Stop & Go",
     "Logics/Streaming",
     {0x78A667F0, 0x5A3C0323},
     0x00010000,
     kObject,
     "Activates the output only when the input stops being active.",
     CreateStopAndGoPrototype},
    {"Streaming Event",
     "Logics/Streaming",
     {0x1F0B52BF, 0x4C3342DD},
     0x00020000,
     kObject,
     "Activates outputs on the input activation change.",
     CreateStreamingEventPrototype},
    {"Switch On Parameter",
     "Logics/Streaming",
     {0x4C42AACE, 0x1DA45635},
     0x00010000,
     kObject,
     "Switches the sequential stream to the corresponding ouput, following the result of comparison between "
     "'Test' and the others input parameters",
     CreateSwitchOnParameterPrototype},
    {"Keep Active",
     "Logics/Streaming",
     {0x7160133A, 0x1F2532FE},
     0x00010000,
     kObject,
     "Keeps streaming activated even if inputs has been activate only once.",
     CreateKeepActivePrototype},
    {"Nop",
     "Logics/Streaming",
     {0x302561C4, 0x0D282980},
     0x00010000,
     kObject,
     "Join several links and dispatch the stream to all the outputs.",
     CreateNopPrototype},
    {"Trigger Event",
     "Logics/Streaming",
     {0x3C3F7044, 0x0E917D1A},
     0x00000005,
     kObject,
     "activates 'Activated' output when 'In' begins to be activated / activates 'Deactivated' output when "
     "'In' stops being activated.",
     CreateTriggerEventPrototype},
    {"Enter Critical Section", "Logics/Synchro", {0x3C442002, 0x5988257C}, 0x00010000, kObject},
    {"Leave Critical Section", "Logics/Synchro", {0x45DB3138, 0x4DB80F47}, 0x00010000, kObject},
    {"Rendezvous", "Logics/Synchro", {0x3A1A16C7, 0x20095C45}, 0x00010000, kObject},
    {"Wait For All", "Logics/Synchro", {0xC044A999, 0xFDFEFAF7}, 0x00010000, kObject},
    {"Is In View Frustum", "Logics/Test", {0x45542A7F, 0x4C2F01A6}, 0x00030000, kObject},
    {"Object Between", "Logics/Test", {0x45484B53, 0x08EB1FAB}, 0x00020000, kObject},
    {"Proximity", "Logics/Test", {0x5321CACB, 0xDCDC5213}, 0x00010000, kObject},
    {"Ray Intersection", "Logics/Test", {0x671E4A87, 0x383B2912}, 0x00010000, kObject},
    {"Ray Box Intersection", "Logics/Test", {0x671E5A87, 0x383B2372}, 0x00010000, kObject},
    {"Test", "Logics/Test", {0x17D66D26, 0x726B7DEC}, 0x00010000, kObject},
};

// The one record of the library, filled by ZMGetPluginInfo. It has static lifetime, so it is still
// there after the call that filled it.
ZMPluginInfo g_Info;

} // namespace

namespace Logics {

// Must agree with ZMGetPluginInfo, which has one record to give.
int ZMGetPluginInfoCount() {
    return 1;
}

// Ignores the index, because the count above is 1 and there is a single record. Each call fills
// the same g_Info again with the same values, so repeated calls do no harm.
ZMPluginInfo *ZMGetPluginInfo(int) {
    // InitCallback and ExitCallback reach the engine only through this record, so they must stay a
    // matching pair here.
    return FillLibraryRecord(g_Info, ZM_LOGICSLIBRARY_GUID, "Logic building blocks", "Logics",
                             ZM_PLUGIN_BEHAVIOR_DLL, InitCallback, ExitCallback);
}

// Turns the rows of kBlocks into declarations, in table order. Rows without a creation function
// are skipped: "Add Row" adds nothing to oDeclarations, while "Modify Component" adds one entry.
// Nothing is created here; the function pointer is only handed on with the declaration.
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations) {
    for (const LibraryBlock &block : kBlocks)
        if (block.create)
            ZMRegisterBehavior(*oDeclarations,
                               DeclareBlock({block.name, block.guid, block.description, block.category,
                                             block.compatibleClass, block.create, block.version}));
}

// Registers what the blocks' parameters need: first the types of the table, then those of the
// component settings. Whatever is added here needs its counterpart in ExitCallback. The function
// reports success in all cases, as neither call gives back a result that it looks at.
ZMERROR InitCallback(ZMContext *iContext) {
    RegisterLibraryTypes(iContext, kTypes);
    RegisterComponentSettingsTypes(iContext);
    return ZMERR_OK;
}

// Undoes InitCallback with the same table and in the same order. A type registered there and
// forgotten here would stay registered after the library has gone.
ZMERROR ExitCallback(ZMContext *iContext) {
    UnregisterLibraryTypes(iContext, kTypes);
    UnregisterComponentSettingsTypes(iContext);
    return ZMERR_OK;
}

// Puts iIndex into a printf pattern: "Output %d" with 3 gives "Output 3". The pattern must contain
// exactly one conversion that takes an int, because nothing checks it against the argument.
std::string NumberedName(const char *iPattern, int iIndex) {
    char name[64];
    // snprintf never writes past the buffer and always ends the text, so a name longer than 63
    // characters is cut short instead of overflowing.
    std::snprintf(name, sizeof(name), iPattern, iIndex);
    return name;
}

// Tests an input and uses it up in one step. It returns TRUE once per activation: a second call
// before the input is activated again returns FALSE, so a caller that needs the answer twice must
// store it.
BOOL TakeInput(ZMBehavior *iBlock, int iPosition) {
    if (!iBlock->IsInputActive(iPosition))
        return FALSE;
    // Without this reset the input would still count as active the next time it is tested.
    iBlock->ActivateInput(iPosition, FALSE);
    return TRUE;
}

// Gives the block as many outputs as it has inputs. Only the end of the list changes, so the
// outputs that remain keep their positions. At most one of the two loops does any work in a call.
void KeepOutputsInStep(ZMBehavior *iBlock, const char *iPattern) {
    // The number in a new name is the count before the addition, so names count from zero by
    // position: a block with four inputs and two outputs gains outputs numbered 2 and 3.
    while (iBlock->GetOutputCount() < iBlock->GetInputCount())
        if (iBlock->AddOutput(NumberedName(iPattern, iBlock->GetOutputCount()).c_str()) < 0)
            break;
    // Takes the last output each time, which keeps the lower positions valid. The count is read
    // again in each round because it has just changed.
    while (iBlock->GetOutputCount() > iBlock->GetInputCount())
        iBlock->DeleteOutput(iBlock->GetOutputCount() - 1);
}

// Brings the block to iCount input parameters, all of type iType. The count is settled first and
// the types last, so old and new parameters both end up with the right type. iCount must not be
// negative, since the removing loop could never get down to it.
void KeepInputParametersInStep(ZMBehavior *iBlock, int iCount, const char *iPattern, int iNameOffset,
                               int iType) {
    // Adds at the end until the count is reached.
    while (iBlock->GetInputParameterCount() < iCount) {
        // The offset lets names start at a number other than the position. With two parameters
        // present and an offset of 1, the next name gets the number 3; with an offset of 0 it gets
        // 2.
        const std::string name = NumberedName(iPattern, iBlock->GetInputParameterCount() + iNameOffset);
        // A failed creation leaves the count as it was, so without this exit the loop would never
        // end. The block is then left with fewer parameters than asked for.
        if (!iBlock->CreateInputParameterByType(name.c_str(), iType))
            break;
    }
    // Removing only takes the parameter off the block and hands it back, so it has to be destroyed
    // as well. Working from the end keeps the positions of the others.
    while (iBlock->GetInputParameterCount() > iCount)
        ZMDestroyObject(iBlock->RemoveInputParameter(iBlock->GetInputParameterCount() - 1));
    // Runs over the actual count and not over iCount, because the creation loop may have stopped
    // early.
    for (int i = 0; i < iBlock->GetInputParameterCount(); ++i) {
        ZMParameterIn *parameter = iBlock->GetInputParameter(i);
        // Parameters that already have the type are left alone, so calling this again with the
        // same arguments changes nothing.
        if (parameter->GetType() != iType)
            parameter->SetType(iType, TRUE);
    }
}

// Reports the text and returns the error code in one step, so that a behaviour can end with a
// single return statement. It does not touch the block's inputs or outputs; a caller that wants an
// output activated must do so itself.
int FailBlock(ZMBehavior *iBlock, const char *iText) {
    iBlock->ReportError("Error", iText, TRUE, TRUE);
    return ZMBR_GENERICERROR;
}

// Copies the raw value of an input parameter into oBuffer and returns the number of bytes copied,
// or -1 if there is no such input, no source behind it or no data. On -1 the buffer is untouched,
// so a caller can fill it with a default beforehand. No type is checked: the caller has to know
// what the bytes mean.
int ReadInputBytes(ZMBehavior *iBlock, int iPosition, void *oBuffer, int iSize) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    // The value is held by the source at the end of the link, not by the input itself. Each step
    // passes a null on, so the one check of data below covers all three failures.
    ZMParameter *source = input ? input->GetRealSource() : nullptr;
    const void *data = source ? source->GetReadDataPtr(TRUE) : nullptr;
    if (!data)
        return -1;
    // The smaller size wins, which protects both sides. A 12-byte vector read into 16 bytes
    // returns 12 and leaves the last 4 as they were; read into 4 bytes, it returns 4 and gives
    // only the first component.
    const int size = std::min(iSize, source->GetDataSize());
    std::memcpy(oBuffer, data, size);
    return size;
}

// Converts towards zero and limits the result to the range of int: 3.9 gives 3, -3.9 gives -3 and
// 1e12 gives INT_MAX. Infinities end at the limits in the same way.
int TruncateToInt(double iValue) {
    // NaN needs its own case, because its comparisons are all false and clamp would hand it on
    // unchanged to a conversion that C++ leaves undefined.
    if (std::isnan(iValue))
        return 0;
    // The limits are applied while the value is still a double. Converting first would be
    // undefined for anything outside the range of int, and a clamp afterwards would come too late.
    return static_cast<int>(std::clamp(iValue, double(INT_MIN), double(INT_MAX)));
}

} // namespace Logics
