// The Qt widgets a window's tree asks for: line edits for its text fields, its confirmation
// dialogs, the menus of its menu buttons and the tooltips of its elements.
#include "ui/HostWidgets.h"

#include "ui/Controls.h"
#include "ui/Host.h"
#include "ui/NodeImpl.h"
#include "ui/TreeQuery.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The desktop's menu, which the designs take from the platform: an opaque ground a step off the
// window's, a hairline edge, entries 26 pixels high with a column for the check mark, and the
// tint behind the entry under the pointer or the keys. A tooltip is drawn on the same ground
// and edge, in the same font.
Color menuBackground() {
    return Color::forScheme(QColor(248, 248, 248), QColor(44, 44, 46));
}
Color menuEdge() {
    return Color::primary().opacity(0.16);
}
Color menuHighlight() {
    return Color::tint().opacity(0.22);
}
constexpr int menuEdgeWidth = 1;
constexpr int menuMargin = 4; // between the edge and the entries
constexpr int menuItemHeight = 26;
constexpr int menuItemLeading = 8;  // before the check column
constexpr int menuCheckColumn = 16; // the check mark's square
constexpr int menuCheckGap = 6;     // between the check column and the text
constexpr int menuItemTrailing = 16;
constexpr double menuHighlightRadius = 5;
// A tooltip's text stands as far from its edge as a menu's entries, and wraps past this width.
constexpr int toolTipMarginX = menuItemLeading;
constexpr int toolTipMarginY = menuMargin;
constexpr int toolTipMaximumWidth = 360;

// The hairline edge of a menu or a tooltip, from its palette.
void drawPopupEdge(QPainter& painter, const QRect& rect, const QPalette& palette) {
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::Mid), menuEdgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

// Draws a menu's panel and entries, and a tooltip's panel, from their palette and font; the
// base style draws only what neither holds (scrollers, tear-offs).
class PopupStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_MenuPanelWidth:
            return menuEdgeWidth;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return menuMargin;
        case PM_MenuDesktopFrameWidth:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type != CT_MenuItem)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = static_cast<const QStyleOptionMenuItem*>(option);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {size.width(), 2 * menuMargin + 1};
        const int text = item->fontMetrics.horizontalAdvance(item->text);
        return {menuItemLeading + menuCheckColumn + menuCheckGap + text + menuItemTrailing,
                std::max(menuItemHeight, item->fontMetrics.height() + 8)};
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Menu_Mask || hint == SH_Menu_FadeOutOnHide)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        switch (element) {
        case PE_PanelMenu:
            painter->fillRect(option->rect, option->palette.color(QPalette::Window));
            return;
        case PE_FrameMenu:
            drawPopupEdge(*painter, option->rect, option->palette);
            return;
        case PE_PanelTipLabel:
            painter->fillRect(option->rect, option->palette.color(QPalette::Window));
            drawPopupEdge(*painter, option->rect, option->palette);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, option->palette.color(QPalette::Window));
            return;
        }
        if (element != CE_MenuItem) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const auto* item = static_cast<const QStyleOptionMenuItem*>(option);
        const QRect r = item->rect;
        painter->save();
        painter->fillRect(r, option->palette.color(QPalette::Window));
        painter->setRenderHint(QPainter::Antialiasing);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            painter->fillRect(QRect(r.left() + menuItemLeading, r.center().y(),
                                    r.width() - 2 * menuItemLeading, 1),
                              option->palette.color(QPalette::Mid));
            painter->restore();
            return;
        }
        const bool enabled = option->state & State_Enabled;
        if ((option->state & State_Selected) && enabled) {
            QPainterPath highlight;
            highlight.addRoundedRect(QRectF(r), menuHighlightRadius, menuHighlightRadius);
            painter->fillPath(highlight, option->palette.color(QPalette::Highlight));
        }
        const QColor label = option->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                                   QPalette::WindowText);
        if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
            const QRectF box(r.left() + menuItemLeading,
                             r.top() + (r.height() - menuCheckColumn) / 2.0, menuCheckColumn,
                             menuCheckColumn);
            QPainterPath mark;
            mark.moveTo(box.left() + 3.5, box.top() + 8.5);
            mark.lineTo(box.left() + 6.5, box.top() + 11.5);
            mark.lineTo(box.left() + 12.5, box.top() + 4.5);
            painter->strokePath(mark,
                                QPen(label, 1.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        painter->setPen(label);
        painter->setFont(item->font);
        const QRect text =
            r.adjusted(menuItemLeading + menuCheckColumn + menuCheckGap, 0, -menuItemTrailing, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text);
        painter->restore();
    }
};

