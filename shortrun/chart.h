// The chart part of the reports: the chart points built from the study files, the control
// limits, and the chart screen with its navigation and printing.
#pragma once

namespace shortrun {

struct State;

// Fills ChartPoints and ChartState's point and product counts; may set TargetMethod to 0 when
// no chart can follow.
void BuildChartPoints(State& state);
// Sets the six limits of ChartState.
void ComputeLimits(State& state);
// Shows the chart; returns when F2 leads back to the reports.
void ShowChart(State& state);

}  // namespace shortrun
