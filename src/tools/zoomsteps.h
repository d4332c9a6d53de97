#pragma once

// The browser's page zoom in sixteen steps from 25 to 500 percent; it starts at 100 percent and
// stops at either end.
class ZoomSteps
{
public:
    static constexpr int stepCount = 16;
    static constexpr int defaultStep = 6;

    // The page's zoom factor for the step (1.0 at 100 percent).
    double factor() const;

    // Each says whether the step changed.
    bool increment();
    bool decrement();
    void reset();

private:
    int m_step = defaultStep;
};
