#pragma once

// The Qt widgets a window host keeps over its tree: line edits, dialogs, menus and tooltips.

#include "platform/runtime/Clock.h"
#include "ui/Environment.h"
#include "ui/HostPass.h"
#include "ui/Interaction.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace ui {

class Host;

// A text field's line edit, kept over the field's frame while the field is in the tree.
struct LineEditRecord final : Record {
    QPointer<QLineEdit> edit;
    QString stop; // the focus stop the field stands in

    ~LineEditRecord() override;
    void left(HostPass&) override;
};

// The window a confirmation dialog is shown in: a dialog of its own, modal to the window that asks,
// whose content is the layer's confirmation (ui/Controls.h) in that window's colour scheme. It
// ends accepted by the destructive button and rejected by "Cancel", Escape or closing it.
class ConfirmationWindow final : public QDialog {
    Q_OBJECT

public:
    // `clock` is the asking window's.
    ConfirmationWindow(QWidget* parent, const ConfirmationDialog& dialog,
                       const Environment& environment, DewlightPlatform::Clock& clock);

    Host& content() { return *content_; }
    // Follows the asking window's scheme and locale when they change.
    void follow(const Environment& environment);

private:
    // The ground and the size the content asks for in `env`'s scheme and locale.
    void fit(const Environment& env);

    Host* content_;
};

// A menu of choices drawn in the window's scheme and font: only the current choice, if any,
// carries a check mark; the entry under the pointer or the keys is tinted.
class ChoiceMenu final : public QMenu {
    Q_OBJECT

public:
    ChoiceMenu(QWidget* parent, const Environment& environment);
};

// A tooltip drawn like the menus: their ground, edge and font in the window's scheme, its text
// plain and wrapped past a width a reader takes in at a glance.
class ToolTipWindow final : public QLabel {
    Q_OBJECT

public:
    explicit ToolTipWindow(QWidget* parent);

    // Shows `text` in `environment`'s scheme and font near the pointer at `globalPos`.
    void showText(const QString& text, const Environment& environment, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A confirmation dialog's node: its model as last built, and the dialog while one is open.
struct DialogRecord final : Record {
    DialogRecord(Host& h, DialogModel m) : host(h), model(std::move(m)) {}
    ~DialogRecord() override; // gone with the window: nothing is answered

    Host& host;
    DialogModel model;
    std::shared_ptr<const Environment> environment; // the node's
    QPointer<ConfirmationWindow> box;

    void present();
    // Closes the dialog without an answer from it.
    void dismiss();
    void left(HostPass&) override { dismiss(); }
    std::function<void()> shown(bool onScreen, bool closed) override;

private:
    void answer(bool confirmed);
};

} // namespace ui
