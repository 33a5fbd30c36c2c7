#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "foundation/ActionEntry.h"

namespace korvale::foundation {
class CSettings;
} // namespace korvale::foundation
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;

namespace korvale::foundation::bkUtilLib {
class SqlServerConnection;
} // namespace korvale::foundation::bkUtilLib

namespace korvale::dialogs {

class frmAction;

/// The tests-and-actions editor: both sequences' tests (ticked or not, with their data) and
/// action lists, and whether the alternate sequence is used. Each opening loads everything from
/// the settings store; OK validates, saves both sequences and sets ChangesMade; Cancel, Esc and
/// the close box save nothing. Per-sequence controls are arrays: 0 primary, 1 alternate.
class frmTestsAndActions final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTestsAndActions)

public:
    /// productFile: the action editor's product-location file (empty: the program folder's).
    explicit frmTestsAndActions(QWidget* owner = nullptr, const std::filesystem::path& productFile = {});
    ~frmTestsAndActions() override;

    /// True only after OK has saved; stays readable once the window has closed.
    bool ChangesMade = false;

    /// The action editor every Add and Edit shows, made at its first use.
    frmAction& actionEditor();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class frmTestsAndActionsProbe; // tests reach the action tables and connections through it

    // The window's controls, reached by tests through their object names.
    std::array<QGroupBox*, 2> fraPrimary{};
    QCheckBox* chkEnableAlternate = nullptr;
    std::array<QGroupBox*, 2> fraTests{};
    std::array<QGroupBox*, 2> fraActions{};
    std::array<QListWidget*, 2> lstActions{};
    std::array<QWidget*, 2> cmdAddAction{};
    std::array<QWidget*, 2> cmdActionEdit{};
    std::array<QWidget*, 2> cmdActionDelete{};
    std::array<QWidget*, 2> cmdActionUp{};
    std::array<QWidget*, 2> cmdActionDown{};
    QWidget* cmdOk = nullptr;
    QWidget* cmdCancel = nullptr;
    std::array<QCheckBox*, 2> chkPing{};
    std::array<QLineEdit*, 2> txtPingServer{};
    std::array<QCheckBox*, 2> chkTime{};
    std::array<QLineEdit*, 2> txtTime{};
    std::array<QCheckBox*, 2> chkSQLServer{};
    std::array<QLineEdit*, 2> txtSQLServer{};
    std::array<QWidget*, 2> cmdSQLConnection{};
    std::array<QCheckBox*, 2> chkUNC{};
    std::array<QLineEdit*, 2> txtUNC{};
    std::array<QWidget*, 2> cmdUNCBrowse{};
    std::array<QCheckBox*, 2> chkDrive{};
    std::array<QComboBox*, 2> cboDrive{};
    std::array<QCheckBox*, 2> ChkAudioIn{};
    std::array<QComboBox*, 2> CboAudioIn{};
    std::array<QCheckBox*, 2> chkAudioOut{};
    std::array<QComboBox*, 2> cboAudioOut{};
    QTimer Timer1;

    /// The sequences' SQL Server connection objects (0 primary, 1 alternate).
    foundation::bkUtilLib::SqlServerConnection& sqlConnection(int index);
    void createControls();
    void connectHandlers();

    // Events
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void Timer1_Timer();
    void chkTest_Click(int Index);
    void chkSQLServer_Click(int Index);
    void chkEnableAlternate_Click();
    void cmdSQLConnection_Click(int Index);
    void cmdUNCBrowse_Click(int Index);
    void txtSQLServer_Change(int Index);
    void lstActions_Click(int Index);
    void lstActions_DblClick(int Index);
    void cmdAddAction_Click(int Index);
    void cmdActionEdit_Click(int Index);
    void cmdActionDelete_Click(int Index);
    void cmdActionUp_Click(int Index);
    void cmdActionDown_Click(int Index);
    std::vector<foundation::ActionEntry>& actionsOf(int Index);
    void cmdOk_Click();
    void cmdCancel_Click();

    void UpdateSequenceControls(std::int16_t Index);
    bool validate();
    /// Stores both sequences as one change of the settings file, then the connections and the log
    /// lines; false, after telling the user, when the file could not be written.
    bool save();
    void failValidation(const QString& text, QWidget* focus);

    std::unique_ptr<foundation::CSettings> Settings;
    std::vector<foundation::ActionEntry> PrimaryActions;
    std::vector<foundation::ActionEntry> AlternateActions;
    std::unique_ptr<foundation::bkUtilLib::SqlServerConnection> PrimarySqlConnection;
    std::unique_ptr<foundation::bkUtilLib::SqlServerConnection> AlternateSqlConnection;
    std::unique_ptr<frmAction> ActionEditor;
    std::filesystem::path m_productFile;
    bool m_loaded = false;
};

} // namespace korvale::dialogs
