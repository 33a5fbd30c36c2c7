#pragma once

#include <exception>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace korvale::uitest {

/// Answers each window of type T that opens while it lives, once a showing: act runs on it from
/// inside the loop of the code that waits for it, as soon as it is the active (modal) window, so
/// the keys act types reach it. A control act cannot find fails the test and closes the window.
template <typename T>
class WhenShown final : public QObject {
public:
    explicit WhenShown(std::function<void(T&)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(20);
    }

    /// How many windows were answered.
    int answered() const { return m_answered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_current && event->type() == QEvent::Hide) {
            m_current->removeEventFilter(this);
            m_current = nullptr;
        }
        return false;
    }

private:
    static T* candidate()
    {
        for (QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()})
            if (auto* shown = qobject_cast<T*>(window); shown && shown->isVisible() && shown->isActiveWindow())
                return shown;
        return nullptr;
    }

    void answer()
    {
        T* window = candidate();
        if (!window || window == m_current)
            return;
        m_current = window;
        window->installEventFilter(this);
        ++m_answered;
        try {
            m_act(*window);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            window->close();
        }
    }

    std::function<void(T&)> m_act;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    int m_answered = 0;
};

} // namespace korvale::uitest
