/*
 * Keeps the frame's toolbars and menu bar in step with a BarCustomization and lets the user edit
 * them by drag and drop. Capture turns the live bars into item codes, and Apply rebuilds them
 * after removing what this object added: tagged menu commands, new menus and custom bars. An
 * application-wide event filter hides toolbar tips when screen tips are off and, in customize
 * mode, routes drags to DropOnToolBar or DropOnMenuBar, turns presses on toolbar buttons into
 * drags, and swallows other input aimed at the frame. Commands added to a built-in menu carry the
 * halvoraAddedTo property naming that menu.
 */
#include "app/CommandBarsCustomizer.h"

#include "app/ToolbarIcons.h"
#include "platform/qt/CommandAction.h"
#include "platform/qt/WindowText.h"
#include "res/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int kSmallIcons = 24;
constexpr int kLargeIcons = 32;
// Mime payloads are UTF-8 text of the form "cmd:<id>", "menu:<index>" or "newmenu"; the drop
// handlers parse the same prefixes back.
const char kCommandPrefix[] = "cmd:";
const char kMenuPrefix[] = "menu:";
const char kNewMenu[] = "newmenu";
const char kNewMenuTitle[] = "New Menu";
// Object-name pattern for created toolbars; NewToolBar fills %1 with the first number no child
// toolbar uses.
const char kCustomBarName[] = "CustomBar%1";

QMimeData* MakeMime(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kCommandMimeType), text.toUtf8());
    return mime;
}

QString MimeText(const QMimeData* mime)
{
    // A null mime gives an empty text, which matches no prefix and so leads to no action.
    return mime ? QString::fromUtf8(mime->data(QString::fromLatin1(kCommandMimeType))) : QString();
}

// The number after prefix in text, or 0.
int NumberAfter(const QString& text, const char* prefix)
{
    // Example: "cmd:42" with prefix "cmd:" gives 42, while "cmd:x" or "menu:3" give 0, so 0 also
    // means "not a command".
    const QString start = QString::fromLatin1(prefix);
    return text.startsWith(start) ? text.mid(start.size()).toInt() : 0;
}

bool IsDragEvent(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

// A command with a picture of its own shows it on a toolbar; others show their text there.
void GiveToolbarPicture(QAction* action, int commandId)
{
    // Only positive command ids qualify, so menu buttons never get one here; an icon the action
    // already has is kept.
    if (commandId > 0 && action->icon().isNull() && HasToolbarPicture(commandId))
        action->setIcon(ToolbarIcon(commandId));
}

// The events a toolbar button gets while it may be dragged off its bar.
bool IsButtonMouseEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

bool IsInputEvent(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress || type == QEvent::Shortcut ||
           type == QEvent::Wheel;
}
}  // namespace

CCommandBarsCustomizer::CCommandBarsCustomizer(QMainWindow* frame, int builtInMenus, ActionLookup lookup)
    : QObject(frame), m_pFrame(frame), m_nBuiltInMenus(builtInMenus), m_lookup(std::move(lookup))
{
    // Filtering the whole application lets it see events of every toolbar button, drop target and
    // widget of the frame, including ones created later.
    qApp->installEventFilter(this);
}

QMimeData* CCommandBarsCustomizer::CommandMime(int commandId)
{
    return MakeMime(QString::fromLatin1(kCommandPrefix) + QString::number(commandId));
}

QMimeData* CCommandBarsCustomizer::MenuMime(int menuIndex)
{
    return MakeMime(QString::fromLatin1(kMenuPrefix) + QString::number(menuIndex));
}

QMimeData* CCommandBarsCustomizer::NewMenuMime()
{
    return MakeMime(QString::fromLatin1(kNewMenu));
}

QList<QMenu*> CCommandBarsCustomizer::Menus() const
{
    QList<QMenu*> menus;
    // Only menu-bar actions that carry a menu are counted, so a menu's index is its position among
    // menus alone.
    for (QAction* action : m_pFrame->menuBar()->actions())
        if (action->menu())
            menus.append(action->menu());
    return menus;
}

