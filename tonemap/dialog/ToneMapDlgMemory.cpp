// The memory bar of the Tone Mapping dialog: "memory.ini" in the writable data folder, read
// when the dialog opens and written when it ends, and storing into and recalling from a slot.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/FileFailure.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/AppFolders.h"
#include "res/Resource.h"
#include "tonemap/engine/MemorySlotKeys.h"

#include <QDir>

void CToneMapDlg::CreateMemoryBar()
{
    if (!m_memoryBar.CreateOver(this, GetDlgItem(IDC_TM_MEMORY_BAR)))
        return;
    const QString folder = WritableDataFolder();
    if (!folder.isEmpty()) {
        const QString path = QDir(folder).filePath(QStringLiteral("memory.ini"));
        const std::string refused = m_memoryBar.SetIniPath(path);
        if (!refused.empty())
            MessageBox("Can't load settings\n" + path.toStdString() + ": " + refused +
                           "\nThe memory slots start empty; the file is left as it is.",
                       MB_OK | MB_ICONERROR);
    }
    // The file is kept in pseudo-HDR mode too; only the bar is not offered there.
    m_memoryBar.setVisible(!m_bPseudoHdr);
}

void CToneMapDlg::SaveMemoryFile()
{
    if (m_memoryBar.IniPath().isEmpty() || m_memoryBar.WriteIniFile())
        return;
    MessageBox(WithFileFailure("Can't save the file"), MB_OK | MB_ICONERROR);
}

void CToneMapDlg::OnMemoryBar(unsigned position)
{
    if (position == CMemoryBar::kStore)
        StoreMemorySlot();
    else
        LoadMemorySlot();
}

void CToneMapDlg::StoreMemorySlot()
{
    UpdateData(true);
    CIniSection section(m_memoryBar.Store(), m_memoryBar.CurrentSection());
    WriteMemorySlotKeys(*this, section);
}

void CToneMapDlg::LoadMemorySlot()
{
    // An open panel would otherwise write its values over the recalled ones when it closes.
    CloseFloatingPanels();
    const CIniSection section(m_memoryBar.Store(), m_memoryBar.CurrentSection());
    MemorySlotValues values;
    std::string reason;
    if (!ReadMemorySlotKeys(section, *this, values, reason)) {
        MessageBox("Can't load settings\n" + m_memoryBar.IniPath().toStdString() + ": [" +
                       m_memoryBar.CurrentSection() + "] " + reason,
                   MB_OK | MB_ICONERROR);
        return;
    }
    if (m_bPseudoHdr && values.method != METHOD_EYE_CATCHING && values.method != METHOD_ULTRA_CONTRAST) {
        MessageBox("Data Not for this type of mapping (Pseudo HDR)", MB_OK);
        return;
    }
    ApplyMemorySlot(*this, values);
    UpdateData(false);
    UpdateMethodControls();
    UpdateEyeCatchingCaption();
    UpdateVividCaption();
    OnQuick();
}
