#include "backtest/ParentConsole.h"

namespace backtest {

void useParentConsole()
{
    // A program started from a terminal writes to it already.
}

} // namespace backtest
