/*
 * Runs batch items through one tone-mapping engine. LoadItem reads the item and reloads the set
 * only when it differs from the last one loaded, RenderFinal renders the final picture and
 * SaveResult writes it out. The inner RenderHost serves as the engine's host for this object's
 * lifetime, turning progress calls into cancel checks and engine messages into failure reasons.
 */
#include "tonemap/batch/EngineBatchHost.h"

#include "platform/base/FileFailure.h"
#include "tonemap/batch/BatchSource.h"
#include "tonemap/engine/FinalResultSave.h"

CEngineBatchHost::CEngineBatchHost() : m_renderHost(*this)
{
    m_engine.SetHost(&m_renderHost);
}

CEngineBatchHost::~CEngineBatchHost()
{
    // m_renderHost is destroyed before m_engine, so the engine is detached first and never holds a
    // host that is gone.
    m_engine.SetHost(nullptr);
}

bool CEngineBatchHost::LoadItem(const std::string& itemPath, std::string& reason)
{
    BatchItemRecord item;
    if (!ReadBatchItemFile(itemPath, item, reason))
        return false;
    const std::string setFile = BatchSetFilePath(BatchSetPathOf(itemPath));
    if (setFile != m_setFile) {
        if (!LoadBatchSet(m_engine, &m_hdr, setFile, reason))
            return false;
        // This is recorded only after a successful load, so after a failure the next item of that
        // set tries the load again.
        m_setFile = setFile;
    }
    return ApplyBatchItem(m_engine, item, reason);
}

bool CEngineBatchHost::RenderFinal(std::string& reason)
{
    // Cleared for each render, so a message or Cancel from the previous item is not reported for
    // this one.
    m_renderHost.m_lastMessage.clear();
    m_renderHost.m_cancelled = false;
    m_engine.m_bWant16Bit = 0;
    const bool rendered = m_engine.RunToneMapping(RENDER_FINAL);
    // Cancel is checked before the result, so a cancelled render reports "cancelled" even when it
    // produced a picture.
    if (m_renderHost.m_cancelled) {
        reason = "cancelled";
        return false;
    }
    if (!rendered)
        reason = m_renderHost.m_lastMessage.empty() ? "the method rendered nothing" : m_renderHost.m_lastMessage;
    return rendered;
}

bool CEngineBatchHost::SaveResult(const std::string& outputPath, std::string& reason)
{
    switch (SaveFinalResult(m_engine, outputPath, LinkRule::kRefuse)) {
    case FinalSaveResult::kSaved: return true;
    case FinalSaveResult::kReadOnly: reason = "the existing file is read only"; break;
    case FinalSaveResult::kNoMemory: reason = "not enough memory"; break;
    case FinalSaveResult::kFailed: reason = WithFileFailure("cannot write the file"); break;
    }
    return false;
}

bool CEngineBatchHost::Cancelled()
{
    // An empty std::function tests false, so with no test set nothing is ever cancelled.
    return m_cancelTest && m_cancelTest();
}

void CEngineBatchHost::RenderHost::SetPreviewProgress(int percent)
{
    // Renders cannot stop half-way; a Cancel seen here drops the render once it returns.
    if (percent > 0 && m_owner.Cancelled())
        m_cancelled = true;
}

int CEngineBatchHost::RenderHost::MessageBox(const std::string& text, unsigned)
{
    // Nothing is shown; the text is kept as RenderFinal's reason and IDOK is answered.
    m_lastMessage = text;
    return IDOK;
}
