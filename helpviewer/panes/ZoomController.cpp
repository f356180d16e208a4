/*
 * Keeps a zoom percentage and moves it along a table of steps; changes go through setPercent(),
 * which clamps them and signals only when the value differs.
 */
#include "panes/ZoomController.h"

#include <algorithm>
#include <array>

namespace {
// Must stay ascending, as both step searches are binary.
constexpr std::array kSteps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
}

ZoomController::ZoomController(QObject *parent)
    : QObject(parent)
{
}

void ZoomController::setPercent(int percent)
{
    percent = std::clamp(percent, kMinimum, kMaximum);
    if (percent == m_percent)
        return;
    m_percent = percent;
    Q_EMIT changed(m_percent);
}

void ZoomController::zoomIn()
{
    // The next step up, also from a value between steps.
    const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), m_percent);
    if (next != kSteps.end())
        setPercent(*next);
}

void ZoomController::zoomOut()
{
    // From 105 this finds 110 and the step before it, 100; from 100 it gives 90.
    const auto below = std::lower_bound(kSteps.begin(), kSteps.end(), m_percent);
    if (below != kSteps.begin())
        setPercent(*(below - 1));
}