QPalette schemePalette(QPalette palette, const Environment& env, const Color& ground) {
    const QColor label = Color::primary().resolve(env);
    QColor disabled = label;
    disabled.setAlphaF(label.alphaF() * float(disabledControlOpacity));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, ground.resolve(env));
        palette.setColor(group, QPalette::WindowText, label);
        palette.setColor(group, QPalette::Text, label);
        palette.setColor(group, QPalette::Mid, menuEdge().resolve(env));
        palette.setColor(group, QPalette::Highlight, menuHighlight().resolve(env));
        palette.setColor(group, QPalette::HighlightedText, label);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, ground.resolve(env));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    return palette;
}

// What the dialog's content reads: the asking window's scheme, locale, texts and tint, without
// the looks its subtree set for itself.
Environment dialogEnvironment(const Environment& asking) {
    Environment env;
    env.scheme = asking.scheme;
    env.locale = asking.locale;
    env.tint = asking.tint;
    env.reduceMotion = asking.reduceMotion;
    env.typeSize = asking.typeSize;
    env.localizer = asking.localizer;
    env.symbols = asking.symbols;
    return env;
}

} // namespace

namespace {

// A menu and a tooltip are drawn by one style, on the same ground, in the same font.
void usePopupStyle(QWidget& popup) {
    auto* style = new PopupStyle;
    style->setParent(&popup);
    popup.setStyle(style);
}

void usePopupLook(QWidget& popup, const Environment& environment) {
    popup.setPalette(schemePalette(popup.palette(), environment, menuBackground()));
    popup.setFont(environment.font.qfont(environment.typeSize));
}

} // namespace

ChoiceMenu::ChoiceMenu(QWidget* parent, const Environment& environment) : QMenu(parent) {
    usePopupStyle(*this);
    usePopupLook(*this, environment);
}

ToolTipWindow::ToolTipWindow(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget) {
    usePopupStyle(*this);
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(toolTipMarginX, toolTipMarginY, toolTipMarginX, toolTipMarginY);
}

void ToolTipWindow::showText(const QString& text, const Environment& environment,
                             QPoint globalPos) {
    usePopupLook(*this, environment);
    const bool renamed = isVisible() && text != this->text();
    setText(text);
    if (renamed) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    setWordWrap(false);
    QSize size = sizeHint();
    if (size.width() > toolTipMaximumWidth) {
        setWordWrap(true);
        size = QSize(toolTipMaximumWidth, heightForWidth(toolTipMaximumWidth));
    }
    resize(size);
    // Below and beside the pointer as the desktop's own tooltips stand, kept on its screen.
    QPoint at = globalPos + QPoint(2, 16);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        if (at.x() + width() > area.right() + 1)
            at.rx() -= 4 + width();
        if (at.y() + height() > area.bottom() + 1)
            at.ry() -= 24 + height();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(at);
    show();
    update();
}

void ToolTipWindow::paintEvent(QPaintEvent* event) {
    {
        QStylePainter painter(this);
        QStyleOptionFrame option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
    }
    QLabel::paintEvent(event);
}

