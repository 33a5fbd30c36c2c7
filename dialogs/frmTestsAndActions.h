#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "dialogs/ControlTable.h"
#include "foundation/ActionEntry.h"
#include "foundation/modKorvale.h"

namespace korvale::foundation {
class CSettings;
} // namespace korvale::foundation
class QCheckBox;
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
    friend class frmTestsAndActionsProbe; // tests reach the action tables, connections and test rows through it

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
    /// Each sequence's tests as the table's rows made them, in the window's order from the top.
    std::array<ControlTable::TestRows, 2> m_tests;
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
    void chkTest_Click(int Index, foundation::modKorvale::TestKind kind);
    void chkEnableAlternate_Click();
    void cmdTest_Click(int Index, foundation::modKorvale::TestKind kind);
    void txtTest_Change(int Index, foundation::modKorvale::TestKind kind);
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

    /// One test of a sequence as the window shows it: its box, the control holding its data and
    /// the button beside it (nullptr: none).
    using TestControls = ControlTable::TestRow;
    /// The tests of sequence n (0 primary, 1 alternate), one per test kind, at its test type.
    std::array<TestControls, foundation::modKorvale::TestKinds.size()> testControls(std::size_t n) const;
    /// The controls of one test of sequence Index.
    const TestControls& testOf(int Index, foundation::modKorvale::TestKind kind) const;
    /// Whether box is a test's data the space key types nothing into.
    bool typesNoSpace(const QLineEdit* box) const;
    /// Whether a ticked test of sequence Index holds what OK needs.
    bool hasData(int Index, const TestControls& test);
    /// Shows a test's stored data (enabled: its box is ticked) in its control.
    void loadData(int Index, const TestControls& test, bool enabled);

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
