/*
 * Scripted sends wait in m_Sends as object ids, and PreProcess turns those of the current frame
 * into real messages. PostProcess then reads back, through the watched objects, what each of them
 * kept from the frame and appends it to m_Messages, which NamesAt filters by frame. The two steps
 * share m_Frame and m_Watched, so PreProcess has to run before the PostProcess of the same frame.
 */
#include "engine/testing/blocks/ZMMessageRecorder.h"

#include "engine/core/ZMBeObject.h"
#include "engine/core/ZMContext.h"
#include "engine/core/ZMMessage.h"
#include "engine/core/ZMMessageManager.h"

#include <algorithm>

namespace {

const ZMGUID kRecorderGuid(0x5A4D5245, 0x434F5244);
// Lower than the message manager's, whose delivery comes first.
constexpr int kAfterDelivery = -10000;

} // namespace

ZMMessageRecorder::ZMMessageRecorder(ZMContext *iContext)
    : ZMBaseManager(iContext, kRecorderGuid, "Message Recorder") {
    iContext->RegisterNewManager(this);
}

// Objects are kept by id, with 0 for null, and looked up again only when the frame comes, so no
// pointer is held across frames. A send for a frame that m_Frame has already reached never matches
// and stays unsent.
void ZMMessageRecorder::SendAt(int iFrame, const char *iName, ZMObject *iRecipient, ZMObject *iSender) {
    m_Sends.push_back({iFrame, iName, iRecipient ? iRecipient->GetID() : 0, iSender ? iSender->GetID() : 0});
}

std::vector<std::string> ZMMessageRecorder::NamesAt(int iFrame) const {
    std::vector<std::string> names;
    for (const ZMRecordedMessage &message : m_Messages)
        if (message.frame == iFrame)
            names.push_back(message.name);
    return names;
}

int ZMMessageRecorder::GetFunctionPriority(ZMDWORD iFunction) {
    return iFunction == ZM_MANAGER_POSTPROCESS ? kAfterDelivery : 0;
}

void ZMMessageRecorder::KeepMessagesOfEveryObject() {
    for (ZM_CLASSID c = 1; c < ZMGetClassCount(); ++c) {
        const XArray<ZM_ID> *ids =
            ZMClassIsChildOf(c, ZMCID_BEOBJECT) ? m_Context->GetObjectsListByClassID(c) : nullptr;
        for (int i = 0; ids && i < ids->Size(); ++i) {
            const ZM_ID id = (*ids)[i];
            // Each id is switched on once, when first seen. The lists are walked again every
            // frame, so objects created later are picked up at the next PreProcess.
            if (std::find(m_Watched.begin(), m_Watched.end(), id) != m_Watched.end())
                continue;
            static_cast<ZMBeObject *>(m_Context->GetObject(id))->SetAsWaitingForMessages(TRUE);
            m_Watched.push_back(id);
        }
    }
}

ZMERROR ZMMessageRecorder::PreProcess() {
    ++m_Frame;
    KeepMessagesOfEveryObject();
    ZMMessageManager *messages = m_Context->GetMessageManager();
    // Sends of the same frame go out in the order of the SendAt calls.
    for (const Send &send : m_Sends)
        if (send.frame == m_Frame)
            messages->SendMessageSingle(messages->AddMessageType(send.name.c_str()),
                                        m_Context->GetObject(send.recipient),
                                        m_Context->GetObject(send.sender));
    return ZMERR_OK;
}

ZMERROR ZMMessageRecorder::PostProcess() {
    ZMMessageManager *messages = m_Context->GetMessageManager();
    std::vector<ZMMessage *> noted;
    for (ZM_ID id : m_Watched) {
        // The lookup may give null for a watched id, and the loop below then takes nothing from
        // it.
        auto *object = static_cast<ZMBeObject *>(m_Context->GetObject(id));
        for (int i = 0; object && i < object->GetLastFrameMessageCount(); ++i) {
            ZMMessage *message = object->GetLastFrameMessage(i);
            // Comparing pointers rather than names drops the copies seen through other recipients,
            // yet keeps two separate sends of one type as two records.
            if (!message || std::find(noted.begin(), noted.end(), message) != noted.end())
                continue;
            noted.push_back(message);
            const char *name = messages->GetMessageTypeName(message->GetType());
            m_Messages.push_back(
                {m_Frame, name ? name : "", message->GetRecipient(), message->GetSenderID()});
        }
    }
    return ZMERR_OK;
}