ConfirmationWindow::ConfirmationWindow(QWidget* parent, const ConfirmationDialog& dialog,
                                       const Environment& environment,
                                       DewlightPlatform::Clock& clock)
    : QDialog(parent) {
    const Environment env = dialogEnvironment(environment);
    setWindowTitle(env.localize(dialog.title, {}));
    content_ = new Host(
        [this, dialog] {
            return confirmation(dialog, [this](bool confirmed) {
                if (isVisible())
                    done(confirmed ? Accepted : Rejected);
            });
        },
        env, clock, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    fit(env);
}

void ConfirmationWindow::follow(const Environment& environment) {
    const Environment& shown = content_->environment();
    if (shown.scheme == environment.scheme && shown.locale == environment.locale)
        return;
    const Environment env = dialogEnvironment(environment);
    content_->setEnvironment(env);
    fit(env);
}

void ConfirmationWindow::fit(const Environment& env) {
    setPalette(schemePalette(palette(), env, Color::windowBackground()));
    const QSizeF ideal = content_->idealSize(confirmationWidth);
    setFixedSize(int(std::ceil(ideal.width())), int(std::ceil(ideal.height())));
}

LineEditRecord::~LineEditRecord() = default;

void LineEditRecord::left(HostPass&) {
    if (edit)
        edit->deleteLater();
}

void Host::keepLineEdit(const Element& e, const TextFieldModel& model, HostPass& pass) {
    std::shared_ptr<LineEditRecord> record = pass.previous<LineEditRecord>(e.identity);
    if (!record)
        record = std::make_shared<LineEditRecord>();
    QPointer<QLineEdit>& edit = record->edit;
    if (!edit) {
        edit = new QLineEdit(this);
        edit->setFrame(false);
        // Tab order is the host's focus chain, which gives the field focus itself.
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->installEventFilter(this);
        const QString identity = e.identity;
        auto current = [this, identity]() -> const TextFieldModel* {
            const Element* field = findIdentity(layout_->root(), identity);
            return field ? field->node->get<TextFieldModel>() : nullptr;
        };
        connect(edit, &QLineEdit::textEdited, this, [current](const QString& text) {
            if (const TextFieldModel* m = current(); m && m->edited)
                m->edited(text);
        });
        connect(edit, &QLineEdit::returnPressed, this, [current] {
            if (const TextFieldModel* m = current(); m && m->submitted)
                m->submitted();
        });
    }
    // The field stands in the nearest focus stop around it.
    record->stop.clear();
    const auto& ancestors = pass.ancestors();
    for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a)
        if ((*a)->node->get<FocusStop>()) {
            record->stop = (*a)->identity;
            break;
        }
    const Environment& env = e.env();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, env.foreground.resolve(env));
    palette.setColor(QPalette::PlaceholderText, Color::secondary().resolve(env));
    edit->setPalette(palette);
    edit->setFont(e.font);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setPlaceholderText(env.localize(model.placeholder, {}));
    edit->setEnabled(env.enabled);
    // The published text wins, except over the user's typing in progress.
    if (edit->text() != model.text && !edit->hasFocus())
        edit->setText(model.text);
    edit->setGeometry(e.frame.toAlignedRect());
    edit->show();
    pass.keep(e.identity, std::move(record));
}

void Host::keepDialog(const Element& element, const DialogModel& model, HostPass& pass) {
    std::shared_ptr<DialogRecord> record = pass.previous<DialogRecord>(element.identity);
    if (!record)
        record = std::make_shared<DialogRecord>(*this, model);
    record->model = model;
    record->environment = element.environment;
    if (record->box)
        record->box->follow(element.env());
    if (!model.isPresented.get())
        record->dismiss(); // the view took it back
    else if (!record->box && pass.onScreen())
        pass.later(HostPass::Phase::present, [record] {
            if (!record->box)
                record->present();
        });
    pass.keep(element.identity, std::move(record));
}

DialogRecord::~DialogRecord() {
    if (box) {
        box->disconnect(&host);
        delete box.data();
    }
}

void DialogRecord::present() {
    auto* dialog = new ConfirmationWindow(&host, model.texts, *environment, host.clock());
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, &host, [this, dialog](int result) {
        if (box == dialog)
            answer(result == QDialog::Accepted);
    });
    box = dialog;
    dialog->open();
}

void DialogRecord::answer(bool confirmed) {
    box->deleteLater();
    box = nullptr;
    // Copies: either call may rebuild the tree that holds the model.
    const Binding<bool> isPresented = model.isPresented;
    const std::function<void()> action = model.confirmed;
    isPresented.set(false);
    if (confirmed && action)
        action();
}

void DialogRecord::dismiss() {
    const QPointer<ConfirmationWindow> open =
        std::exchange(box, nullptr); // first: closing answers nothing
    if (open) {
        open->disconnect(&host);
        open->close();
        open->deleteLater();
    }
}

