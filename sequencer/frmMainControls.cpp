// The main window's controls and hidden menus, from the window definition.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include "dialogs/CommandLabel.h"
#include "dialogs/ControlTable.h"
#include "dialogs/WindowLook.h"
#include "platform/ui/AnimationControl.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PropertyBag.h"
#include "sequencer/MainWindowPictures.h"
#include "sequencer/frmMain.h"

namespace korvale::sequencer {

namespace {

// Where the window definition places the status rows, in twips within their picture boxes.
constexpr std::array<int, 7> kTestLabelTops = {120, 414, 708, 1002, 1296, 1590, 1884};
constexpr std::array<int, 7> kTestPictureTops = {90, 384, 678, 972, 1266, 1560, 1860};
constexpr std::array<int, 5> kActionLabelTops = {120, 412, 704, 996, 1290};
constexpr std::array<int, 5> kPrimaryActionPictureTops = {120, 405, 690, 975, 1260};
constexpr std::array<int, 5> kAlternateActionPictureTops = {90, 382, 674, 966, 1260};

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

platform::ui::PropertyBag logoButtonProperties()
{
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
    const auto hand = &MainWindowPictures::handPointer;
    // In the window definition's order, each container before what it holds. Headings and commands
    // take their caption's size.
    // clang-format off
    const dialogs::ControlTable::Control controls[] = {
        // member or name                        kind              container              caption                     left  top   width  height              more
        {KORVALE_MEMBER(picSweep),               Kind::PictureBox, nullptr,               nullptr,                    0,    0,    10395, 1095,               {.colour = 0x00E16941}},
        {KORVALE_MEMBER(imgLogo),                Kind::Image,      "picSweep",            nullptr,                    0,    0,    1875,  1095},
        {KORVALE_MEMBER(picSweepUnder),          Kind::PictureBox, nullptr,               nullptr,                    0,    1095, 10395, 75,                 {.colour = 0x00FFC0C0}},
        {KORVALE_MEMBER(picLeft),                Kind::PictureBox, nullptr,               nullptr,                    0,    1170, 2775,  ClientHeightTwips - 1170, {.colour = 0x00FFE0E0}},
        {"lblSettingsDesc",                      Kind::Label,      "picLeft",             "Settings:",                120,  120,  0,     0,                  {.bold = true}},
        {"lblAddTest",                           Kind::Command,    "picLeft",             "Add Test/Action Sequence", 180,  420,  0,     0,                  {.runs = mnuOptionsTestsActions, .cursor = hand}},
        {"lblOptions",                           Kind::Command,    "picLeft",             "Options",                  180,  720,  0,     0,                  {.runs = mnuProgramSettings, .cursor = hand}},
        {"lblLogsDesc",                          Kind::Label,      "picLeft",             "Log Files:",               120,  1080, 0,     0,                  {.bold = true}},
        {"lblViewTodaysLog",                     Kind::Command,    "picLeft",             "View todays log file",     180,  1380, 0,     0,                  {.runs = mnuLogToday, .cursor = hand}},
        {"lblViewOtherLogFile",                  Kind::Command,    "picLeft",             "View other log file",      180,  1680, 0,     0,                  {.runs = mnuLogOther, .cursor = hand}},
        {"lblHelpDesc",                          Kind::Label,      "picLeft",             "Help",                     120,  2100, 0,     0,                  {.bold = true}},
        {"lblHelp",                              Kind::Command,    "picLeft",             "Display Help",             180,  2400, 0,     0,                  {.runs = mnuHelpContents, .cursor = hand}},
        {"lblUpdateInfo",                        Kind::Command,    "picLeft",             "Version Information",      180,  2700, 0,     0,                  {.runs = mnuUpdateInfo, .cursor = hand}},
        // No item: it pops up the web-link menu at its own place.
        {KORVALE_MEMBER(lblBRKWebsite),          Kind::Command,    "picLeft",             "Visit Brenmark Website",   180,  3000, 0,     0,                  {.cursor = hand}},
        {"lblAbout",                             Kind::Command,    "picLeft",             "About Kor",                180,  3300, 0,     0,                  {.runs = mnuHelpAbout, .cursor = hand}},
        {"lblAboutVale",                         Kind::Command,    "picLeft",             "Vale",                     990,  3300, 0,     0,                  {.italic = true, .runs = mnuHelpAbout, .cursor = hand}},
        {"hovLogo",                              Kind::HoverCommand, "picLeft",           nullptr,                    180,  5400, 2415,  915,                {.runs = mnuBrenmarkWebsite, .properties = logoButtonProperties}},

        {KORVALE_MEMBER(fraPrimary),             Kind::Frame,      nullptr,               "Primary Sequence",         2880, 1260, 3675,  4935},
        {"lblPrimaryTestsCaption",               Kind::Label,      "fraPrimary",          "Tests:",                   120,  300,  1500,  195},
        {"picPrimaryTests",                      Kind::PictureBox, "fraPrimary",          nullptr,                    120,  540,  3375,  2235,               {.colour = 0x00FFFFFF}},
        {KORVALE_MEMBER(lblPrimaryTest),         Kind::Label,      "picPrimaryTests",     nullptr,                    120,  0,    2775,  195,                {.tops = kTestLabelTops}},
        {KORVALE_MEMBER(imgPrimaryTestSuccess),  Kind::Image,      "picPrimaryTests",     nullptr,                    3000, 0,    255,   255,                {.tops = kTestPictureTops}},
        {KORVALE_MEMBER(aniPrimaryTestActive),   Kind::Animation,  "picPrimaryTests",     nullptr,                    3000, 0,    255,   255,                {.tops = kTestPictureTops}},
        {"lblPrimaryActionsCaption",             Kind::Label,      "fraPrimary",          "Actions:",                 120,  2880, 1500,  195},
        {"picPrimaryActions",                    Kind::PictureBox, "fraPrimary",          nullptr,                    120,  3180, 3375,  1635,               {.colour = 0x00FFFFFF}},
        {KORVALE_MEMBER(lblPrimaryAction),       Kind::Label,      "picPrimaryActions",   nullptr,                    120,  0,    2835,  195,                {.tops = kActionLabelTops}},
        {KORVALE_MEMBER(imgPrimaryActionSuccess), Kind::Image,     "picPrimaryActions",   nullptr,                    3000, 0,    255,   255,                {.tops = kPrimaryActionPictureTops}},

        {KORVALE_MEMBER(fraAlternate),           Kind::Frame,      nullptr,               "Alternate Sequence",       6660, 1260, 3675,  4935},
        {"lblAlternateTestsCaption",             Kind::Label,      "fraAlternate",        "Tests:",                   120,  300,  1500,  195},
        {"picAlternateTests",                    Kind::PictureBox, "fraAlternate",        nullptr,                    120,  540,  3375,  2235,               {.colour = 0x00FFFFFF}},
        {KORVALE_MEMBER(lblAlternateTest),       Kind::Label,      "picAlternateTests",   nullptr,                    120,  0,    2775,  195,                {.tops = kTestLabelTops}},
        {KORVALE_MEMBER(imgAlternateTestSuccess), Kind::Image,     "picAlternateTests",   nullptr,                    3000, 0,    255,   255,                {.tops = kTestPictureTops}},
        {KORVALE_MEMBER(aniSecondaryTestActive), Kind::Animation,  "picAlternateTests",   nullptr,                    3000, 0,    255,   255,                {.tops = kTestPictureTops}},
        {"lblAlternateActionsCaption",           Kind::Label,      "fraAlternate",        "Actions:",                 120,  2880, 1500,  195},
        {"picAlternateActions",                  Kind::PictureBox, "fraAlternate",        nullptr,                    120,  3180, 3375,  1635,               {.colour = 0x00FFFFFF}},
        {KORVALE_MEMBER(lblAlternateAction),     Kind::Label,      "picAlternateActions", nullptr,                    120,  0,    2835,  195,                {.tops = kActionLabelTops}},
        {KORVALE_MEMBER(imgAlternateActionSuccess), Kind::Image,   "picAlternateActions", nullptr,                    3000, 0,    255,   255,                {.tops = kAlternateActionPictureTops}},

        {KORVALE_MEMBER(fraStatus),              Kind::Frame,      nullptr,               "Status",                   2880, 6300, 2595,  1215},
        {KORVALE_MEMBER(lblStatus),              Kind::CentredLabel, "fraStatus",         nullptr,                    105,  360,  2415,  540,                {.points = 9.75, .bold = true}},
        // The run button shows only a picture: assistive technology reads its command instead.
        {KORVALE_MEMBER(hovGo),                  Kind::HoverCommand, nullptr,             nullptr,                    5520, 6360, 1095,  1155,               {.name = "Run Tests", .runs = mnuRunTests, .properties = runButtonProperties}},
    };
    // clang-format on
    dialogs::ControlTable::create(this, controls, dialogs::ControlTable::Naming::None);

    connect(lblBRKWebsite, &CommandLabel::Click, this, &frmMain::lblBRKWebsite_Click);
    picSweep->setPixmap(MainWindowPictures::banner(picSweep->height()));
    imgLogo->setPixmap(MainWindowPictures::makerLogo(imgLogo->width(), imgLogo->height()));
    picSweep->installEventFilter(this);
}

void frmMain::createMenus()
{
    const auto addItem = [](QMenu* menu, const char* name, const QString& caption, bool visible = true) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setVisible(visible);
        return action;
    };
    const auto addSeparator = [](QMenu* menu, bool visible = true) { menu->addSeparator()->setVisible(visible); };

    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuRestore = addItem(mnuFile, "mnuRestore", QStringLiteral("&Restore"));
    mnuRunTests = addItem(mnuFile, "mnuRunTests", QStringLiteral("Run Tests"), false);
    addSeparator(mnuFile);
    mnuExit = addItem(mnuFile, "mnuExit", QStringLiteral("E&xit"));
    connect(mnuRestore, &QAction::triggered, this, &frmMain::mnuRestore_Click);
    connect(mnuRunTests, &QAction::triggered, this, &frmMain::mnuRunTests_Click);
    connect(mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);

