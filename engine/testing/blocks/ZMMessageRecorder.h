#pragma once
// Watches the message manager's deliveries frame by frame and sends the
// messages a test scripts at chosen frames. It is a manager of its own
// (registered, the context deletes it): before behaviors run it sends the
// frame's scripted messages and makes every behavioral object keep what it
// receives; after the message manager delivered the frame's messages it
// notes each message that reached an object active in the current scene,
// once however many objects it reached. Frames count from 0 at its first
// PreProcess.

#include "engine/core/ZMBaseManager.h"

#include <string>
#include <vector>

class ZMObject;

struct ZMRecordedMessage {
    int frame;
    std::string name;
    // Null for a broadcast, or an object that is gone.
    ZMObject *recipient;
    ZM_ID sender;
};

class ZMMessageRecorder : public ZMBaseManager {
public:
    explicit ZMMessageRecorder(ZMContext *iContext);

    // Sent to the recipient at the start of that frame (the type registered
    // by name when new).
    void SendAt(int iFrame, const char *iName, ZMObject *iRecipient, ZMObject *iSender = nullptr);
    const std::vector<ZMRecordedMessage> &GetMessages() const { return m_Messages; }
    // The names of the messages noted in that frame.
    std::vector<std::string> NamesAt(int iFrame) const;
    int GetFrame() const { return m_Frame; }

    ZMERROR PreProcess() override;
    ZMERROR PostProcess() override;
    ZMDWORD GetValidFunctionsMask() override { return ZM_MANAGER_PREPROCESS | ZM_MANAGER_POSTPROCESS; }
    // After the message manager's delivery.
    int GetFunctionPriority(ZMDWORD iFunction) override;

private:
    struct Send {
        int frame;
        std::string name;
        ZM_ID recipient;
        ZM_ID sender;
    };
    void KeepMessagesOfEveryObject();

    std::vector<Send> m_Sends;
    std::vector<ZMRecordedMessage> m_Messages;
    std::vector<ZM_ID> m_Watched;
    int m_Frame = -1;
};