std::vector<QToolBar*> CCommandBarsCustomizer::ToolBars() const
{
    std::vector<QToolBar*> bars;
    // Direct children only, in the order findChildren returns them; toolbars nested inside other
    // widgets are not listed.
    for (QToolBar* bar : m_pFrame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        bars.push_back(bar);
    return bars;
}

bool CCommandBarsCustomizer::IsBuiltIn(const QToolBar* bar) const
{
    // Built-in means not created by this object through AddToolBar, so a toolbar added to the
    // frame by other code also counts as built-in.
    return std::none_of(m_customBars.begin(), m_customBars.end(), [bar](const auto& custom) { return custom == bar; });
}

int CCommandBarsCustomizer::ItemCode(QAction* action) const
{
    if (action->isSeparator())
        return 0;
    if (action->menu()) {
        // A menu button is coded by its menu's position on the menu bar; a menu that is not on the
        // bar gets 0, the same code as a separator.
        const qsizetype index = Menus().indexOf(action->menu());
        return index >= 0 ? MenuItemCode(int(index)) : 0;
    }
    return CommandIdOf(action);
}

QAction* CCommandBarsCustomizer::ItemAction(int item) const
{
    // Positive codes are commands; everything else is read as a menu code, so 0 maps to index -1
    // and gives null, and -3 maps to the third menu.
    if (item > 0)
        return m_lookup(item);
    const QList<QMenu*> menus = Menus();
    const int index = MenuIndexOf(item);
    return index >= 0 && index < menus.size() ? menus.at(index)->menuAction() : nullptr;
}

BarCustomization CCommandBarsCustomizer::Capture() const
{
    BarCustomization result;
    for (QToolBar* bar : ToolBars()) {
        CustomToolBar item{bar->objectName(), bar->windowTitle(), IsBuiltIn(bar), {}};
        for (QAction* action : bar->actions()) {
            const int code = ItemCode(action);
            // Actions coded 0 that are not separators, such as a menu no longer on the bar, are
            // not recorded and so vanish on the next Apply.
            if (code != 0 || action->isSeparator())
                item.items.push_back(code);
        }
        result.toolBars.push_back(std::move(item));
    }
    const QList<QMenu*> menus = Menus();
    for (int i = 0; i < menus.size(); ++i) {
        // The first m_nBuiltInMenus menus are the built-in ones; the title is stored after
        // StripMnemonics.
        CustomMenu menu{StripMnemonics(menus[i]->title()), i < m_nBuiltInMenus, {}};
        for (QAction* action : menus[i]->actions())
            if (action->property("halvoraAddedTo").value<QObject*>() == menus[i] || i >= m_nBuiltInMenus)
                if (const int id = CommandIdOf(action))
                    menu.commands.push_back(id);
        result.menus.push_back(std::move(menu));
    }
    result.options = m_options;
    return result;
}

void CCommandBarsCustomizer::RemoveAddedMenuCommands()
{
    // Each tagged command is taken out of its menu and untagged, so a later Capture cannot record
    // it again.
    for (QMenu* menu : Menus())
        for (QAction* action : menu->actions())
            if (action->property("halvoraAddedTo").value<QObject*>() == menu) {
                menu->removeAction(action);
                action->setProperty("halvoraAddedTo", QVariant());
            }
    for (const QPointer<QMenu>& menu : m_newMenus)
        delete menu.data();
    m_newMenus.clear();
}

void CCommandBarsCustomizer::Apply(const BarCustomization& customization)
{
    // Apply starts from the uncustomised state: added commands and new menus go, and each custom
    // toolbar is taken off the frame and destroyed; built-in bars are refilled below.
    RemoveAddedMenuCommands();
    for (const QPointer<QToolBar>& bar : m_customBars)
        if (bar) {
            m_pFrame->removeToolBar(bar);
            delete bar.data();
        }
    m_customBars.clear();

    for (std::size_t i = 0; i < customization.menus.size(); ++i) {
        const CustomMenu& spec = customization.menus[i];
        // Menus are matched by position: an index below m_nBuiltInMenus names an existing menu
        // (null if the bar has fewer), and any later one is made anew with its stored title.
        QMenu* menu = int(i) < m_nBuiltInMenus ? Menus().value(int(i)) : NewMenu(spec.title);
        if (!menu)
            continue;
        for (int id : spec.commands) {
            QAction* action = m_lookup(id);
            // Unknown ids and commands the menu already holds are skipped, so a duplicated id adds
            // the action only once.
            if (!action || menu->actions().contains(action))
                continue;
            menu->addAction(action);
            // Only additions to built-in menus are tagged; Capture records all commands of a new
            // menu without a tag.
            if (int(i) < m_nBuiltInMenus)
                action->setProperty("halvoraAddedTo", QVariant::fromValue<QObject*>(menu));
        }
    }
    // Menus are applied first so that menu codes on the bars, including those of new menus,
    // resolve through ItemAction.
    for (const CustomToolBar& spec : customization.toolBars) {
        // A built-in bar is found by object name, and one the frame lacks is skipped; a custom bar
        // is recreated with its stored name and title.
        QToolBar* bar = spec.builtIn ? m_pFrame->findChild<QToolBar*>(spec.name, Qt::FindDirectChildrenOnly)
                                     : AddToolBar(spec.name, spec.title);
        if (bar)
            FillToolBar(bar, spec.items);
    }
    // Applying the options resizes the icons of every bar and redoes the tips once all bars are
    // filled.
    SetOptions(customization.options);
    emit BarsChanged();
}

QToolBar* CCommandBarsCustomizer::AddToolBar(const QString& name, const QString& title)
{
    QToolBar* bar = m_pFrame->addToolBar(title);
    bar->setObjectName(name);
    // A new bar takes the current icon size and, if the sheet is open, accepts drops at once.
    bar->setIconSize(QSize(m_options.largeIcons ? kLargeIcons : kSmallIcons, m_options.largeIcons ? kLargeIcons : kSmallIcons));
    bar->setAcceptDrops(m_bCustomizing);
    m_customBars.emplace_back(bar);
    return bar;
}

void CCommandBarsCustomizer::FillToolBar(QToolBar* bar, std::span<const int> items)
{
    bar->clear();
    // A code of 0 adds a separator; a code that resolves to no action (unknown command, menu index
    // past the bar) is skipped.
    for (int item : items) {
        if (item == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = ItemAction(item);
        if (!action)
            continue;
        GiveToolbarPicture(action, item);
        bar->addAction(action);
    }
    ApplyTips();
}

QToolBar* CCommandBarsCustomizer::NewToolBar(const QString& title)
{
    int number = 1;
    // Example: with CustomBar1 and CustomBar2 present the new bar is CustomBar3; if CustomBar1 is
    // gone, its name is reused first.
    while (m_pFrame->findChild<QToolBar*>(QString::fromLatin1(kCustomBarName).arg(number)))
        ++number;
    QToolBar* bar = AddToolBar(QString::fromLatin1(kCustomBarName).arg(number), title);
    bar->show();
    // BarsChanged lets the sheet list the new bar.
    emit BarsChanged();
    return bar;
}

void CCommandBarsCustomizer::RenameToolBar(QToolBar* bar, const QString& title)
{
    // Null bars and blank or whitespace-only titles are ignored; the title is stored trimmed.
    if (!bar || title.trimmed().isEmpty())
        return;
    bar->setWindowTitle(title.trimmed());
    emit BarsChanged();
}

void CCommandBarsCustomizer::ResetToolBar(QToolBar* bar)
{
    if (!bar)
        return;
    const auto spec = std::find_if(m_defaults.toolBars.begin(), m_defaults.toolBars.end(),
                                   [bar](const CustomToolBar& b) { return b.name == bar->objectName(); });
    // A custom bar has no default record, so the empty span clears it of every button.
    FillToolBar(bar, spec == m_defaults.toolBars.end() ? std::span<const int>() : std::span<const int>(spec->items));
    emit BarsChanged();
}

QMenu* CCommandBarsCustomizer::NewMenu(const QString& title)
{
    // Parented to the menu bar and tracked in m_newMenus, so Apply and RemoveAddedMenuCommands can
    // delete it; an empty title gives "New Menu".
    auto* menu = new QMenu(title.isEmpty() ? QString::fromLatin1(kNewMenuTitle) : title, m_pFrame->menuBar());
    m_pFrame->menuBar()->addMenu(menu);
    m_newMenus.emplace_back(menu);
    return menu;
}

void CCommandBarsCustomizer::SetOptions(const BarOptions& options)
{
    m_options = options;
    const int side = options.largeIcons ? kLargeIcons : kSmallIcons;
    for (QToolBar* bar : ToolBars())
        bar->setIconSize(QSize(side, side));
    ApplyTips();
}

void CCommandBarsCustomizer::ApplyTips()
{
    for (QToolBar* bar : ToolBars())
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            // A non-empty tip from LoadCommandPrompt wins; otherwise the menu's title or the
            // action's text is used, after StripMnemonics.
            const std::string own = LoadCommandPrompt(CommandIdOf(action)).tip;
            QString tip = own.empty() ? StripMnemonics(action->menu() ? action->menu()->title() : action->text())
                                      : QString::fromStdString(own);
            // Example: a tip "Save" on an action with shortcut Ctrl+S becomes "Save (Ctrl+S)" in
            // native text when shortcuts in tips are on.
            if (m_options.shortcutsInTips && !action->shortcut().isEmpty())
                tip += QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText) + u')';
            action->setToolTip(tip);
        }
}