    mnulog = new QMenu(QStringLiteral("&Log"), this);
    mnulog->setObjectName(QStringLiteral("mnulog"));
    mnuLogToday = addItem(mnulog, "mnuLogToday", QStringLiteral("Open Today's Log"));
    mnuLogOther = addItem(mnulog, "mnuLogOther", QStringLiteral("Open Another Log"));
    connect(mnuLogToday, &QAction::triggered, this, &frmMain::mnuLogToday_Click);
    connect(mnuLogOther, &QAction::triggered, this, &frmMain::mnuLogOther_Click);

    mnuOptions = new QMenu(QStringLiteral("&Options"), this);
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuOptionsTestsActions = addItem(mnuOptions, "mnuOptionsTestsActions", QStringLiteral("Tests and Actions"));
    mnuProgramSettings = addItem(mnuOptions, "mnuProgramSettings", QStringLiteral("Program Settings"));
    connect(mnuOptionsTestsActions, &QAction::triggered, this, &frmMain::mnuOptionsTestsActions_Click);
    connect(mnuProgramSettings, &QAction::triggered, this, &frmMain::mnuProgramSettings_Click);

    mnuBrenmark = new QMenu(QStringLiteral("Brenmark On the Web"), this);
    mnuBrenmark->setObjectName(QStringLiteral("mnuBrenmark"));
    mnuForum = addItem(mnuBrenmark, "mnuForum", QStringLiteral("Brenmark &Forum"));
    mnuBrenmarkSupportWebsite =
        addItem(mnuBrenmark, "mnuBrenmarkSupportWebsite", QStringLiteral("Online Technical &Support "));
    addSeparator(mnuBrenmark);
    mnuBrenmarkWebsite = addItem(mnuBrenmark, "mnuBrenmarkWebsite", QStringLiteral("Brenmark &Home Page"));
    connect(mnuForum, &QAction::triggered, this, &frmMain::mnuForum_Click);
    connect(mnuBrenmarkSupportWebsite, &QAction::triggered, this, &frmMain::mnuBrenmarkSupportWebsite_Click);
    connect(mnuBrenmarkWebsite, &QAction::triggered, this, &frmMain::mnuBrenmarkWebsite_Click);

