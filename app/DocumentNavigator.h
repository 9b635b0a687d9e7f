#pragma once
// Lets the File Properties pane's navigator pan the view of a document: forwards to the
// document's CenterView and UpdatePanesAndViews. Null means no document; then it does nothing.

#include "ui/NavigatorDocument.h"

class CTonalithDoc;

class CDocumentNavigator : public INavigatorDocument {
public:
    void SetDocument(CTonalithDoc* document) { m_pDocument = document; }
    CTonalithDoc* GetDocument() const { return m_pDocument; }

    void CenterView(float fx, float fy) override;
    void UpdatePanesAndViews() override;

private:
    CTonalithDoc* m_pDocument = nullptr;
};
