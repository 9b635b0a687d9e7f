// Anti-ghosting masks on their way to the merge: carried into the quick copies and softened
// once the pictures are aligned.

#include "create/core/AlignEngine.h"
#include "image/ImageFilters.h"

namespace {

// A mask the dialog painted has the reference's size; anything else is not used.
bool MaskFitsReference(const SourceExposure& record, const SourceExposure& reference)
{
    return record.mask.size() == std::size_t(reference.width) * std::size_t(reference.height);
}

}  // namespace

// The copy's mask takes the record's mask at every output position inside the reference.
void CAlignEngine::CopyQuickMask(const SourceExposure& reference, const SourceExposure& record, SourceExposure& copy,
                                 int left, int top) const
{
    copy.mask.clear();
    if (!MaskFitsReference(record, reference))
        return;
    const int qw = copy.width, qh = copy.height, rw = reference.width, rh = reference.height;
    copy.mask.assign(std::size_t(qw) * std::size_t(qh), 0);
    for (int y = std::max(0, top); y < std::min(rh, top + qh); ++y)
        for (int x = std::max(0, left); x < std::min(rw, left + qw); ++x)
            copy.mask[std::size_t(y - top) * qw + std::size_t(x - left)] = record.mask[std::size_t(y) * rw + x];
    CImageFilters::StackBlur(copy.mask.data(), qw, qh, 5, 5);
}

void CAlignEngine::BlurMasks()
{
    if (!m_pSources || !m_pReference)
        return;
    m_host.OpenProgressWindow("Anti-Ghosting Masks");
    m_host.SetRange(0, int(m_pSources->size()));
    m_host.SetStatus("Calculating, please wait...");
    for (std::size_t i = 0; i < m_pSources->size(); ++i) {
        SourceExposure& record = *(*m_pSources)[i];
        m_host.SetPos(int(i) + 1);
        if (&record != m_pReference && MaskFitsReference(record, *m_pReference))
            CImageFilters::StackBlur(record.mask.data(), m_pReference->width, m_pReference->height, 5, 5);
    }
    m_host.CloseProgressWindow();
}
