/*
 * Holds one process-wide select-all function, which SetBackend replaces and SelectAllText calls on
 * any instance; without one, or with a null text box, nothing happens.
 */
#include "foundation/utillib/ControlHelper.h"

namespace korvale::foundation::bkUtilLib {

namespace {
ControlHelper::SelectAllFn& selectAllSlot()
{
    static ControlHelper::SelectAllFn selectAll;
    return selectAll;
}
} // namespace

void ControlHelper::SetBackend(SelectAllFn selectAll)
{
    selectAllSlot() = std::move(selectAll);
}

void ControlHelper::SelectAllText(void* textBox) const
{
    if (const auto& selectAll = selectAllSlot(); selectAll && textBox)
        selectAll(textBox);
}

} // namespace korvale::foundation::bkUtilLib
