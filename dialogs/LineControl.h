#pragma once

#include <QFrame>

namespace korvale::dialogs {

/// A window's line control: a thin filled strip that divides a window, read by assistive technology
/// as a separator, which needs no name.
class LineControl final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineControl)

public:
    explicit LineControl(QWidget* parent = nullptr);
    ~LineControl() override;
};

} // namespace korvale::dialogs
