/*
 * Lets the user choose what to run after the tests: a listed product or any other program, with
 * its command line and whether to wait for it. The chosen action lives in the Action members. Each
 * showing loads them into the controls through Form_Load, cmdOk_Click checks the input and writes
 * it back, and GetAction copies the result into an entry. The two panels share their arrays by
 * index, 0 for the product and 1 for the external program, and panel() tells which one is active.
 */
#include "dialogs/frmAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/WindowLook.h"
#include "foundation/modDebug.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/Environment.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/TextBoxFilter.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;

namespace {

// Stands in the list when no product was found. It has no entry in ProductPaths, so cmdOk_Click
// would not accept it as a choice.
constexpr const char* kNoProducts = "<No Brenmark Products found in default installation locations>";
constexpr const char* kWaitCaption = "Wait for this program to end before executing the next action ";
constexpr const char* kCommandLineCaption = "Additional Command Line Options:";
constexpr const char* kCaption =
    "After the Tests have successfully completed, Korvale will automatically run the Application or Program "
    "specified below. You can also specify additional Command Line Options if nescecssary.";

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// The two decorative pictures: a product badge and a program window, 32 x 32 pixels.
QPixmap picture(bool product)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (product) {
        painter.setPen(QPen(QColor(0x20, 0x40, 0x90), 2));
        painter.setBrush(QColor(0xC0, 0xD0, 0xF0));
        painter.drawEllipse(3, 3, 26, 26);
        painter.setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
        painter.drawText(QRect(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("B"));
    } else {
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        painter.setBrush(Qt::white);
        painter.drawRect(3, 5, 26, 22);
        // The title bar starts one unit inside the frame, at 4, 6 against 3, 5, and is 25 wide
        // against 26, so the frame's outline stays visible around it.
        painter.fillRect(4, 6, 25, 5, QColor(0x20, 0x40, 0x90));
    }
    return QPixmap::fromImage(image);
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

// Only builds the window. The fields are filled at each showing, so the Action members can be set
// between construction and display.
frmAction::frmAction(QWidget* owner, std::filesystem::path productFile)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      m_productFile(std::move(productFile))
{
    setObjectName(QStringLiteral("frmAction"));
    setWindowTitle(QStringLiteral("Action Configuration"));
    setModal(true);
    setFont(WindowLook::tahoma());
    WindowLook::makeWhite(this);
    setFixedSize(TwipsGeometry::toPixels(7410), TwipsGeometry::toPixels(5820));
    createControls();
    platform::ui::DialogFocus::install(this);
}

frmAction::~frmAction() = default;

std::filesystem::path frmAction::defaultProductFile()
{
    return platform::Environment::programFolder() / "brkprod.cfg";
}

// Creates both panels and connects them. Each array element 0 belongs to the product panel and
// each element 1 to the external program's, which the index from panel() relies on.
void frmAction::createControls()
{
    using Kind = ControlTable::Kind;
    // In tab order: the product panel, the external program's panel, then OK and Cancel.
    // clang-format off
    const ControlTable::Control controls[] = {
        // member                               kind                container caption                            left  top   width height  more
        {KORVALE_MEMBER(lblCaption),            Kind::WrappedLabel, nullptr,  kCaption,                           240,  120,  6930, 615},
        {KORVALE_MEMBER(picBrenmark),           Kind::Label,        nullptr,  nullptr,                            240,  900,  480,  480,    {.name = "Brenmark Application"}},
        {KORVALE_MEMBER(optBRKProduct),         Kind::Option,       nullptr,  "Brenmark Application ",            840,  870,  4000, 255},
        {KORVALE_MEMBER(cboBRKProduct),         Kind::DropDown,     nullptr,  nullptr,                            1080, 1170, 6090, 315,    {.name = "Brenmark Application"}},
        {KORVALE_ELEMENT(lblCommandLineDesc, 0), Kind::Label,       nullptr,  kCommandLineCaption,                1080, 1590, 4000, 195},
        {KORVALE_ELEMENT(txtCommandLine, 0),    Kind::TextBox,      nullptr,  nullptr,                            1080, 1830, 6090, 285,    {.name = "Brenmark Application Command Line Options"}},
        {KORVALE_ELEMENT(chkWaitForEnd, 0),     Kind::CheckBox,     nullptr,  kWaitCaption,                       1080, 2190, 6090, 255,    {.transparent = true}},
        {KORVALE_MEMBER(picApplication),        Kind::Label,        nullptr,  nullptr,                            240,  2730, 480,  480,    {.name = "External Program"}},
        {KORVALE_MEMBER(optOther),              Kind::Option,       nullptr,  "External Program or Batch script", 840,  2700, 4000, 255},
        {KORVALE_MEMBER(lblActionName),         Kind::Label,        nullptr,  "Program Title:",                   1080, 3045, 1395, 195},
        {KORVALE_MEMBER(txtOtherName),          Kind::TextBox,      nullptr,  nullptr,                            2520, 3000, 4650, 285,    {.name = "Program Title"}},
        {KORVALE_MEMBER(lblActionPath),         Kind::Label,        nullptr,  "Program Location:",                1080, 3405, 1395, 195},
        {KORVALE_MEMBER(txtOtherPath),          Kind::TextBox,      nullptr,  nullptr,                            2520, 3360, 4230, 285,    {.name = "Program Location"}},
        {KORVALE_MEMBER(cmdOtherBrowse),        Kind::PictureButton, nullptr, nullptr,                            6795, 3330, 375,  345,    {.name = "Browse for the program", .toolTip = "Browse for the program"}},
        {KORVALE_ELEMENT(lblCommandLineDesc, 1), Kind::Label,       nullptr,  kCommandLineCaption,                1080, 3780, 4000, 195},
        {KORVALE_ELEMENT(txtCommandLine, 1),    Kind::TextBox,      nullptr,  nullptr,                            1080, 4020, 6090, 285,    {.name = "External Program Command Line Options"}},
        {KORVALE_ELEMENT(chkWaitForEnd, 1),     Kind::CheckBox,     nullptr,  kWaitCaption,                       1080, 4380, 6090, 255,    {.transparent = true}},
        {KORVALE_MEMBER(cmdOk),                 Kind::Button,       nullptr,  "OK",                               4560, 5280, 1215, 375,    {.name = "OK"}},
        {KORVALE_MEMBER(cmdCancel),             Kind::Button,       nullptr,  "Cancel",                           5955, 5280, 1215, 375,    {.name = "Cancel"}},
    };
    // clang-format on
    ControlTable::create(this, controls, ControlTable::Naming::None);

    picBrenmark->setPixmap(picture(true));
    picApplication->setPixmap(picture(false));
    for (const auto& [label, box] :
         {std::pair{lblCommandLineDesc[0], txtCommandLine[0]}, std::pair{lblActionName, txtOtherName},
          std::pair{lblActionPath, txtOtherPath}, std::pair{lblCommandLineDesc[1], txtCommandLine[1]}}) {
        // Besides the mnemonic's target, each text box gets this dialog as its event filter, so
        // that eventFilter can select its text when it receives the focus.
        label->setBuddy(box);
        box->installEventFilter(this);
        platform::ui::TextBoxFilter::attach(box, platform::ui::TextBoxFilter::Accept::Anything);
    }
    // The two panels share a caption; their names say which panel they belong to.
    chkWaitForEnd[0]->setAccessibleName(QStringLiteral("Brenmark Application: ") + QString::fromLatin1(kWaitCaption));
    chkWaitForEnd[1]->setAccessibleName(QStringLiteral("External Program: ") + QString::fromLatin1(kWaitCaption));

    HoverCommandHost::setDefaultAndCancel(cmdOk, cmdCancel);

    // Switching the choice toggles both buttons, so optionClick runs twice. It works from the
    // current state alone, so the second run changes nothing.
    connect(optBRKProduct, &QRadioButton::toggled, this, [this] { optionClick(); });
    connect(optOther, &QRadioButton::toggled, this, [this] { optionClick(); });
    HoverCommandHost::onClick(cmdOtherBrowse, this, [this] { cmdOtherBrowse_Click(); });
    HoverCommandHost::onClick(cmdOk, this, [this] { cmdOk_Click(); });
    HoverCommandHost::onClick(cmdCancel, this, [this] { reject(); });
}

// Copies the Action members as they stand. They change only when OK passes its checks, so after
// Cancel this still gives the earlier action.
void frmAction::GetAction(foundation::ActionEntry& entry) const
{
    entry.Name = ActionName;
    entry.Data = ActionPath;
    entry.CommandLine = ActionCommandLine;
    entry.WaitFor = ActionWaitFor;
}

// A spontaneous event comes from the window system, such as when a minimised window is restored.
// Loading then would wipe out what the user has typed.
void frmAction::showEvent(QShowEvent* event)
{
    // Each showing loads afresh, as a window unloaded at every close would.
    if (!event->spontaneous())
        Form_Load();
    QDialog::showEvent(event);
}

void frmAction::Form_Load()
{
    // The folders and the product list are worked out at the first showing and kept for later
    // ones, so a product installed in between does not appear in this dialog object.
    if (!m_products) {
        const foundation::bkUtilLib::FolderHelper& folders = foundation::bkUtilLib::folderHelper();
        // Looks up one special folder and logs it under the given name, so the trace shows which
        // locations were searched.
        const auto resolve = [&folders](std::int32_t csidl, const char* trace) {
            std::string folder = folders.GetSpecialFolder(csidl);
            foundation::modDebug::DebugLog(std::string(trace) + "=" + folder, 10, foundation::modDebug::KeepIndent);
            return folder;
        };
        ProgramFolders programFolders;
        programFolders.programFiles86 = resolve(42, "ProgramFiles86");
        // An empty answer falls back to the other program folder, so the search still has a place
        // to look.
        if (programFolders.programFiles86.empty())
            programFolders.programFiles86 = resolve(38, "ProgramFiles");
        programFolders.common86 = resolve(43, "ProgramFilesCommon86");
        if (programFolders.common86.empty())
            programFolders.common86 = resolve(44, "ProgramFilesCommon");
        programFolders.programFiles64 = resolve(38, "ProgramFiles64");
        programFolders.common64 = resolve(43, "ProgramFilesCommon64");
        m_products = listedProducts(m_productFile, programFolders);
    }

    // What a fresh window holds.
    DataChanged = false;
    // Slot 0 is an empty filler, so the path for list row n is ProductPaths[n + 1]. With two
    // products the vector has three elements and the list has rows 0 and 1.
    ProductPaths.assign(1, std::string());
    cboBRKProduct->clear();
    // An earlier showing without products may have disabled the option.
    optBRKProduct->setEnabled(true);
    txtOtherName->clear();
    txtOtherPath->clear();
    for (std::size_t k = 0; k < 2; ++k) {
        txtCommandLine[k]->clear();
        chkWaitForEnd[k]->setChecked(false);
    }

    for (const ProductLocation& product : *m_products) {
        ProductPaths.push_back(product.path);
        cboBRKProduct->addItem(fromStd(product.name));
    }
    // A combo box selects the first item added to it by itself. Resetting to -1 makes the user
    // choose a product deliberately.
    cboBRKProduct->setCurrentIndex(-1);
    // The product panel is the starting choice; the steps below replace it when the stored action
    // or an empty list calls for that.
    selectOption(optBRKProduct);

    // A stored path decides the panel: if it belongs to a listed product, that product is
    // selected, otherwise it is shown as an external program. With no stored path the product
    // panel stays selected with no row chosen.
    if (!ActionPath.empty()) {
        const QString path = fromStd(ActionPath);
        bool found = false;
        for (std::size_t k = 1; k < ProductPaths.size(); ++k) {
            // Case is ignored, as Windows paths do not depend on it. The loop runs to the end, so
            // if two products share a path the later one is selected.
            if (fromStd(ProductPaths[k]).compare(path, Qt::CaseInsensitive) == 0) {
                // Takes off the filler slot: a match at k = 2 selects row 1.
                cboBRKProduct->setCurrentIndex(static_cast<int>(k) - 1);
                selectOption(optBRKProduct);
                found = true;
            }
        }
        if (!found) {
            selectOption(optOther);
            txtOtherName->setText(fromStd(ActionName));
            txtOtherPath->setText(path);
        }
    }
    // This has to follow the search, because the placeholder makes the count 1. With no products
    // the external program is the only choice left, so the product option is disabled as well.
    if (cboBRKProduct->count() == 0) {
        selectOption(optOther);
        optBRKProduct->setEnabled(false);
        cboBRKProduct->addItem(QString::fromLatin1(kNoProducts));
        cboBRKProduct->setCurrentIndex(0);
    }
    // Read only after the choice is final. The command line and the wait mark go to the active
    // panel, while the other one keeps its cleared values.
    const auto k = static_cast<std::size_t>(panel());
    txtCommandLine[k]->setText(fromStd(ActionCommandLine));
    chkWaitForEnd[k]->setChecked(ActionWaitFor);
}

// Gives the index of the active panel in txtCommandLine, chkWaitForEnd and lblCommandLineDesc.
int frmAction::panel() const
{
    return optBRKProduct->isChecked() ? 0 : 1;
}

void frmAction::selectOption(QRadioButton* option)
{
    option->setChecked(true);
    // setChecked emits no signal when the option is already checked, so the controls are updated
    // here in any case.
    optionClick();
}

// Enables the controls of the chosen panel and disables those of the other. The option buttons are
// left out, since disabling them would prevent switching back.
void frmAction::optionClick()
{
    const bool product = optBRKProduct->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(cboBRKProduct), static_cast<QWidget*>(lblCommandLineDesc[0]),
                             static_cast<QWidget*>(txtCommandLine[0]), static_cast<QWidget*>(chkWaitForEnd[0])})
        control->setEnabled(product);
    for (QWidget* control : {static_cast<QWidget*>(lblCommandLineDesc[1]), static_cast<QWidget*>(txtCommandLine[1]),
                             static_cast<QWidget*>(chkWaitForEnd[1]), static_cast<QWidget*>(lblActionName),
                             static_cast<QWidget*>(lblActionPath), static_cast<QWidget*>(txtOtherName),
                             static_cast<QWidget*>(txtOtherPath)})
        control->setEnabled(!product);
    // The browse button is a hover control, so its state is set through its host as for the other
    // hover buttons.
    HoverCommandHost::setEnabled(cmdOtherBrowse, !product);
}

