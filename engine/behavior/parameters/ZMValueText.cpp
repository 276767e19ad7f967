/*
 * Turns parameter values into text and back. Parsing generally scans into locals preset with
 * defaults and assigns the output only after the scan was accepted, so a short text is filled up
 * and a refused one changes nothing. Formatting passes the caller's buffer, null or not, on to
 * ZMFormatText; the forms built from several pieces add up lengths without terminators and count
 * one at the end. Angles are degrees in text and radians in values, and the single and triple
 * forms share the same two helpers.
 */
#include "engine/behavior/parameters/ZMValueText.h"

#include "engine/behavior/parameters/ZMTextFormat.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Float to int truncating toward zero, saturated: stored values may be anything.
int TruncateToInt(float iValue) {
    if (std::isnan(iValue))
        return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this test catches every value too large
    // for the cast; the next float below is 2147483520.
    if (iValue >= 2147483647.0f)
        return 2147483647;
    if (iValue <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(iValue);
}

// A scan that stored at least one field and met no out-of-range number.
BOOL Accepted(int iFields) {
    return iFields > 0;
}

// Reads one angle at ioText ("turns:degrees" or plain degrees) and moves past it.
BOOL ScanAngle(const char *&ioText, float &oDegrees) {
    int turns = 0;
    float degrees = 0.0f;
    int length = 0;
    // "1:30" fills both fields and gives 390 degrees. "90" stores 90 as turns, stops at the
    // missing ':' and returns 1, which leads to the second scan. %n comes last, so length is set
    // only when the whole format matched.
    int fields = ZMScanText(ioText, "%d:%f%n", &turns, &degrees, &length);
    if (fields == 2) {
        oDegrees = degrees + 360.0f * static_cast<float>(turns);
    } else {
        // An out-of-range number ends the parse here. That includes plain degrees whose whole part
        // does not fit an int, because the first scan reads them with %d.
        if (fields < 0 || !Accepted(ZMScanText(ioText, "%f%n", &degrees, &length)))
            return FALSE;
        oDegrees = degrees;
    }
    ioText += length;
    return TRUE;
}

// Truncation gives both parts the same sign: about 450 degrees becomes "1:90" and -450 becomes
// "-1:-90", which ScanAngle adds up to the same angle again.
int FormatAngle(float iRadians, char *oText) {
    float degrees = iRadians * ZM_RADIANS_TO_DEGREES;
    int turns = TruncateToInt(degrees / 360.0f);
    return ZMFormatText(oText, "%d:%g", turns, degrees - static_cast<float>(turns) * 360.0f);
}

// Negative zero also comes out as plain 0, while NaN fails the comparison and passes through.
float MatrixCell(float iCell) {
    return std::fabs(iCell) < 0.00001f ? 0.0f : iCell;
}

} // namespace

int ZMIntText::Format(const int &iValue, char *oText) {
    return ZMFormatText(oText, "%d", iValue);
}

