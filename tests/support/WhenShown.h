#pragma once

#include <exception>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace korvale::uitest {

/// Answers the next window of type T that opens while it lives: act runs on it from inside the
/// loop of the code that waits for it, once it is the active (modal) window, so that the keys act
/// types reach it. A control act cannot find fails the test and closes the window.
template <typename T>
class WhenShown final {
public:
    explicit WhenShown(std::function<void(T&)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { answer(); });
        m_timer.start(20);
    }

    /// How many windows were answered: 1 once the window has opened, else 0.
    int answered() const { return m_answered; }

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
        if (!window)
            return;
        m_timer.stop();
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
    int m_answered = 0;
};

} // namespace korvale::uitest
