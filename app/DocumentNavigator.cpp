/*
 * Forwards the navigator's two calls to the attached document and does nothing while none is set.
 */
#include "app/DocumentNavigator.h"

#include "app/TonalithDoc.h"

void CDocumentNavigator::CenterView(float fx, float fy)
{
    if (m_pDocument)
        m_pDocument->CenterView(fx, fy);
}

void CDocumentNavigator::UpdatePanesAndViews()
{
    if (m_pDocument)
        m_pDocument->UpdatePanesAndViews();
}
