// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The article's zoom factors, the engine's own steps from 25 % to 300 %.
namespace zoom_steps {

double minimum();
double maximum();
// The next step above (direction > 0) or below factor, staying at the
// ends. A factor between steps goes to the nearest one that way.
double next(double factor, int direction);

} // namespace zoom_steps
