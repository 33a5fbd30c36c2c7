/*
 * Keeps a tray icon on screen whenever the owner has added one and a notification area exists.
 * Between add and remove, a timer repeats the probe, so the icon can come up later if the area was
 * missing at first. Clicks on the tray icon are passed on as mouse messages.
 */
#include "platform/ui/NotificationIcon.h"

#include <QSystemTrayIcon>

namespace korvale::platform::ui {

NotificationIcon::NotificationIcon(QObject* parent, AreaProbe probe)
    : QObject(parent),
      m_probe(probe ? std::move(probe) : AreaProbe(&QSystemTrayIcon::isSystemTrayAvailable))
{
    m_probeTimer.setInterval(2000);
    connect(&m_probeTimer, &QTimer::timeout, this, &NotificationIcon::probe);
    m_areaAvailable = m_probe();
}

NotificationIcon::~NotificationIcon()
{
    remove();
}

void NotificationIcon::add(const QIcon& icon, const QString& tip)
{
    m_icon = icon;
    m_tip = tip;
    m_added = true;
    m_areaAvailable = m_probe();
    showIfPossible();
    // Keep watching: an area may appear later (a panel started after us) or go away.
    m_probeTimer.start();
}

void NotificationIcon::remove()
{
    m_added = false;
    m_probeTimer.stop();
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
        m_tray = nullptr;
    }
}

bool NotificationIcon::isShown() const
{
    // The tray object outlives a vanished area, so its own visibility is not enough here.
    return m_added && m_areaAvailable && m_tray && m_tray->isVisible();
}

void NotificationIcon::probe()
{
    const bool available = m_probe();
    if (available == m_areaAvailable)
        return;
    // Stored first because showIfPossible reads it; the signal goes last, so receivers calling
    // isShown see the new state.
    m_areaAvailable = available;
    showIfPossible();
    Q_EMIT areaAvailabilityChanged(available);
}

void NotificationIcon::showIfPossible()
{
    if (!m_added || !m_areaAvailable)
        return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(m_icon, this);
        m_tray->setToolTip(m_tip);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                Q_EMIT mouseMessage(LeftButtonUp);
                break;
            case QSystemTrayIcon::DoubleClick:
                Q_EMIT mouseMessage(LeftButtonDoubleClick);
                break;
            case QSystemTrayIcon::Context:
                Q_EMIT mouseMessage(RightButtonUp);
                break;
            // Other reasons, such as a middle click, send no message.
            default:
                break;
            }
        });
    }
    m_tray->show();
}

} // namespace korvale::platform::ui
