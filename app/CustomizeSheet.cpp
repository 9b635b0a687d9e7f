/*
 * Builds the Customize sheet and drives a CCommandBarsCustomizer from it. The Commands page lists
 * a category per menu popup plus three fixed ones, and fills a drag-only list whose items carry
 * command, menu or new-menu roles that CommandList turns into the customizer's mime data. The
 * Toolbars page mirrors the customizer's bars with visibility checkboxes and New, Rename and Reset
 * buttons, and is rebuilt on every BarsChanged. The Options page sends all three checkboxes to
 * SetOptions on any toggle, and DoModal keeps customize mode on for as long as the sheet is open.
 */
#include "app/CustomizeSheet.h"

#include "app/CommandBarsCustomizer.h"
#include "platform/qt/CommandAction.h"
#include "platform/qt/WindowText.h"
#include "ui/StandardDialogPalette.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

#include <set>

namespace {
const char kAllCommands[] = "All Commands";
const char kBuiltInMenus[] = "Built-in Menus";
const char kNewMenu[] = "New Menu";
constexpr int kCommandRole = Qt::UserRole;
constexpr int kMenuRole = Qt::UserRole + 1;
constexpr int kNewMenuRole = Qt::UserRole + 2;
// kBarRole shares Qt::UserRole with kCommandRole; it is used only on the separate toolbar list.
constexpr int kBarRole = Qt::UserRole;

// The commands list hands its items to a drag as the bars understand them.
class CommandList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override { return {QString::fromLatin1(kCommandMimeType)}; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // Only the first selected item is dragged; new-menu and menu roles are checked first
        // because those items carry no command id.
        if (items.isEmpty())
            return nullptr;
        const QListWidgetItem* item = items.front();
        if (item->data(kNewMenuRole).toBool())
            return CCommandBarsCustomizer::NewMenuMime();
        if (item->data(kMenuRole).isValid())
            return CCommandBarsCustomizer::MenuMime(item->data(kMenuRole).toInt());
        // A plain command item, whose id sits in kCommandRole.
        return CCommandBarsCustomizer::CommandMime(item->data(kCommandRole).toInt());
    }
};

// The toolbar a row of the Toolbars list stands for; null for no row.
QToolBar* BarOf(const QListWidgetItem* item)
{
    return item ? qobject_cast<QToolBar*>(item->data(kBarRole).value<QObject*>()) : nullptr;
}
}  // namespace

CCustomizeSheet::CCustomizeSheet(CCommandBarsCustomizer* bars, std::span<const MenuPopup> menus, ActionLookup lookup,
                                 QWidget* parent)
    : QDialog(parent), m_pBars(bars), m_menus(menus), m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("CustomizeSheet"));
    setWindowTitle(QStringLiteral("Customize"));
    setPalette(StandardDialogPalette());
    m_pPages = new QTabWidget(this);
    m_pPages->addTab(MakeCommandsPage(), QStringLiteral("&Commands"));
    m_pPages->addTab(MakeToolBarsPage(), QStringLiteral("&Toolbars"));
    m_pPages->addTab(MakeOptionsPage(), QStringLiteral("&Options"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPages);
    layout->addWidget(buttons);
    // Any change the customizer reports, including drags made on the bars themselves, rebuilds the
    // toolbar list.
    connect(m_pBars, &CCommandBarsCustomizer::BarsChanged, this, &CCustomizeSheet::RefreshToolBars);
    // A sheet of fixed size, as property sheets are: a window manager then draws no resize
    // handle (a light strip) under it.
    setFixedSize(520, 400);
}

QWidget* CCustomizeSheet::MakeCommandsPage()
{
    auto* page = new QWidget;
    m_pCategories = new QListWidget(page);
    for (const MenuPopup& popup : m_menus)
        m_pCategories->addItem(StripMnemonics(QString::fromUtf8(popup.title)));
    // The three fixed categories follow the menu popups, and ShowCategory relies on this order:
    // rows menuCount, menuCount + 1 and menuCount + 2.
    for (const char* name : {kAllCommands, kBuiltInMenus, kNewMenu})
        m_pCategories->addItem(QString::fromLatin1(name));
    m_pCommands = new CommandList(page);
    m_pCommands->setDragEnabled(true);
    m_pCommands->setIconSize(QSize(16, 16));
    m_pCommands->setDragDropMode(QAbstractItemView::DragOnly);
    connect(m_pCategories, &QListWidget::currentRowChanged, this, &CCustomizeSheet::ShowCategory);

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Categories:"), page));
    left->addWidget(m_pCategories);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Commands:"), page));
    right->addWidget(m_pCommands);
    lists->addLayout(left, 2);
    lists->addLayout(right, 3);
    auto* layout = new QVBoxLayout(page);
    auto* hint = new QLabel(QStringLiteral("To add a command to a toolbar, drag it onto the toolbar; to add it to a "
                                           "menu, drop it on the menu's title. Drag a button off its toolbar to "
                                           "remove it."),
                            page);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addLayout(lists);
    // Selecting row 0 fires currentRowChanged through the connection made above, so the first
    // category's commands show at once.
    m_pCategories->setCurrentRow(0);
    return page;
}

