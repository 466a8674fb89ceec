#pragma once

// One share of a company run, so that several runs started side by side (GNU parallel on one
// machine, a Slurm array or Kubernetes Jobs across machines) together copy every company once:
// share K of N takes the companies at positions K, K + N, K + 2N, ... of the source company
// table (counted from 1, in table order). Share 1 of 1, the default, takes every company.

namespace selvane {

struct TCompanyShard {
  int Index = 1;  // K, 1..Count
  int Count = 1;  // N, at least 1

  // `position` counts from 1.
  bool Takes(int position) const { return position >= 1 && (position - 1) % Count == Index - 1; }
};

}  // namespace selvane