void CCommandBarsCustomizer::SetCustomizeMode(bool on)
{
    // Drops are accepted only in customize mode, and clearing the pressed button keeps a press
    // from before the switch from starting a drag.
    m_bCustomizing = on;
    for (QToolBar* bar : ToolBars())
        bar->setAcceptDrops(on);
    m_pFrame->menuBar()->setAcceptDrops(on);
    m_pressedButton.clear();
}

bool CCommandBarsCustomizer::DropOnToolBar(QToolBar* bar, const QMimeData* mime, const QPoint& pos)
{
    const QString text = MimeText(mime);
    QAction* action = nullptr;
    // The text picks the item: a command id, a menu of the bar by index, or a new menu created on
    // the spot.
    if (const int id = NumberAfter(text, kCommandPrefix))
        action = m_lookup(id);
    else if (text.startsWith(QLatin1String(kMenuPrefix)))
        action = ItemAction(MenuItemCode(NumberAfter(text, kMenuPrefix)));
    else if (text == QLatin1String(kNewMenu))
        action = NewMenu(QString())->menuAction();
    if (!action)
        return false;
    QAction* before = bar->actionAt(pos);
    // Dropping a button on itself leaves it where it is; otherwise insertAction puts the action
    // before the one under pos, or at the end when there is none, moving it if the bar already has
    // it.
    if (before != action) {
        GiveToolbarPicture(action, CommandIdOf(action));
        bar->insertAction(before, action);
    }
    ApplyTips();
    emit BarsChanged();
    return true;
}

