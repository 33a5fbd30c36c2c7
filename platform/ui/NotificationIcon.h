#pragma once

#include <functional>

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>

class QSystemTrayIcon;

namespace korvale::platform::ui {

/// The program's icon in the notification area (QSystemTrayIcon). Clicks on it arrive as the
/// mouse messages a window handles for its icon. Where the desktop has no notification area yet,
/// the icon waits and appears as soon as one does.
class NotificationIcon final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationIcon)

public:
    /// Mouse messages of the icon.
    enum MouseMessage : int { LeftButtonUp = 0x202, LeftButtonDoubleClick = 0x203, RightButtonUp = 0x205 };

    /// Tells whether the desktop has a notification area now.
    using AreaProbe = std::function<bool()>;

    /// An icon not yet added; probe defaults to QSystemTrayIcon::isSystemTrayAvailable.
    explicit NotificationIcon(QObject* parent = nullptr, AreaProbe probe = {});
    ~NotificationIcon() override;

    /// Adds the icon with its tip; shown now when a notification area exists, else once one appears.
    void add(const QIcon& icon, const QString& tip);
    /// Removes the icon.
    void remove();
    /// True between add() and remove().
    bool isAdded() const { return m_added; }
    /// True while the icon is added and a notification area shows it.
    bool isShown() const;

Q_SIGNALS:
    /// A mouse message happened on the icon.
    void mouseMessage(int message);
    /// The notification area appeared or went away.
    void areaAvailabilityChanged(bool available);

private:
    void probe();
    void showIfPossible();

    AreaProbe m_probe;
    QSystemTrayIcon* m_tray = nullptr;
    QTimer m_probeTimer;
    QIcon m_icon;
    QString m_tip;
    bool m_added = false;
    bool m_areaAvailable = false;
};

} // namespace korvale::platform::ui