void CCustomizeSheet::AddCommandItem(int commandId)
{
    // Ids for which the lookup gives no action are left out of the list.
    QAction* action = m_lookup(commandId);
    if (!action)
        return;
    auto* item = new QListWidgetItem(action->icon(), StripMnemonics(action->text()), m_pCommands);
    item->setData(kCommandRole, commandId);
}

void CCustomizeSheet::ShowCategory(int row)
{
    m_pCommands->clear();
    const int menuCount = int(m_menus.size());
    if (row >= 0 && row < menuCount) {
        // Only entries with a positive id are listed.
        for (const MenuItem& entry : m_menus[std::size_t(row)].items)
            if (entry.id > 0)
                AddCommandItem(entry.id);
    } else if (row == menuCount) {
        // A command may appear under several menus; the set keeps its first entry only, and the
        // list is then sorted by text.
        std::set<int> seen;
        for (const MenuPopup& popup : m_menus)
            for (const MenuItem& entry : popup.items)
                if (entry.id > 0 && seen.insert(entry.id).second)
                    AddCommandItem(entry.id);
        m_pCommands->sortItems();
    } else if (row == menuCount + 1) {
        for (int i = 0; i < menuCount; ++i) {
            auto* item = new QListWidgetItem(StripMnemonics(QString::fromUtf8(m_menus[std::size_t(i)].title)), m_pCommands);
            // The stored index is the menu's position among the popups, which the bars read as its
            // position on the menu bar.
            item->setData(kMenuRole, i);
        }
    } else if (row == menuCount + 2) {
        auto* item = new QListWidgetItem(QString::fromLatin1(kNewMenu), m_pCommands);
        item->setData(kNewMenuRole, true);
    }
}

QWidget* CCustomizeSheet::MakeToolBarsPage()
{
    auto* page = new QWidget;
    m_pToolBars = new QListWidget(page);
    connect(m_pToolBars, &QListWidget::itemChanged, this, &CCustomizeSheet::OnToolBarChecked);
    auto* buttons = new QVBoxLayout;
    const struct {
        const char* text;
        void (CCustomizeSheet::*handler)();
    } actions[] = {{"&New...", &CCustomizeSheet::OnNewToolBar},
                   {"&Rename...", &CCustomizeSheet::OnRenameToolBar},
                   {"R&eset", &CCustomizeSheet::OnResetToolBar}};
    for (const auto& spec : actions) {
        auto* button = new QPushButton(QString::fromUtf8(spec.text), page);
        // The Rename button must end up named "Rename" for the findChild lookup in the
        // current-item handler below.
        button->setObjectName(StripMnemonics(QString::fromUtf8(spec.text)).remove(QStringLiteral("...")));
        connect(button, &QPushButton::clicked, this, spec.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    // The program's own bars keep their names; only new ones can be renamed.
    connect(m_pToolBars, &QListWidget::currentItemChanged, this, [this, page](QListWidgetItem* item) {
        auto* bar = BarOf(item);
        if (auto* rename = page->findChild<QPushButton*>(QStringLiteral("Rename")))
            rename->setEnabled(bar && !m_pBars->IsBuiltIn(bar));
    });
    auto* layout = new QHBoxLayout(page);
    auto* list = new QVBoxLayout;
    list->addWidget(new QLabel(QStringLiteral("Toolbars:"), page));
    list->addWidget(m_pToolBars);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);
    RefreshToolBars();
    return page;
}

void CCustomizeSheet::RefreshToolBars()
{
    if (!m_pToolBars)
        return;
    // Set while rebuilding because setCheckState on a new item emits itemChanged; without the
    // flag, OnToolBarChecked would show or hide bars during a refresh.
    m_bRefreshing = true;
    const int row = m_pToolBars->currentRow();
    m_pToolBars->clear();
    for (QToolBar* bar : m_pBars->ToolBars()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), m_pToolBars);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A bar counts as shown unless it was explicitly hidden, so bars of a window not yet on
        // screen still appear checked.
        item->setCheckState(bar->isVisible() || !bar->isHidden() ? Qt::Checked : Qt::Unchecked);
        item->setData(kBarRole, QVariant::fromValue<QObject*>(bar));
    }
    // Keeps the selected row across the rebuild; example: with row 4 selected and three bars left,
    // row 2 is selected.
    m_pToolBars->setCurrentRow(std::clamp(row, 0, m_pToolBars->count() - 1));
    m_bRefreshing = false;
}

