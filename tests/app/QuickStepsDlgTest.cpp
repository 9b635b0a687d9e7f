/*
 * Tests the Quick Steps pane on its own, with no main window. RecordingDoc logs each command id
 * before passing it on to the base document. The tests check that the tone-map button reaches only
 * the document set on the pane, and check the buttons' first state and label.
 */
#include "AppTestSupport.h"
#include "app/QuickStepsDlg.h"
#include "app/TonalithDoc.h"
#include "res/Resource.h"

#include <QAbstractButton>

namespace {

// Records the commands the pane sends to its document.
class RecordingDoc : public CTonalithDoc {
public:
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return CTonalithDoc::OnCommand(id);
    }
    std::vector<int> commands;
};

class QuickStepsDlgTest : public AppTestBase {
protected:
    QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(m_dlg.GetSkinControl(id)); }

    CQuickStepsDlg m_dlg;
};

TEST_F(QuickStepsDlgTest, ToneMapGoesToThePanesDocumentOnly)
{
    ASSERT_TRUE(m_dlg.Create(IDD_QUICK_STEPS, nullptr));
    RecordingDoc doc;
    Button(IDC_QS_TONEMAP_HDR)->click();
    // With no document set, the click reaches no document and shows no message.
    EXPECT_TRUE(doc.commands.empty());
    EXPECT_TRUE(m_messages.empty());

    m_dlg.SetDocument(&doc);
    Button(IDC_QS_TONEMAP_HDR)->click();
    EXPECT_EQ(doc.commands, std::vector<int>{ID_TONEMAP_HDR});
}

TEST_F(QuickStepsDlgTest, CreateIsOnAndOpenIsHidden)
{
    ASSERT_TRUE(m_dlg.Create(IDD_QUICK_STEPS, nullptr));
    EXPECT_TRUE(Button(IDC_QS_CREATE_HDR)->isEnabled());
    EXPECT_TRUE(Button(IDC_QS_TONEMAP_HDR)->isEnabled());
    EXPECT_TRUE(Button(IDC_QS_OPEN_HDR)->isHidden());
    EXPECT_EQ(Button(IDC_QS_TONEMAP_HDR)->text(), QStringLiteral("Tone Map HDR file"));
}

}  // namespace
