#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace korvale::sequencer {

/// The notice that the alternate configuration is in force: a borderless red strip at the top of
/// the screen, kept above every other window without ever taking the focus.
class frmAlternateActive final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAlternateActive)

public:
    /// The notice, placed (its Load event) but not yet shown.
    explicit frmAlternateActive(QWidget* parent = nullptr);
    ~frmAlternateActive() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class frmAlternateActiveProbe; // tests watch the notice's timer through it

    void Form_Load();
    void tmrTopmost_Timer();

    QLabel* lblAlternateWarning = nullptr;
    QTimer tmrTopmost;
    int m_topmostCount = 0; // how many times the notice has put itself on top again
};

} // namespace korvale::sequencer
