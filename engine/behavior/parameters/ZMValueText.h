#pragma once
// The text forms of the built-in value types. Every Format writes the text
// into oText when it is not null and returns its length plus one, so that a
// caller can size its buffer with a first call without one. Every Parse
// returns TRUE and the value read (fields missing from the text take the
// type's defaults), or FALSE, leaving the value alone, for a text that
// holds no number, or a number out of the field's range.

#include "foundation/YxTypes.h"
#include "foundation/geometry/YxGeometry.h"
#include "foundation/geometry/YxRect.h"
#include "foundation/math/YxColor.h"
#include "foundation/math/YxMatrix.h"
#include "foundation/math/YxVector.h"

// Degrees to the stored radians and back, with the engine's rounded factors.
constexpr float ZM_DEGREES_TO_RADIANS = 0.0174532924f;
constexpr float ZM_RADIANS_TO_DEGREES = 57.2957763671875f;

struct ZMIntText {
    typedef int Value;
    static int Format(const int &iValue, char *oText);
    static BOOL Parse(const char *iText, int &oValue);
};

struct ZMFloatText {
    typedef float Value;
    static int Format(const float &iValue, char *oText);
    static BOOL Parse(const char *iText, float &oValue);
};

// Radians as "turns:degrees"; a text without ':' is plain degrees.
struct ZMAngleText {
    typedef float Value;
    static int Format(const float &iValue, char *oText);
    static BOOL Parse(const char *iText, float &oValue);
};

// A fraction written as a percentage: 0.5 is "50%".
struct ZMPercentageText {
    typedef float Value;
    static int Format(const float &iValue, char *oText);
    static BOOL Parse(const char *iText, float &oValue);
};

// Milliseconds as "MMm SSs mmmms".
struct ZMTimeText {
    typedef float Value;
    static int Format(const float &iValue, char *oText);
    static BOOL Parse(const char *iText, float &oValue);
};

// A slider's value, minimum and maximum; only the value is written.
struct ZMSliderValue {
    float value, minimum, maximum;
};
struct ZMSliderText {
    typedef ZMSliderValue Value;
    static int Format(const ZMSliderValue &iValue, char *oText);
    static BOOL Parse(const char *iText, ZMSliderValue &oValue);
};

// "TRUE" for any non-zero value; a text starting with anything but "TRUE" is 0.
struct ZMBoolText {
    typedef int Value;
    static int Format(const int &iValue, char *oText);
    static BOOL Parse(const char *iText, int &oValue);
};

struct ZMVectorText {
    typedef YxVector Value;
    static int Format(const YxVector &iValue, char *oText);
    static BOOL Parse(const char *iText, YxVector &oValue);
};

// Three angles, each as ZMAngleText writes it, joined with ','.
struct ZMEulerText {
    typedef YxVector Value;
    static int Format(const YxVector &iValue, char *oText);
    static BOOL Parse(const char *iText, YxVector &oValue);
};

// Quaternions and 4D vectors: x, y, z, w (w defaults to 1).
struct ZMVector4Text {
    typedef YxVector4 Value;
    static int Format(const YxVector4 &iValue, char *oText);
    static BOOL Parse(const char *iText, YxVector4 &oValue);
};

struct ZMVector2Text {
    typedef Yx2DVector Value;
    static int Format(const Yx2DVector &iValue, char *oText);
    static BOOL Parse(const char *iText, Yx2DVector &oValue);
};

struct ZMRectText {
    typedef YxRect Value;
    static int Format(const YxRect &iValue, char *oText);
    static BOOL Parse(const char *iText, YxRect &oValue);
};

// The minimum corner first; missing fields keep the empty box's.
struct ZMBoxText {
    typedef YxBbox Value;
    static int Format(const YxBbox &iValue, char *oText);
    static BOOL Parse(const char *iText, YxBbox &oValue);
};

// Rows in brackets; cells below 0.00001 in magnitude are written as 0, and
// cells missing from a text keep the identity's.
struct ZMMatrixText {
    typedef YxMatrix Value;
    static int Format(const YxMatrix &iValue, char *oText);
    static BOOL Parse(const char *iText, YxMatrix &oValue);
};

// Channels 0 to 1 written as 0 to 255.
struct ZMColorText {
    typedef YxColor Value;
    static int Format(const YxColor &iValue, char *oText);
    static BOOL Parse(const char *iText, YxColor &oValue);
};
