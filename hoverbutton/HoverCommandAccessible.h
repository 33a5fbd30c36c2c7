#pragma once

#include <QAccessibleWidget>

namespace korvale::hoverbutton {

class HoverCommand;

/// How assistive technology sees a hover button: a push button, check box or option button by its
/// style, named by its caption without the access-key marker, with its checked state, and a press
/// action that clicks it as the mouse does.
class HoverCommandAccessible final : public QAccessibleWidget {
public:
    explicit HoverCommandAccessible(HoverCommand* button);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    HoverCommand* button() const;
};

} // namespace korvale::hoverbutton
