// The document's "Tone Map HDR Image" command: the Tone Mapping dialog on the current picture.

#include "app/TonalithDoc.h"

#include "platform/base/MessageBox.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/dialog/ToneMapDocument.h"

namespace {
// What the dialog may ask of the document: a refresh when the source changed, help pages.
class DocumentForToneMapping : public IToneMapDocument {
public:
    explicit DocumentForToneMapping(CTonalithDoc& document) : m_document(document) {}
    void RefreshWithProgress() override { m_document.RefreshWithProgress(); }
    void ShowHelpPage(const QString& page) override { m_document.ShowHelpPage(page); }

private:
    CTonalithDoc& m_document;
};
}  // namespace

void CTonalithDoc::OnToneMapHdr()
{
    AttachToPanes();
    if (!m_hdr.HasData()) {
        AfxMessageBox("No HDR yet!\nYou need to first load or create HDR file");
        return;
    }
    ShowHelpPage(QStringLiteral("tonemap2.htm"));
    DocumentForToneMapping document(*this);
    CToneMapDlg dialog;
    dialog.m_pDocument = &document;
    dialog.m_strSourcePath = m_strPathName;
    dialog.m_pSourceHdr = &m_hdr;
    dialog.DoModal();
    ShowHelpPage(QStringLiteral("index.htm"));
}
