/*
 * Records log lines in a listener attached to the shared logger under a fixed name, and finds that
 * listener again by name whenever the lines are asked for.
 */
#include "engine/testing/ZMTestLog.h"

#include "engine/core/ZMLog.h"
#include "foundation/log/YxLogListener.h"
#include "foundation/log/YxLogger.h"

namespace {

constexpr ZMGUID kRecordingKind(0x2E7A51C4, 0x0D9B6F13);
constexpr const char kListenerName[] = "ZMTestLog";

class RecordingListener : public YxLogListener {
public:
    explicit RecordingListener(const char *iName) : YxLogListener(iName) {}

    ZMGUID GetKind() const override { return kRecordingKind; }
    void Write(int, int iSeverity, int iLine, const char *iFile, const char *iText) override {
        // Null file names and texts become empty strings, as std::string can't be built from null.
        m_Lines.push_back({iSeverity, iLine, iFile ? iFile : "", iText ? iText : ""});
    }

    std::vector<ZMLogLine> m_Lines;
};

YxLogListener *CreateRecordingListener(const char *iName) {
    return new RecordingListener(iName);
}

RecordingListener *Listener() {
    // The unchecked cast relies on no other kind of listener using this name.
    return static_cast<RecordingListener *>(YxLogger::Instance()->GetListener(kListenerName));
}

} // namespace

ZMTestLog::ZMTestLog() {
    YxLogger *logger = YxLogger::Instance();
    // The kind comes first, because attaching refers to it by GUID.
    logger->RegisterListenerKind(kRecordingKind, CreateRecordingListener);
    logger->AttachListener(kRecordingKind, kListenerName, ZMGetLogCategory());
}

ZMTestLog::~ZMTestLog() {
    YxLogger::Instance()->RemoveListener(kListenerName);
}

const std::vector<ZMLogLine> &ZMTestLog::GetLines() const {
    // The reference leads into the listener, so use it only while the ZMTestLog lives; GetTexts
    // returns copies that outlast it.
    return Listener()->m_Lines;
}

std::vector<std::string> ZMTestLog::GetTexts() const {
    std::vector<std::string> texts;
    for (const ZMLogLine &line : GetLines())
        texts.push_back(line.text);
    return texts;
}