bool CCommandBarsCustomizer::DropOnMenuBar(const QMimeData* mime, const QPoint& pos)
{
    QMenuBar* menuBar = m_pFrame->menuBar();
    const QString text = MimeText(mime);
    QAction* at = menuBar->actionAt(pos);
    if (text == QLatin1String(kNewMenu)) {
        QMenu* menu = NewMenu(QString());
        if (at) {
            // NewMenu appends the menu; when dropped on an existing title it is moved in front of
            // that title.
            menuBar->removeAction(menu->menuAction());
            menuBar->insertAction(at, menu->menuAction());
        }
        emit BarsChanged();
        return true;
    }
    const int id = NumberAfter(text, kCommandPrefix);
    QAction* action = id ? m_lookup(id) : nullptr;
    QMenu* menu = at ? at->menu() : nullptr;
    // Only a command dropped on a menu's title counts; a menu item, an empty spot or a command the
    // menu already holds does nothing.
    if (!action || !menu || menu->actions().contains(action))
        return false;
    menu->addAction(action);
    // Tagged as Apply does, so Capture and RemoveAddedMenuCommands see additions to built-in
    // menus.
    if (Menus().indexOf(menu) < m_nBuiltInMenus)
        action->setProperty("halvoraAddedTo", QVariant::fromValue<QObject*>(menu));
    emit BarsChanged();
    return true;
}