BOOL ZMIntText::Parse(const char *iText, int &oValue) {
    int value = 0;
    if (!Accepted(ZMScanText(iText, "%d", &value)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMFloatText::Format(const float &iValue, char *oText) {
    return ZMFormatText(oText, "%g", iValue);
}

BOOL ZMFloatText::Parse(const char *iText, float &oValue) {
    float value = 0.0f;
    if (!Accepted(ZMScanText(iText, "%f", &value)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMAngleText::Format(const float &iValue, char *oText) {
    return FormatAngle(iValue, oText);
}

BOOL ZMAngleText::Parse(const char *iText, float &oValue) {
    float degrees = 0.0f;
    if (!ScanAngle(iText, degrees))
        return FALSE;
    oValue = degrees * ZM_DEGREES_TO_RADIANS;
    return TRUE;
}

int ZMPercentageText::Format(const float &iValue, char *oText) {
    return ZMFormatText(oText, "%g%%", iValue * 100.0f);
}

// The percent sign is optional, since the field is counted before the literal is compared: "50"
// and "50%" both give 0.5.
BOOL ZMPercentageText::Parse(const char *iText, float &oValue) {
    float percent = 0.0f;
    if (!Accepted(ZMScanText(iText, "%f%%", &percent)))
        return FALSE;
    oValue = percent / 100.0f;
    return TRUE;
}

int ZMTimeText::Format(const float &iValue, char *oText) {
    int ms = TruncateToInt(iValue);
    // 83456 gives 1, 23 and 456, written "01m 23s 456ms". A negative time carries the sign in each
    // non-zero part, as in "00m -01s -500ms" for -1500, and Parse sums that correctly.
    return ZMFormatText(oText, "%.2dm %.2ds %.3dms", ms / 60000, (ms % 60000) / 1000, ms % 1000);
}

BOOL ZMTimeText::Parse(const char *iText, float &oValue) {
    float minutes = 0.0f, seconds = 0.0f, ms = 0.0f;
    // Fields fill from the left, so a bare "5" means five minutes, or 300000.
    if (!Accepted(ZMScanText(iText, "%fm %fs %fms", &minutes, &seconds, &ms)))
        return FALSE;
    oValue = (minutes * 60.0f + seconds) * 1000.0f + ms;
    return TRUE;
}

int ZMSliderText::Format(const ZMSliderValue &iValue, char *oText) {
    return ZMFormatText(oText, "%g", iValue.value);
}

BOOL ZMSliderText::Parse(const char *iText, ZMSliderValue &oValue) {
    // A text with the value alone, as Format writes it, comes back with the range 0 to 1 whatever
    // range the slider had.
    ZMSliderValue value = {0.0f, 0.0f, 1.0f};
    if (!Accepted(ZMScanText(iText, "%f:%f:%f", &value.value, &value.minimum, &value.maximum)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMBoolText::Format(const int &iValue, char *oText) {
    return ZMFormatText(oText, "%s", iValue ? "TRUE" : "FALSE");
}

BOOL ZMBoolText::Parse(const char *iText, int &oValue) {
    // Only an empty text is refused; other words and numbers are stored as 0.
    if (!*iText)
        return FALSE;
    // Comparing five characters includes the terminator, so "true" matches but "TRUEST" does not.
    oValue = strncasecmp(iText, "TRUE", 5) == 0 ? 1 : 0;
    return TRUE;
}

int ZMVectorText::Format(const YxVector &iValue, char *oText) {
    return ZMFormatText(oText, "%g,%g,%g", iValue.x, iValue.y, iValue.z);
}

BOOL ZMVectorText::Parse(const char *iText, YxVector &oValue) {
    YxVector value(0.0f, 0.0f, 0.0f);
    if (!Accepted(ZMScanText(iText, "%f,%f,%f", &value.x, &value.y, &value.z)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMEulerText::Format(const YxVector &iValue, char *oText) {
    int length = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            length += ZMFormatText(oText ? oText + length : nullptr, ",") - 1;
        // Taking one off drops the terminator from the running length, so the next piece starts on
        // top of it. With a null buffer the same sums only measure.
        length += FormatAngle(iValue[i], oText ? oText + length : nullptr) - 1;
    }
    return length + 1;
}

BOOL ZMEulerText::Parse(const char *iText, YxVector &oValue) {
    YxVector degrees(0.0f, 0.0f, 0.0f);
    const char *text = iText;
    if (!ScanAngle(text, degrees.x))
        return FALSE;
    // The loop ends at the first missing comma, so "90" leaves the other two angles 0. A comma
    // with no angle after it refuses the whole text, unlike "1," for a plain vector, which is
    // accepted.
    for (int i = 1; i < 3 && *text == ',';) {
        ++text;
        if (!ScanAngle(text, degrees[i++]))
            return FALSE;
    }
    oValue = YxVector(degrees.x * ZM_DEGREES_TO_RADIANS, degrees.y * ZM_DEGREES_TO_RADIANS,
                      degrees.z * ZM_DEGREES_TO_RADIANS);
    return TRUE;
}

int ZMVector4Text::Format(const YxVector4 &iValue, char *oText) {
    return ZMFormatText(oText, "%g,%g,%g,%g", iValue.x, iValue.y, iValue.z, iValue.w);
}

BOOL ZMVector4Text::Parse(const char *iText, YxVector4 &oValue) {
    YxVector4 value(0.0f, 0.0f, 0.0f, 1.0f);
    if (!Accepted(ZMScanText(iText, "%f,%f,%f,%f", &value.x, &value.y, &value.z, &value.w)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMVector2Text::Format(const Yx2DVector &iValue, char *oText) {
    return ZMFormatText(oText, "%g,%g", iValue.x, iValue.y);
}

BOOL ZMVector2Text::Parse(const char *iText, Yx2DVector &oValue) {
    Yx2DVector value(0.0f, 0.0f);
    if (!Accepted(ZMScanText(iText, "%f,%f", &value.x, &value.y)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMRectText::Format(const YxRect &iValue, char *oText) {
    return ZMFormatText(oText, "(%g,%g),(%g,%g)", iValue.left, iValue.top, iValue.right, iValue.bottom);
}

BOOL ZMRectText::Parse(const char *iText, YxRect &oValue) {
    YxRect value;
    // The opening bracket must match before anything is counted, so "1,2,3,4" is refused.
    if (!Accepted(ZMScanText(iText, "(%f,%f),(%f,%f)", &value.left, &value.top, &value.right, &value.bottom)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMBoxText::Format(const YxBbox &iValue, char *oText) {
    return ZMFormatText(oText, "(%g,%g,%g),(%g,%g,%g)", iValue.Min.x, iValue.Min.y, iValue.Min.z,
                        iValue.Max.x, iValue.Max.y, iValue.Max.z);
}

BOOL ZMBoxText::Parse(const char *iText, YxBbox &oValue) {
    YxBbox value;
    if (!Accepted(ZMScanText(iText, "(%f,%f,%f),(%f,%f,%f)", &value.Min.x, &value.Min.y, &value.Min.z,
                             &value.Max.x, &value.Max.y, &value.Max.z)))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMMatrixText::Format(const YxMatrix &iValue, char *oText) {
    int length = 0;
    for (int r = 0; r < 4; ++r) {
        const YxVector4 &row = iValue[r];
        // Rows follow each other without a separator, as the format in Parse expects, and each
        // overwrites the terminator of the one before.
        length += ZMFormatText(oText ? oText + length : nullptr, "[%g,%g,%g,%g]", MatrixCell(row.x),
                               MatrixCell(row.y), MatrixCell(row.z), MatrixCell(row.w)) -
                  1;
    }
    return length + 1;
}

BOOL ZMMatrixText::Parse(const char *iText, YxMatrix &oValue) {
    YxMatrix value = YxMatrix::Identity();
    // The matrix is filled as 16 floats in a row, so c + 4 receives the first cell of the second
    // bracket.
    float *c = value;
    int fields =
        ZMScanText(iText, "[%f,%f,%f,%f][%f,%f,%f,%f][%f,%f,%f,%f][%f,%f,%f,%f]", c, c + 1, c + 2, c + 3,
                   c + 4, c + 5, c + 6, c + 7, c + 8, c + 9, c + 10, c + 11, c + 12, c + 13, c + 14, c + 15);
    if (!Accepted(fields))
        return FALSE;
    oValue = value;
    return TRUE;
}

int ZMColorText::Format(const YxColor &iValue, char *oText) {
    // Channels are truncated and not clamped: 0.5 becomes 127, which reads back as about 0.498,
    // and 2.0 becomes 510.
    return ZMFormatText(oText, "%d,%d,%d,%d", TruncateToInt(iValue.r * 255.0f),
                        TruncateToInt(iValue.g * 255.0f), TruncateToInt(iValue.b * 255.0f),
                        TruncateToInt(iValue.a * 255.0f));
}

BOOL ZMColorText::Parse(const char *iText, YxColor &oValue) {
    // Missing channels are 0, alpha included, so "255,0,0" reads as a red with alpha 0.
    int r = 0, g = 0, b = 0, a = 0;
    if (!Accepted(ZMScanText(iText, "%d,%d,%d,%d", &r, &g, &b, &a)))
        return FALSE;
    oValue = YxColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return TRUE;
}
