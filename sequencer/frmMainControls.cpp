// The main window's controls and hidden menus, from the window definition.
#include <array>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QShortcut>

#include "dialogs/AccessKey.h"
#include "dialogs/CommandLabel.h"
#include "dialogs/ControlTable.h"
#include "dialogs/WindowLook.h"
#include "foundation/modKorvale.h"
#include "platform/ui/AnimationControl.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PropertyBag.h"
#include "sequencer/MainWindowPictures.h"
#include "sequencer/frmMain.h"

namespace korvale::sequencer {

namespace {

// Where the window definition places the status rows, in twips within their picture boxes.
// A row of tests per test kind, one below the other from the first row's top.
constexpr auto testRowTops(int first)
{
    // Takes its length from TestKinds, so a new test kind gets its row in both arrays built from
    // this function without another edit here.
    std::array<int, foundation::modKorvale::TestKinds.size()> tops{};
    // Rows are 294 twips apart: from 120 the tops run 120, 414, 708 and so on, from 90 they run
    // 90, 384, 678.
    for (std::size_t i = 0; i < tops.size(); ++i)
        tops[i] = first + 294 * static_cast<int>(i);
    return tops;
}
// Label and picture of a row share one centre line: a 195 high label at 120 and a 255 high picture
// at 90 both have their middle at 217.5. Changing a height in the control table means moving one
// of the two starts.
constexpr auto kTestLabelTops = testRowTops(120);
constexpr auto kTestPictureTops = testRowTops(90);
// Written out because the steps are uneven: 292 three times, then 294 from 996 to 1290. The length
// of five is also the number of action labels per sequence.
constexpr std::array<int, 5> kActionLabelTops = {120, 412, 704, 996, 1290};
// These pictures step by 285, less than their labels do, so they drift upwards against them: level
// with the label in the first row (120 and 120), 7 twips above it in the second (405 and 412), 30
// above it in the last (1260 and 1290).
constexpr std::array<int, 5> kPrimaryActionPictureTops = {120, 405, 690, 975, 1260};
// Here each picture sits 30 twips above its label, from 90 against 120 to 1260 against 1290, so
// this array can't stand in for the primary one.
constexpr std::array<int, 5> kAlternateActionPictureTops = {90, 382, 674, 966, 1260};

// The table row of hovGo holds this function, not a finished bag: writing the table down doesn't
// yet fetch the picture.
platform::ui::PropertyBag runButtonProperties()
{
    return {
        {QStringLiteral("Caption"), QString()},
        {QStringLiteral("Picture"),
         QVariant::fromValue(platform::ui::Picture::fromBitmap(MainWindowPictures::runTests()))},
        {QStringLiteral("UseMaskColour"), true},
        {QStringLiteral("MaskColour"), 0xFFFFFFu},
        {QStringLiteral("BackColour"), 0xFFFFFFu},
    };
}

// Holds the caption that the table row of hovLogo leaves null, since the font and the spacing
// between picture and text belong with it.
platform::ui::PropertyBag logoButtonProperties()
{
    // BackColour repeats the colour of picLeft, the panel the button lies on; change both together
    // or the button shows as a patch of its own.
    return {
        {QStringLiteral("Caption"), QStringLiteral("Powered By Brenmark")},
        {QStringLiteral("Font"), dialogs::WindowLook::tahoma(9.75, true)},
        {QStringLiteral("Picture"),
         QVariant::fromValue(platform::ui::Picture::fromIcon(MainWindowPictures::makerIcon()))},
        {QStringLiteral("TextSpacing"), 10},
        {QStringLiteral("ShowFocusRect"), false},
        {QStringLiteral("XPThemed"), true},
        {QStringLiteral("BackColour"), 0x00FFE0E0u},
    };
}

} // namespace

void frmMain::createControls()
{
    using Kind = dialogs::ControlTable::Kind;
    // Shared by all the plain command rows of the left panel; the two hover commands, hovLogo and
    // hovGo, don't take it.
    const auto hand = &MainWindowPictures::handPointer;
    // Each container before what it holds; the two sequences' frames hold the same controls, each
    // row of the primary one beside its alternate twin. Headings and commands take their caption's size.
    // clang-format off
    const dialogs::ControlTable::Control controls[] = {
        // member or name                           kind                container              caption                     left  top   width  height                    more
        {KORVALE_MEMBER(picSweep),                  Kind::PictureBox,   nullptr,               nullptr,                    0,    0,    10395, 1095,                     {.colour = 0x00E16941}},
        {KORVALE_MEMBER(imgLogo),                   Kind::Image,        "picSweep",            nullptr,                    0,    0,    1875,  1095},
        {KORVALE_MEMBER(picSweepUnder),             Kind::PictureBox,   nullptr,               nullptr,                    0,    1095, 10395, 75,                       {.colour = 0x00FFC0C0}},
        {KORVALE_MEMBER(picLeft),                   Kind::PictureBox,   nullptr,               nullptr,                    0,    1170, 2775,  ClientHeightTwips - 1170, {.colour = 0x00FFE0E0}},
        {"lblSettingsDesc",                         Kind::Label,        "picLeft",             "Settings:",                120,  120,  0,     0,                        {.bold = true}},
        {"lblAddTest",                              Kind::Command,      "picLeft",             "Add Test/Action Sequence", 180,  420,  0,     0,                        {.runs = mnuOptionsTestsActions, .cursor = hand}},
        {"lblOptions",                              Kind::Command,      "picLeft",             "Options",                  180,  720,  0,     0,                        {.runs = mnuProgramSettings, .cursor = hand}},
        {"lblLogsDesc",                             Kind::Label,        "picLeft",             "Log Files:",               120,  1080, 0,     0,                        {.bold = true}},
        {"lblViewTodaysLog",                        Kind::Command,      "picLeft",             "View todays log file",     180,  1380, 0,     0,                        {.runs = mnuLogToday, .cursor = hand}},
        {"lblViewOtherLogFile",                     Kind::Command,      "picLeft",             "View other log file",      180,  1680, 0,     0,                        {.runs = mnuLogOther, .cursor = hand}},
        {"lblHelpDesc",                             Kind::Label,        "picLeft",             "Help",                     120,  2100, 0,     0,                        {.bold = true}},
        {"lblHelp",                                 Kind::Command,      "picLeft",             "Display Help",             180,  2400, 0,     0,                        {.runs = mnuHelpContents, .cursor = hand}},
        {"lblUpdateInfo",                           Kind::Command,      "picLeft",             "Version Information",      180,  2700, 0,     0,                        {.runs = mnuUpdateInfo, .cursor = hand}},
        // No item: it pops up the web-link menu at its own place.
        {KORVALE_MEMBER(lblBRKWebsite),             Kind::Command,      "picLeft",             "Visit Brenmark Website",   180,  3000, 0,     0,                        {.cursor = hand}},
        // "About Kor" and "Vale" spell one word: the second starts where the first one's text ends.
        {"lblAbout",                                Kind::Command,      "picLeft",             "About Kor",                180,  3300, 0,     0,                        {.name = "About Korvale", .runs = mnuHelpAbout, .cursor = hand}},
        {"lblAboutVale",                            Kind::Command,      "picLeft",             "Vale",                     990,  3300, 0,     0,                        {.italic = true, .noFocus = true, .runs = mnuHelpAbout, .cursor = hand, .continues = true}},
        {"hovLogo",                                 Kind::HoverCommand, "picLeft",             nullptr,                    180,  5400, 2415,  915,                      {.runs = mnuBrenmarkWebsite, .properties = logoButtonProperties}},

        {KORVALE_MEMBER(fraPrimary),                Kind::Frame,        nullptr,               "Primary Sequence",         2880, 1260, 3675,  4935},
        {KORVALE_MEMBER(fraAlternate),              Kind::Frame,        nullptr,               "Alternate Sequence",       6660, 1260, 3675,  4935},
        {"lblPrimaryTestsCaption",                  Kind::Label,        "fraPrimary",          "Tests:",                   120,  300,  1500,  195},
        {"lblAlternateTestsCaption",                Kind::Label,        "fraAlternate",        "Tests:",                   120,  300,  1500,  195},
        {"picPrimaryTests",                         Kind::PictureBox,   "fraPrimary",          nullptr,                    120,  540,  3375,  2235,                     {.colour = 0x00FFFFFF, .name = "Primary Tests"}},
        {"picAlternateTests",                       Kind::PictureBox,   "fraAlternate",        nullptr,                    120,  540,  3375,  2235,                     {.colour = 0x00FFFFFF, .name = "Alternate Tests"}},
        {KORVALE_MEMBER(lblPrimaryTest),            Kind::Label,        "picPrimaryTests",     nullptr,                    120,  0,    2775,  195,                      {.tops = kTestLabelTops}},
        {KORVALE_MEMBER(lblAlternateTest),          Kind::Label,        "picAlternateTests",   nullptr,                    120,  0,    2775,  195,                      {.tops = kTestLabelTops}},
        {KORVALE_MEMBER(imgPrimaryTestSuccess),     Kind::Image,        "picPrimaryTests",     nullptr,                    3000, 0,    255,   255,                      {.tops = kTestPictureTops}},
        {KORVALE_MEMBER(imgAlternateTestSuccess),   Kind::Image,        "picAlternateTests",   nullptr,                    3000, 0,    255,   255,                      {.tops = kTestPictureTops}},
        {KORVALE_MEMBER(aniPrimaryTestActive),      Kind::Animation,    "picPrimaryTests",     nullptr,                    3000, 0,    255,   255,                      {.tops = kTestPictureTops, .name = "Test Pending"}},
        {KORVALE_MEMBER(aniSecondaryTestActive),    Kind::Animation,    "picAlternateTests",   nullptr,                    3000, 0,    255,   255,                      {.tops = kTestPictureTops, .name = "Test Pending"}},
        {"lblPrimaryActionsCaption",                Kind::Label,        "fraPrimary",          "Actions:",                 120,  2880, 1500,  195},
        {"lblAlternateActionsCaption",              Kind::Label,        "fraAlternate",        "Actions:",                 120,  2880, 1500,  195},
        {"picPrimaryActions",                       Kind::PictureBox,   "fraPrimary",          nullptr,                    120,  3180, 3375,  1635,                     {.colour = 0x00FFFFFF, .name = "Primary Actions"}},
        {"picAlternateActions",                     Kind::PictureBox,   "fraAlternate",        nullptr,                    120,  3180, 3375,  1635,                     {.colour = 0x00FFFFFF, .name = "Alternate Actions"}},
        {KORVALE_MEMBER(lblPrimaryAction),          Kind::Label,        "picPrimaryActions",   nullptr,                    120,  0,    2835,  195,                      {.tops = kActionLabelTops}},
        {KORVALE_MEMBER(lblAlternateAction),        Kind::Label,        "picAlternateActions", nullptr,                    120,  0,    2835,  195,                      {.tops = kActionLabelTops}},
        {KORVALE_MEMBER(imgPrimaryActionSuccess),   Kind::Image,        "picPrimaryActions",   nullptr,                    3000, 0,    255,   255,                      {.tops = kPrimaryActionPictureTops}},
        {KORVALE_MEMBER(imgAlternateActionSuccess), Kind::Image,        "picAlternateActions", nullptr,                    3000, 0,    255,   255,                      {.tops = kAlternateActionPictureTops}},

        {KORVALE_MEMBER(fraStatus),                 Kind::Frame,        nullptr,               "Status",                   2880, 6300, 2595,  1215},
        {KORVALE_MEMBER(lblStatus),                 Kind::CentredLabel, "fraStatus",           nullptr,                    105,  360,  2415,  540,                      {.points = 9.75, .bold = true}},
        // The run button shows only a picture: assistive technology reads its command instead.
        {KORVALE_MEMBER(hovGo),                     Kind::HoverCommand, nullptr,               nullptr,                    5520, 6360, 1095,  1155,                     {.name = "Run Tests", .runs = mnuRunTests, .properties = runButtonProperties}},
    };
    // clang-format on
    dialogs::ControlTable::create(this, controls, dialogs::ControlTable::Naming::None);

    // Has to follow the table's creation, which makes the label this connects from. The row has no
    // .runs action, so this connection is what gives the label its effect.
    connect(lblBRKWebsite, &dialogs::CommandLabel::Click, this, &frmMain::lblBRKWebsite_Click);
    // F1 opens the help wherever the focus is, as Display Help does.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // A QShortcut works for its parent's whole window by default, so no single control has to hold
    // the focus, but another top-level window doesn't trigger it.
    help->setObjectName(QStringLiteral("keyHelp"));
    // Goes straight to the handler instead of through the mnuHelpContents action, which the Help
    // menu keeps invisible.
    connect(help, &QShortcut::activated, this, &frmMain::mnuHelpContents_Click);
    // The banner's pictures are drawn at its first paint (drawBannerPictures), after the tests have started.
    picSweep->installEventFilter(this);
}

// Makes the five menus first and then fills them from a table, since each row holds the pointer of
// the menu it belongs to. The actions land in the window's members, where createControls picks
// them up for its commands.
void frmMain::createMenus()
{
    // Captions and names pass through fromLatin1, so a character outside Latin-1 in one of these
    // literals would come out garbled.
    const auto newMenu = [this](const char* name, const char* caption) {
        // The window is the parent and so deletes the menu; the members assigned below are plain
        // references to it.
        auto* menu = new QMenu(QString::fromLatin1(caption), this);
        menu->setObjectName(QString::fromLatin1(name));
        menu->setFont(dialogs::WindowLook::tahoma()); // a pop-up menu is a window: it takes no font from its parent
        // A pop-up menu is read by its name: its caption without the access key's mark.
        menu->setAccessibleName(dialogs::AccessKey::withoutMark(QString::fromLatin1(caption)));
        return menu;
    };
    // The ampersand marks the access key: "&File" is drawn with F as its key, while the accessible
    // name becomes "File".
    mnuFile = newMenu("mnuFile", "&File");
    mnulog = newMenu("mnulog", "&Log");
    mnuOptions = newMenu("mnuOptions", "&Options");
    // Must exist before the items table is written: a row there copies this pointer to hang the
    // menu under mnuHelp.
    mnuBrenmark = newMenu("mnuBrenmark", "Brenmark On the Web");
    mnuHelp = newMenu("mnuHelp", "&Help");

    // One item of a menu: a command with its handler, a separator (no name) or a submenu.
    struct Item {
        // The menu the item is appended to; it also becomes the parent of the action made for the
        // item.
        QMenu* menu;
        // Where the new action is stored in the window. Null for an item nothing needs to reach
        // through a member, such as mnuTutorials.
        QAction* frmMain::*member;
        // Becomes the action's object name. A row without one is a separator, unless it carries a
        // submenu.
        const char* name;
        // Null leaves the action unconnected: mnuTutorials, mnuTipOfTheDay and mnuSupportFile do
        // nothing when triggered, and all three are hidden.
        void (frmMain::*click)();
        const char* caption;
        // A hidden item is still created, named and connected. That matters for mnuRunTests: it
        // never shows in the File menu, yet the run button's row needs its action.
        bool visible = true;
        // When set, it decides the row by itself: name, caption, handler and visible are then
        // ignored. As the last field it needs visible spelled out before it, which is why that row
        // says true.
        QMenu* submenu = nullptr;
    };
// Fills three cells from one word: mnuExit gives &frmMain::mnuExit, "mnuExit" and
// &frmMain::mnuExit_Click. Member, object name and handler so can't drift apart, and an item
// without a matching _Click method doesn't compile.
#define KORVALE_MENU_ITEM(item) &frmMain::item, #item, &frmMain::item##_Click
    // clang-format off
    const Item items[] = {
        {mnuFile,     KORVALE_MENU_ITEM(mnuRestore),                "&Restore"},
        {mnuFile,     KORVALE_MENU_ITEM(mnuRunTests),               "Run Tests",                     false},
        {mnuFile,     nullptr, nullptr, nullptr,                    nullptr},
        {mnuFile,     KORVALE_MENU_ITEM(mnuExit),                   "E&xit"},
        {mnulog,      KORVALE_MENU_ITEM(mnuLogToday),               "Open Today's Log"},
        {mnulog,      KORVALE_MENU_ITEM(mnuLogOther),               "Open Another Log"},
        {mnuOptions,  KORVALE_MENU_ITEM(mnuOptionsTestsActions),    "Tests and Actions"},
        {mnuOptions,  KORVALE_MENU_ITEM(mnuProgramSettings),        "Program Settings"},
        {mnuBrenmark, KORVALE_MENU_ITEM(mnuForum),                  "Brenmark &Forum"},
        {mnuBrenmark, KORVALE_MENU_ITEM(mnuBrenmarkSupportWebsite), "Online Technical &Support "},
        {mnuBrenmark, nullptr, nullptr, nullptr,                    nullptr},
        {mnuBrenmark, KORVALE_MENU_ITEM(mnuBrenmarkWebsite),        "Brenmark &Home Page"},
        {mnuHelp,     KORVALE_MENU_ITEM(mnuHelpContents),           "&Contents",                     false},
        {mnuHelp,     KORVALE_MENU_ITEM(mnuHelpSearch),             "&Search For Help On...",        false},
        {mnuHelp,     nullptr, nullptr, nullptr,                    nullptr,                         false},
        {mnuHelp,     nullptr, "mnuTutorials", nullptr,             "&Tutorials",                    false},
        {mnuHelp,     nullptr, nullptr, nullptr,                    nullptr,                         false},
        {mnuHelp,     nullptr, "mnuTipOfTheDay", nullptr,           "T&ip of the Day",               false},
        {mnuHelp,     nullptr, nullptr, nullptr,                    nullptr,                         false},
        {mnuHelp,     nullptr, "mnuSupportFile", nullptr,           "Create &Brenmark Support File", false},
        {mnuHelp,     nullptr, nullptr, nullptr,                    nullptr,                         false},
        {mnuHelp,     KORVALE_MENU_ITEM(mnuUpdateInfo),             "&Update Information"},
        {mnuHelp,     nullptr, nullptr, nullptr,                    nullptr},
        {mnuHelp,     nullptr, nullptr, nullptr,                    nullptr,                         true, mnuBrenmark},
        {mnuHelp,     nullptr, nullptr, nullptr,                    nullptr,                         false},
        {mnuHelp,     KORVALE_MENU_ITEM(mnuHelpAbout),              "&About Korvale...",             false},
    };
    // clang-format on
#undef KORVALE_MENU_ITEM

    // Items are appended in table order, so the order of a menu's rows is the order on screen. Of
    // the Help menu three things show: Update Information, a line and the web submenu.
    for (const Item& item : items) {
        // Tested before the name, because a submenu row has no name either and would otherwise
        // turn into a separator.
        if (item.submenu) {
            // The entry's text is the submenu's own title. addMenu takes no ownership, so the
            // window remains the submenu's parent.
            item.menu->addMenu(item.submenu);
            continue;
        }
        if (!item.name) {
            // A separator is an action too, and so can be hidden along with the items it divides.
            item.menu->addSeparator()->setVisible(item.visible);
            continue;
        }
        // The action belongs to the menu and lives as long as it does; so do the pointers stored
        // in the window's members.
        QAction* action = item.menu->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setVisible(item.visible);
        // Three named rows have no member, and a null member pointer must not be written through.
        if (item.member)
            this->*item.member = action;
        // The same three rows have no handler to connect.
        if (item.click)
            connect(action, &QAction::triggered, this, item.click);
    }
}

} // namespace korvale::sequencer
