#pragma once
// Test helper: records the library's log messages while it lives.

#include "foundation/log/YxLogger.h"
#include "foundation/system/YxLibrary.h"

#include <string>
#include <vector>

class YxLogRecorder {
public:
    // Subscribes a recording listener to the library's category, registering
    // the category when the library start-up has not.
    YxLogRecorder() {
        YxLogger *logger = YxLogger::Instance();
        if (YxLibraryLogCategory <= 0)
            YxLibraryLogCategory = logger->RegisterCategory("YxMath");
        logger->RegisterListenerKind(kKind, Listener::Create);
        m_Listener = static_cast<Listener *>(logger->AttachListener(kKind, kName, YxLibraryLogCategory));
    }
    ~YxLogRecorder() { YxLogger::Instance()->RemoveListener(kName); }
    YxLogRecorder(const YxLogRecorder &) = delete;
    YxLogRecorder &operator=(const YxLogRecorder &) = delete;

    // "severity text" of every message so far.
    const std::vector<std::string> &Texts() const { return m_Listener->texts; }

private:
    static constexpr ZMGUID kKind{0x5EC0DE00, 0x00C0FFEE};
    static constexpr const char *kName = "test recorder";

    class Listener : public YxLogListener {
    public:
        using YxLogListener::YxLogListener;
        static YxLogListener *Create(const char *iName) { return new Listener(iName); }
        ZMGUID GetKind() const override { return kKind; }
        void Write(int, int iSeverity, int, const char *, const char *iText) override {
            texts.push_back(std::to_string(iSeverity) + " " + iText);
        }
        std::vector<std::string> texts;
    };

    Listener *m_Listener;
};
