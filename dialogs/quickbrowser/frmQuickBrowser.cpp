#include "dialogs/quickbrowser/frmQuickBrowser.h"

#include <cstdlib>

#include <unistd.h>

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QWebEngineHttpRequest>
#include <QWebEngineView>

#include "dialogs/ProgramIcon.h"
#include "platform/AnsiCodec.h"
#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;

namespace {

constexpr int kClientWidthTwips = 12255;
constexpr int kClientHeightTwips = 7095;

// The window is a frame to assistive technology, as every top-level window of the desktop.
class QuickBrowserAccessible final : public QAccessibleWidget {
public:
    explicit QuickBrowserAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }
};

} // namespace

frmQuickBrowser::frmQuickBrowser(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
{
    // Chromium refuses to run as root inside its sandbox: only then is the sandbox switched off,
    // before the first view starts the web engine.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setObjectName(QStringLiteral("frmQuickBrowser"));
    platform::ui::installAccessibleFactory<frmQuickBrowser, QuickBrowserAccessible>();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Brenmark Web Browser"));
    setWindowIcon(ProgramIcon::icon());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xFF));
    setPalette(colours);
    setAutoFillBackground(true);
    setFixedSize(TwipsGeometry::toPixels(kClientWidthTwips), TwipsGeometry::toPixels(kClientHeightTwips));
    // It opens in the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setAlignment(Qt::AlignCenter);
    lblDescription->setFrameShape(QFrame::Box);
    lblDescription->setAutoFillBackground(true);
    QPalette strip = lblDescription->palette();
    strip.setColor(QPalette::Window, Qt::black);
    strip.setColor(QPalette::WindowText, Qt::white);
    lblDescription->setPalette(strip);
    TwipsGeometry::place(lblDescription, 60, 60, 12135, 315);

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("Web page"));
    TwipsGeometry::place(WebBrowser1, 60, 420, 12135, 6615);
    connect(WebBrowser1, &QWebEngineView::loadStarted, this, [this] { setCursor(Qt::WaitCursor); });
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this](bool ok) {
        unsetCursor();
        Q_EMIT NavigateComplete(ok);
    });
    connect(WebBrowser1, &QWebEngineView::urlChanged, this,
            [this](const QUrl& url) { Q_EMIT LocationChanged(url.toString()); });

    // Key preview: Esc anywhere in the window unloads it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    WebBrowser1->setUrl(QUrl(QStringLiteral("about:blank")));
}

frmQuickBrowser::~frmQuickBrowser() = default;

void frmQuickBrowser::Navigate(const QString& URL, const QString& PostHeaders)
{
    const QUrl address(URL);
    // Only a web server takes a form: the engine refuses a post to a local page and shows nothing.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        WebBrowser1->load(address);
        return;
    }
    QWebEngineHttpRequest request(address, QWebEngineHttpRequest::Post);
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setPostData(QByteArray::fromStdString(platform::AnsiCodec::toAnsi(PostHeaders.toStdString())));
    WebBrowser1->load(request);
}

QString frmQuickBrowser::LocationURL() const
{
    return WebBrowser1->url().toString();
}

} // namespace korvale::dialogs
