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
    YxLogRecorder() : YxLogRecorder(LibraryCategory()) {}
    // Records another category's messages.
    explicit YxLogRecorder(int iCategory) {
        YxLogger *logger = YxLogger::Instance();
        logger->RegisterListenerKind(kKind, Listener::Create);
        m_Listener = static_cast<Listener *>(logger->AttachListener(kKind, kName, iCategory));
    }
    ~YxLogRecorder() { YxLogger::Instance()->RemoveListener(kName); }
    YxLogRecorder(const YxLogRecorder &) = delete;
    YxLogRecorder &operator=(const YxLogRecorder &) = delete;

    // "severity text" of every message so far.
    const std::vector<std::string> &Texts() const { return m_Listener->texts; }

private:
    static int LibraryCategory() {
        if (YxLibraryLogCategory <= 0)
            YxLibraryLogCategory = YxLogger::Instance()->RegisterCategory("YxMath");
        return YxLibraryLogCategory;
    }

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