void CCustomizeSheet::OnToolBarChecked(QListWidgetItem* item)
{
    if (m_bRefreshing)
        return;
    if (auto* bar = BarOf(item))
        bar->setVisible(item->checkState() == Qt::Checked);
}

QString CCustomizeSheet::AskName(const QString& question, const QString& proposal)
{
    // An injected m_askName replaces the input dialog; cancelling the dialog gives an empty name,
    // which callers take as no answer.
    if (m_askName)
        return m_askName(question, proposal);
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Customize"), question, QLineEdit::Normal, proposal, &ok);
    return ok ? name.trimmed() : QString();
}

void CCustomizeSheet::OnNewToolBar()
{
    // The proposal is the bar count minus one; example: with two toolbars present it proposes
    // "Custom 1".
    const QString title = AskName(QStringLiteral("Toolbar name:"),
                                  QStringLiteral("Custom %1").arg(m_pBars->ToolBars().size() - 1));
    if (title.isEmpty())
        return;
    m_pBars->NewToolBar(title);
    // NewToolBar has already emitted BarsChanged, so the list has been rebuilt and its last row is
    // selected for the new bar.
    m_pToolBars->setCurrentRow(m_pToolBars->count() - 1);
}

void CCustomizeSheet::OnRenameToolBar()
{
    QListWidgetItem* item = m_pToolBars->currentItem();
    auto* bar = BarOf(item);
    // Built-in bars keep their names even if this runs while the Rename button is enabled.
    if (!bar || m_pBars->IsBuiltIn(bar))
        return;
    const QString title = AskName(QStringLiteral("Toolbar name:"), bar->windowTitle());
    if (!title.isEmpty())
        m_pBars->RenameToolBar(bar, title);
}

void CCustomizeSheet::OnResetToolBar()
{
    QListWidgetItem* item = m_pToolBars->currentItem();
    if (auto* bar = BarOf(item))
        m_pBars->ResetToolBar(bar);
}

QWidget* CCustomizeSheet::MakeOptionsPage()
{
    auto* page = new QWidget;
    m_pScreenTips = new QCheckBox(QStringLiteral("Show Screen&Tips on toolbars"), page);
    m_pShortcutsInTips = new QCheckBox(QStringLiteral("Show shortcut &keys in ScreenTips"), page);
    m_pLargeIcons = new QCheckBox(QStringLiteral("&Large icons"), page);
    const BarOptions& options = m_pBars->Options();
    // The boxes are set before toggled is connected below, so building the page does not call
    // SetOptions.
    m_pScreenTips->setChecked(options.screenTips);
    m_pShortcutsInTips->setChecked(options.shortcutsInTips);
    m_pLargeIcons->setChecked(options.largeIcons);
    auto* layout = new QVBoxLayout(page);
    for (QCheckBox* box : {m_pScreenTips, m_pShortcutsInTips, m_pLargeIcons}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &CCustomizeSheet::OnOptionChanged);
    }
    layout->addStretch();
    return page;
}

void CCustomizeSheet::OnOptionChanged()
{
    // Shortcut keys matter only inside tips, so that box is disabled while screen tips are off;
    // its checked state is still passed on.
    m_pShortcutsInTips->setEnabled(m_pScreenTips->isChecked());
    // The values follow BarOptions' field order: screen tips, shortcuts in tips, large icons.
    m_pBars->SetOptions({m_pScreenTips->isChecked(), m_pShortcutsInTips->isChecked(), m_pLargeIcons->isChecked()});
}

int CCustomizeSheet::DoModal()
{
    // Not modal to Qt, which would keep drags away from the bars; the customizer keeps the rest
    // of the window from taking input instead.
    m_pBars->SetCustomizeMode(true);
    // The local loop runs until finished is emitted, which Close, Escape or any call to done
    // brings about.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec();
    m_pBars->SetCustomizeMode(false);
    // Gives 1 when accepted and 2 otherwise; the sheet's only button rejects, so closing it gives
    // 2.
    return result() == QDialog::Accepted ? 1 : 2;
}