std::function<void()> DialogRecord::shown(bool onScreen, bool closed) {
    if (onScreen)
        return [this] {
            if (!box && model.isPresented.get())
                present();
        };
    // A window closed (not minimised) takes its dialog along, answering nothing.
    if (closed && box) {
        dismiss();
        const Binding<bool> isPresented = model.isPresented;
        isPresented.set(false);
    }
    return {};
}

ConfirmationWindow* Host::openDialog() const {
    for (const auto& [key, record] : records_)
        if (key.second == typeid(DialogRecord))
            if (ConfirmationWindow* box = static_cast<DialogRecord&>(*record).box)
                return box;
    return nullptr;
}

QLineEdit* Host::lineEdit(const QString& identity) const {
    const auto found = records_.find({identity, typeid(LineEditRecord)});
    return found == records_.end() ? nullptr
                                   : static_cast<LineEditRecord&>(*found->second).edit.data();
}

QLineEdit* Host::lineEditOfStop(const QString& stop) const {
    if (stop.isEmpty())
        return nullptr;
    for (const auto& [key, record] : records_)
        if (key.second == typeid(LineEditRecord))
            if (const auto& r = static_cast<LineEditRecord&>(*record); r.stop == stop)
                return r.edit;
    return nullptr;
}

QLineEdit* Host::focusedLineEdit() const {
    for (const auto& [key, record] : records_)
        if (key.second == typeid(LineEditRecord))
            if (QLineEdit* edit = static_cast<LineEditRecord&>(*record).edit;
                edit && edit->hasFocus())
                return edit;
    return nullptr;
}

ToolTipWindow* Host::toolTip() const {
    return toolTip_ && toolTip_->isVisible() ? toolTip_.data() : nullptr;
}

void Host::showToolTip(const Element& target, QPoint globalPos) {
    const Environment& env = target.env();
    const QString text = env.localize(target.node->get<Tooltip>()->key, {});
    if (text.isEmpty()) {
        hideToolTip();
        return;
    }
    // The same tip asked again while the pointer rests on its element stays where it stands.
    const bool same = toolTip() && toolTip_->text() == text && toolTipArea_ == target.frame;
    if (!toolTip_)
        toolTip_ = new ToolTipWindow(this);
    if (!same)
        toolTip_->showText(text, env, globalPos);
    toolTipArea_ = target.frame;
    // Long enough to read, as the desktop's own: ten seconds and a little more for each letter.
    toolTipTimer_ = clock_.after(10 + 0.04 * double(text.size()), [this] { hideToolTip(); });
}

void Host::hideToolTip() {
    toolTipTimer_.cancel();
    toolTipArea_ = QRectF();
    if (toolTip_)
        toolTip_->hide();
}

void Host::openMenu(const Element& element, const MenuModel& model) {
    if (menu_)
        menu_->close();
    const Environment& env = element.env();
    auto* menu = new ChoiceMenu(this, env);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // One choice among the entries: only the current one is marked, and readers hear the
    // entries as exclusive choices.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    QAction* current = nullptr;
    for (std::size_t i = 0; i < model.items.size(); ++i) {
        const MenuItem& item = model.items[i];
        QAction* action =
            menu->addAction(item.verbatim ? item.title : env.localize(item.title, {}));
        action->setCheckable(true);
        action->setChecked(item.checked);
        group->addAction(action);
        if (item.checked && !current)
            current = action;
        // Only a new choice is sent: the checked entry again, or a dismissed menu, sends nothing.
        connect(action, &QAction::triggered, this, [pick = model.pick, checked = item.checked, i] {
            if (!checked && pick)
                pick(i);
        });
    }
    menu->setMinimumWidth(int(std::ceil(element.frame.width())));
    menu_ = menu;
    menu->popup(mapToGlobal(element.frame.bottomLeft().toPoint()));
    // A reader learns of the menu where it reads it, in this window (ui/HostAccessible.h).
    if (QAccessible::isActive()) {
        QAccessibleEvent created(menu, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
    // The keys start from the current choice.
    if (current)
        menu->setActiveAction(current);
}

} // namespace ui
