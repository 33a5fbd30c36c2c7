#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "dialogs/ProductLocations.h"
#include "foundation/ActionEntry.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvale::dialogs {

/// The action editor: one of the maker's listed products or any external program, each with its
/// own command-line options and wait flag. The caller sets the four Action fields, shows the window
/// modally and, when DataChanged is true afterwards, takes the action with GetAction. The product
/// list is read from the product-location file at the first showing, and again after forgetProducts.
class frmAction final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAction)

public:
    /// productFile: the product-location file, normally brkprod.cfg in the program's folder.
    explicit frmAction(QWidget* owner = nullptr, std::filesystem::path productFile = defaultProductFile());
    ~frmAction() override;

    static std::filesystem::path defaultProductFile();

    // In: what the window shows when it opens. Out: what OK accepted.
    std::string ActionName;
    std::string ActionPath;
    std::string ActionCommandLine;
    bool ActionWaitFor = false;
    /// False from each opening; true only once OK has accepted the input.
    bool DataChanged = false;

    /// Copies the four Action fields into the entry's Name, Data, CommandLine and WaitFor.
    void GetAction(foundation::ActionEntry& entry) const;
    /// Makes the next showing read the product list afresh.
    void forgetProducts() { m_products.reset(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's controls, reached by tests through their object names (arrays: 0 the product
    // panel, 1 the external program's).
    QLabel* lblCaption = nullptr;
    QLabel* picBrenmark = nullptr;
    QLabel* picApplication = nullptr;
    QRadioButton* optBRKProduct = nullptr;
    QComboBox* cboBRKProduct = nullptr;
    QRadioButton* optOther = nullptr;
    QLabel* lblActionName = nullptr;
    QLineEdit* txtOtherName = nullptr;
    QLabel* lblActionPath = nullptr;
    QLineEdit* txtOtherPath = nullptr;
    QWidget* cmdOtherBrowse = nullptr;
    std::array<QLabel*, 2> lblCommandLineDesc{};
    std::array<QLineEdit*, 2> txtCommandLine{};
    std::array<QCheckBox*, 2> chkWaitForEnd{};
    QWidget* cmdOk = nullptr;
    QWidget* cmdCancel = nullptr;

    void createControls();
    void Form_Load();
    void optionClick();
    void selectOption(QRadioButton* option);
    int panel() const;
    void cmdOtherBrowse_Click();
    void cmdOk_Click();
    void fail(const QString& text, QWidget* focus);

    std::filesystem::path m_productFile;
    std::optional<std::vector<ProductLocation>> m_products;
    std::vector<std::string> ProductPaths;
};

} // namespace korvale::dialogs
