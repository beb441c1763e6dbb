// The chart part of the reports: the chart points built from the study files, the control
// limits, and the chart screen with its navigation and printing.
#pragma once

namespace shortrun {

struct State;

// Fills ChartPoints and ChartState's point count, product count and `truncated` from the study
// files of the selection; writes default sample ranges and, for the Standardized chart from
// the data set, the SDs into SpreadTable.
void BuildChartPoints(State& state);
// Sets the six limits of ChartState.
void ComputeLimits(State& state);
// Shows the chart in the graphics mode and takes its keys; returns in the menus' mode when F2
// leads back to the reports.
void ChartScreen(State& state);

}  // namespace shortrun
