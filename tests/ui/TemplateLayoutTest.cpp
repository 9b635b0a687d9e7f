/*
 * Builds each of the program's dialog templates as a CSkinDialog and compares the result with the
 * template converted from dialog units to pixels. A child template gets exactly its own size; any
 * other template gets the skin's frame extras added. Controls are matched to template rows by
 * index, so DialogItems must return them in template order.
 */
#include "platform/qt/ControlProperties.h"
#include "platform/qt/WinConstants.h"
#include "res/dialogs/DialogTemplates.h"
#include "ui/SkinDialog.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {
QRect TemplateRect(const DialogControlRow& row)
{
    // Converts the template's position and size separately. The result is used only to tell which
    // pairs already overlapped before the relayout.
    return QRect(DluToPixelsX(row.x), DluToPixelsY(row.y), DluToPixelsX(row.w), DluToPixelsY(row.h));
}
}  // namespace

// Every template of the program, after the skin's relayout: no two controls overlap unless they
// already did in the template, and every control stays inside the client area.
TEST(TemplateLayoutTest, SkinnedTemplatesKeepTheirControlsApart)
{
    TestApplication();
    ASSERT_FALSE(AllDialogTemplates().empty());
    for (const DialogTemplate* dialogTemplate : AllDialogTemplates()) {
        SCOPED_TRACE(dialogTemplate->id);
        CSkinDialog dialog(dialogTemplate->id);
        ASSERT_TRUE(dialog.Create(dialogTemplate->id, nullptr));
        // Any nonzero WS_CHILD bit counts as a child template.
        const bool child = dialogTemplate->style & WS_CHILD;
        const QSize expected(DluToPixelsX(dialogTemplate->w) + (child ? 0 : CSkinDialog::kFrameExtraWidth),
                             DluToPixelsY(dialogTemplate->h) + (child ? 0 : CSkinDialog::kFrameExtraHeight));
        EXPECT_EQ(dialog.size(), expected);

        const std::vector<QWidget*> items = dialog.DialogItems();
        ASSERT_EQ(items.size(), dialogTemplate->controls.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_TRUE(dialog.rect().contains(items[i]->geometry()))
                << "control " << dialogTemplate->controls[i].id << " leaves the client area";
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                // A pair that overlapped in the template may still overlap; only overlap that is
                // new after the relayout fails.
                const bool before = TemplateRect(dialogTemplate->controls[i]).intersects(TemplateRect(dialogTemplate->controls[j]));
                const bool after = items[i]->geometry().intersects(items[j]->geometry());
                EXPECT_FALSE(after && !before) << "controls " << dialogTemplate->controls[i].id << " and "
                                               << dialogTemplate->controls[j].id << " overlap after the relayout";
            }
        }
        dialog.DestroyWindow();
    }
}
