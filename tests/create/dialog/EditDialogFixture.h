#pragma once
// Shared set-up of the editing dialog tests: a private settings folder, recorded message
// boxes, and a way to act on a modal dialog while its loop runs.

#include "QtTestApp.h"
#include "TempDir.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/Dialog.h"

#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class EditDialogTest : public ::testing::Test {
protected:
    EditDialogTest() { TestApplication(); }

    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_settings.Path()));
        QSettings().clear();
        SetMessageBoxHandler([this](const std::string& text, unsigned) {
            m_messages.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler(nullptr); }

    // Runs the dialog modally; act runs inside its loop and must end it (or leave it to Escape).
    static int RunModal(CDialog& dialog, const std::function<void()>& act)
    {
        QTimer::singleShot(0, &dialog, [&dialog, act]() {
            act();
            if (dialog.isVisible())
                dialog.EndDialog(-7);  // the act left it open
        });
        return dialog.DoModal();
    }

    static QLineEdit* Edit(const CDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)); }

    // Replaces the field's text as typing would.
    static void Type(const CDialog& dialog, int id, const QString& text)
    {
        QLineEdit* edit = Edit(dialog, id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    static void PressEnter(QWidget* focus) { QTest::keyClick(focus, Qt::Key_Return); }

    TempDir m_settings;
    std::vector<std::string> m_messages;
};