    mnuHelp = new QMenu(QStringLiteral("&Help"), this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = addItem(mnuHelp, "mnuHelpContents", QStringLiteral("&Contents"), false);
    mnuHelpSearch = addItem(mnuHelp, "mnuHelpSearch", QStringLiteral("&Search For Help On..."), false);
    addSeparator(mnuHelp, false);
    addItem(mnuHelp, "mnuTutorials", QStringLiteral("&Tutorials"), false);
    addSeparator(mnuHelp, false);
    addItem(mnuHelp, "mnuTipOfTheDay", QStringLiteral("T&ip of the Day"), false);
    addSeparator(mnuHelp, false);
    addItem(mnuHelp, "mnuSupportFile", QStringLiteral("Create &Brenmark Support File"), false);
    addSeparator(mnuHelp, false);
    mnuUpdateInfo = addItem(mnuHelp, "mnuUpdateInfo", QStringLiteral("&Update Information"));
    addSeparator(mnuHelp);
    mnuHelp->addMenu(mnuBrenmark);
    addSeparator(mnuHelp, false);
    mnuHelpAbout = addItem(mnuHelp, "mnuHelpAbout", QStringLiteral("&About Korvale..."), false);
    connect(mnuHelpContents, &QAction::triggered, this, &frmMain::mnuHelpContents_Click);
    connect(mnuHelpSearch, &QAction::triggered, this, &frmMain::mnuHelpSearch_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
    connect(mnuUpdateInfo, &QAction::triggered, this, &frmMain::mnuUpdateInfo_Click);
}

} // namespace korvale::sequencer
