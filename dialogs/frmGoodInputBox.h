#pragma once

#include <cstdint>

#include <QDialog>
#include <QString>

#include "dialogs/modGoodInputBox.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace korvale::dialogs {

/// The general input box's window: a prompt, one entry box, OK and Cancel. Used through
/// modGoodInputBox::GoodInputBox only; it hides itself when answered and the caller reads it.
class frmGoodInputBox final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmGoodInputBox)

public:
    explicit frmGoodInputBox(QWidget* owner = nullptr);
    ~frmGoodInputBox() override;

    // The mode flags; the text mode is the one in use.
    bool ReturnCombo = false;
    bool ReturnList = false;
    bool ReturnText = false;
    bool ReturnMultiList = false;
    bool ReturnMultiListNonSel = false;
    bool ReturnSortedList = false;

    /// Carries the accepted text from OK to the caller.
    QString Tag;

    /// Sets the prompt and lays the window out for it.
    void setPrompt(const QString& prompt);
    /// Sets TLength, which sets the entry box's maximum length (0: no limit).
    void setMaxLength(int maxLength);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The module that asks through the window sets its controls up and reads its answer.
    friend bool modGoodInputBox::GoodInputBox(const QString&, const QString&, const QString&, std::int32_t, QString&,
                                              QWidget*, const QString&, bool, std::uint32_t, const QIcon&);

    // The window's controls, reached by tests through their object names.
    QLabel* lblCaption = nullptr;
    QLineEdit* Text1 = nullptr;
    QWidget* cmdCancel = nullptr;
    QWidget* cmdOk = nullptr;
    QLabel* CancelL = nullptr;
    QLabel* TLength = nullptr;
    QComboBox* comboCombo = nullptr;
    QComboBox* comboList = nullptr;
    QComboBox* comboSortedList = nullptr;
    QListWidget* listMulti = nullptr;
    QListWidget* listMultiNonSel = nullptr;

    void Form_Activate();
    void cmdOk_Click();
    void cmdCancel_Click();
    void applyMaxLength();
};

} // namespace korvale::dialogs
