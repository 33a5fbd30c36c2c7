// The window builder: what a table makes, and that a row it cannot build as written stops the
// program with the row's name instead of leaving a control missing or floating.
#include <array>
#include <functional>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "dialogs/ControlTable.h"

using namespace korvale;

using dialogs::ControlTable;
using Kind = ControlTable::Kind;
using Target = ControlTable::Target;

namespace {

// The members a test table fills.
struct Members {
    QWidget window;
    QLabel* picBox = nullptr;
    QLabel* lblCaption = nullptr;
    QLineEdit* txtWrong = nullptr;
    std::array<QLabel*, 2> lblRow{};
};

TEST(ControlTable, fillsEachMemberWithItsNamedControlInsideItsContainer)
{
    Members m;
    static constexpr int tops[] = {300, 600};
    // clang-format off
    const ControlTable::Control controls[] = {
        {Target("picBox", m.picBox), Kind::PictureBox, nullptr,  nullptr,   0,  0,  3000, 1500},
        {"lblCaption",               Kind::Label,      "picBox", "Caption", 15, 15, 1500, 195},
        {Target("lblRow", m.lblRow), Kind::Label,      "picBox", "Row",     15, 0,  1500, 195, {.tops = tops}},
    };
    // clang-format on
    ControlTable::create(&m.window, controls);
    ASSERT_NE(m.picBox, nullptr);
    EXPECT_EQ(m.picBox->objectName(), QStringLiteral("picBox"));
    auto* caption = m.window.findChild<QLabel*>(QStringLiteral("lblCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->parentWidget(), m.picBox);
    for (int i = 0; i < 2; ++i) {
        QLabel* row = m.lblRow[static_cast<std::size_t>(i)];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->objectName(), QStringLiteral("lblRow(%1)").arg(i));
        EXPECT_EQ(row->parentWidget(), m.picBox);
        EXPECT_EQ(row->y(), tops[i] / 15);
    }
}

struct FaultCase {
    const char* name;
    std::function<void(Members&)> build;
    const char* message; // what the program says as it stops
};

class ControlTableFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(ControlTableFaults, stopTheProgramNamingTheRow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FaultCase& row = GetParam();
    EXPECT_DEATH(
        {
            Members m;
            row.build(m);
        },
        row.message);
}

void misspelledContainer(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("picBox", m.picBox), Kind::PictureBox, nullptr, nullptr, 0, 0, 3000, 1500},
        {Target("lblCaption", m.lblCaption), Kind::Label, "picBxo", "Caption", 15, 15, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

void containerBelow(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblCaption", m.lblCaption), Kind::Label, "picBox", "Caption", 15, 15, 1500, 195},
        {Target("picBox", m.picBox), Kind::PictureBox, nullptr, nullptr, 0, 0, 3000, 1500},
    };
    ControlTable::create(&m.window, controls);
}

void memberOfAnotherType(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("txtWrong", m.txtWrong), Kind::Label, nullptr, "Caption", 15, 15, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

void elementOutsideItsArray(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow, 2), Kind::Label, nullptr, "Row", 15, 15, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

void copyOutsideItsArray(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow), Kind::Label, nullptr, "Row", 15, 15, 1500, 195},
    };
    ControlTable::createElement(&m.window, controls, 2, {});
}

void tooFewTops(Members& m)
{
    static constexpr int tops[] = {300};
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow), Kind::Label, nullptr, "Row", 15, 0, 1500, 195, {.tops = tops}},
    };
    ControlTable::create(&m.window, controls);
}

void arrayWithoutTops(Members& m)
{
    const ControlTable::Control controls[] = {
        {Target("lblRow", m.lblRow), Kind::Label, nullptr, "Row", 15, 0, 1500, 195},
    };
    ControlTable::create(&m.window, controls);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ControlTableFaults, testing::Values(
    FaultCase{"misspelledContainer", misspelledContainer, "row lblCaption cannot be built: its container picBxo is no row above it"},
    FaultCase{"containerBelow", containerBelow, "row lblCaption cannot be built: its container picBox is no row above it"},
    FaultCase{"memberOfAnotherType", memberOfAnotherType, "row txtWrong cannot be built: its member cannot hold the QLabel"},
    FaultCase{"elementOutsideItsArray", elementOutsideItsArray, "row lblRow\\(2\\) cannot be built: the element is outside its array of 2"},
    FaultCase{"copyOutsideItsArray", copyOutsideItsArray, "row lblRow\\(2\\) cannot be built: the element is outside its array of 2"},
    FaultCase{"tooFewTops", tooFewTops, "row lblRow cannot be built: it gives 1 tops for its array of 2"},
    FaultCase{"arrayWithoutTops", arrayWithoutTops, "row lblRow cannot be built: it gives 0 tops for its array of 2"}),
    [](const testing::TestParamInfo<FaultCase>& param) { return param.param.name; });
// clang-format on

} // namespace
