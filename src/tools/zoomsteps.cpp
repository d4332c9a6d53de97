/*
 * Maps a step index to a zoom factor through a table of percentages. Increment and decrement
 * refuse to move past index 0 or stepCount - 1.
 */
#include "zoomsteps.h"

namespace {

constexpr int zoomPercents[ZoomSteps::stepCount]
        = {25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};

} // namespace

double ZoomSteps::factor() const
{
    // Step 6 gives 100 / 100.0 = 1.0, and step 15 gives 5.0.
    return zoomPercents[m_step] / 100.0;
}

bool ZoomSteps::increment()
{
    if (m_step + 1 >= stepCount)
        return false;
    ++m_step;
    return true;
}

bool ZoomSteps::decrement()
{
    if (m_step <= 0)
        return false;
    --m_step;
    return true;
}

void ZoomSteps::reset()
{
    m_step = defaultStep;
}