QToolBar* CCommandBarsCustomizer::ToolBarOfButton(QObject* watched) const
{
    auto* button = qobject_cast<QToolButton*>(watched);
    auto* bar = button ? qobject_cast<QToolBar*>(button->parentWidget()) : nullptr;
    // Only a tool button sitting directly on a toolbar that is a direct child of the frame
    // qualifies.
    return bar && bar->parentWidget() == m_pFrame ? bar : nullptr;
}

void CCommandBarsCustomizer::StartButtonDrag(QToolBar* bar, QAction* action)
{
    const int code = ItemCode(action);
    // Separators and menus no longer on the bar have code 0 and cannot be dragged.
    if (code == 0)
        return;
    auto* drag = new QDrag(bar);
    drag->setMimeData(code > 0 ? CommandMime(code) : MenuMime(MenuIndexOf(code)));
    // Cleared before exec so only a drop made during this drag can set it; exec runs a nested loop
    // in which the filter handles that drop.
    m_pDropBar = nullptr;
    // A drop back on the same bar was already placed by DropOnToolBar, so the button is then only
    // moved within its bar.
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    // Dropped nowhere: the button goes; dropped on another bar: it moved there.
    if (result == Qt::IgnoreAction || (m_pDropBar && m_pDropBar != bar))
        bar->removeAction(action);
    emit BarsChanged();
}

bool CCommandBarsCustomizer::HandleCustomizeEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (IsDragEvent(type)) {
        auto* drop = static_cast<QDropEvent*>(event);
        auto* bar = qobject_cast<QToolBar*>(watched);
        const bool onMenuBar = watched == m_pFrame->menuBar();
        // Drags count only over the frame's own toolbars or its menu bar; any other widget handles
        // its own.
        if ((!bar || bar->parentWidget() != m_pFrame) && !onMenuBar)
            return false;
        // Drags without the command format pass on untouched.
        if (!drop->mimeData()->hasFormat(QString::fromLatin1(kCommandMimeType)))
            return false;
        if (type == QEvent::Drop) {
            const QPoint pos = drop->position().toPoint();
            const bool done = bar ? DropOnToolBar(bar, drop->mimeData(), pos) : DropOnMenuBar(drop->mimeData(), pos);
            if (done && bar)
                m_pDropBar = bar;
            // A drop that did nothing is still consumed, but without setting a move action or
            // accepting it.
            if (!done)
                return true;
        }
        // Enter and move events are accepted as moves, so the bars show as drop targets while a
        // drag passes over them.
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        return true;
    }
    // Only a mouse event may be taken as one: other events of the button go on below.
    QToolBar* bar = IsButtonMouseEvent(type) ? ToolBarOfButton(watched) : nullptr;
    if (bar) {
        auto* button = static_cast<QToolButton*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // The press is kept from the button, so its command does not run; the point is where a
            // possible drag starts.
            m_pressedButton = button;
            m_pressPoint = mouse->position().toPoint();
            return true;
        }
        if (type == QEvent::MouseMove && m_pressedButton == button && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressedButton.clear();
            StartButtonDrag(bar, button->defaultAction());
            return true;
        }
        if (type == QEvent::MouseButtonRelease)
            m_pressedButton.clear();
    }
    // Nothing else of the window takes input while the bars are customised.
    if (IsInputEvent(type)) {
        // Events aimed at actions, such as shortcut events, are swallowed too, so no command runs
        // while customizing.
        if (qobject_cast<QAction*>(watched))
            return true;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Input to other top-level windows, such as the sheet itself, still goes through.
        return widget && widget->window() == m_pFrame;
    }
    return false;
}

bool CCommandBarsCustomizer::eventFilter(QObject* watched, QEvent* event)
{
    // With screen tips off, tooltip events of toolbar buttons are swallowed whether or not the
    // sheet is open.
    if (event->type() == QEvent::ToolTip && !m_options.screenTips && ToolBarOfButton(watched))
        return true;
    // The customize handling runs only while customize mode is on.
    if (m_bCustomizing && HandleCustomizeEvent(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}
