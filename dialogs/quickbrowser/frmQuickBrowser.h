#pragma once

#include <QWidget>

class QLabel;
class QWebEngineView;

namespace korvale::dialogs {

/// A small web-browser window that can post form data to an address and show the answer. It lives
/// in a program of its own (korvale_quickbrowser), started only when the window opens, so the web
/// engine costs Korvale nothing.
class frmQuickBrowser final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmQuickBrowser)

public:
    explicit frmQuickBrowser(QWidget* owner = nullptr);
    ~frmQuickBrowser() override;

    /// Opens URL, posting PostHeaders (already encoded by the caller) as form data to an http or https address.
    Q_INVOKABLE void Navigate(const QString& URL, const QString& PostHeaders);
    /// The address the browser shows.
    Q_INVOKABLE QString LocationURL() const;

Q_SIGNALS:
    /// A navigation has completed (successfully or not).
    void NavigateComplete(bool ok);
    /// The address the browser shows has changed.
    void LocationChanged(const QString& url);

private:
    QLabel* lblDescription = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
};

} // namespace korvale::dialogs
