#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace korvale::sequencer {

/// The main window's pictures, drawn by the program rather than shipped as files.
class MainWindowPictures final {
public:
    MainWindowPictures() = delete;

    /// The Run Tests button's picture: a green "go" disc on white, the button's mask colour.
    static QImage runTests();
    /// The banner's bitmap: the product's name on a sweep that fades into the banner's blue.
    static QPixmap banner(int height);
    /// The maker's logo of the banner, white on a transparent ground.
    static QPixmap makerLogo(int width, int height);
    /// The maker's icon beside the "Powered By" caption, with its alpha channel.
    static QImage makerIcon();
    /// The pointer of the panel's clickable labels: a pointing hand.
    static QCursor handPointer();
};

} // namespace korvale::sequencer
