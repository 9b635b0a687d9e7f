/*
 * Takes the folder lock and, only when it is held, recovers leftover replacements through that
 * lock, keeping either step's failure.
 */
#include "tonemap/batch/BatchFolderChange.h"

#include "tonemap/batch/BatchSetReplace.h"

CBatchFolderChange::CBatchFolderChange(const std::string& folder, BatchFolderWait wait, const FileStepHook& recoveryHook)
    : m_lock(folder, wait)
{
    if (!m_lock.Held()) {
        m_failure = m_lock.Failure();
        return;
    }
    m_taken = RecoverBatchSetReplacements(m_lock, m_failure, recoveryHook);
}
