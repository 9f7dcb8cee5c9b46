// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/zoom_steps.h"

#include <array>

namespace {

constexpr std::array<double, 15> Steps = {0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 0.8, 0.9, 1.0,
                                          1.1,  1.25,      1.5, 1.75,      2.0,  2.5, 3.0};
// Factors that differ by less are the same step (1/3 read back as 0.3333).
constexpr double Tolerance = 0.001;

} // namespace

namespace zoom_steps {

double minimum()
{
    return Steps.front();
}

double maximum()
{
    return Steps.back();
}

double next(double factor, int direction)
{
    if (direction > 0) {
        for (double step : Steps) {
            if (step > factor + Tolerance)
                return step;
        }
        return maximum();
    }
    for (auto it = Steps.rbegin(); it != Steps.rend(); ++it) {
        if (*it < factor - Tolerance)
            return *it;
    }
    return minimum();
}

} // namespace zoom_steps