void frmAction::cmdOtherBrowse_Click()
{
    using namespace std::string_literals;
    // The filter is a label and its patterns, each closed by a null character. The s suffix keeps
    // the whole literal; built from a plain character pointer, the string would end after "All
    // Executables".
    const std::string filter = "All Executables\0*.exe;*.bat;*.com;*.scp;*.vbs\0"s;
    const std::string chosen = foundation::bkUtilLib::dialogHelper().ChooseFile(
        this, "", 0, filter, txtOtherPath->text().toStdString(), "", 0x81000, "Select an executable for the Action", 0);
    // An empty result leaves the path in the box as it was.
    if (!chosen.empty())
        txtOtherPath->setText(fromStd(chosen));
}

// Reports invalid input and then moves the focus to the control that needs correcting. The callers
// return right after it, so the dialog stays open.
void frmAction::fail(const QString& text, QWidget* focus)
{
    platform::ui::MessageBoxQt::show(this, text, platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
    focus->setFocus(Qt::OtherFocusReason);
}

// Checks the active panel and stores its values in the Action members. Each failed check returns
// before the first assignment, so a rejected OK leaves the earlier action whole.
void frmAction::cmdOk_Click()
{
    const auto k = static_cast<std::size_t>(panel());
    if (k == 0) {
        const int selected = cboBRKProduct->currentIndex();
        // With two products ProductPaths has three elements, so row 1 passes because 2 is below 3.
        // No selection gives -1 and fails, and so does the placeholder: its row 0 asks for element
        // 1 of a vector that has only one.
        if (selected < 0 || static_cast<std::size_t>(selected) + 1 >= ProductPaths.size()) {
            fail(QStringLiteral("You must choose a Brenmark Application from the list!"), cboBRKProduct);
            return;
        }
        ActionName = cboBRKProduct->itemText(selected).toStdString();
        ActionPath = ProductPaths[static_cast<std::size_t>(selected) + 1];
    } else {
        // Tested before the file check, so a blank box gets its own message instead of "cannot be
        // found".
        if (trimmed(txtOtherPath->text()).isEmpty()) {
            fail(QStringLiteral("You must choose a Program to run!"), txtOtherPath);
            return;
        }
        // A length of 0 is refused too, so an empty file does not count as a program.
        if (foundation::bkUtilLib::folderHelper().FileLength(txtOtherPath->text().toStdString()) <= 0) {
            fail(QStringLiteral("The Program you have entered cannot be found!"), txtOtherPath);
            return;
        }
        // A missing title is taken from the file. It is written into the box first, because the
        // assignment below reads the name from there.
        if (trimmed(txtOtherName->text()).isEmpty())
            txtOtherName->setText(
                fromStd(foundation::bkUtilLib::folderHelper().GetFileTitle(txtOtherPath->text().toStdString())));
        ActionName = trimmed(txtOtherName->text()).toStdString();
        ActionPath = trimmed(txtOtherPath->text()).toStdString();
    }
    // k still names the panel checked above, so only its options are stored and anything in the
    // other panel is ignored.
    ActionCommandLine = trimmed(txtCommandLine[k]->text()).toStdString();
    ActionWaitFor = chkWaitForEnd[k]->isChecked();
    // Form_Load clears this at each showing and only a successful OK sets it, so after Cancel it
    // is false.
    DataChanged = true;
    accept();
}

bool frmAction::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            foundation::bkUtilLib::controlHelper().SelectAllText(static_cast<QObject*>(box));
    // The event is not consumed, so the box still handles the focus itself.
    return QDialog::eventFilter(watched, event);
}

} // namespace korvale::dialogs
