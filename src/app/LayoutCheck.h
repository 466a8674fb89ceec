#pragma once

#include <string>
#include <vector>

class QWidget;

namespace selvane {

// What of `root` a person could not read in full as it is laid out now: a caption (label,
// button, check box, radio item, group title, a table's column title) narrower or lower than
// its text needs, or a control that reaches past the edge of the widget holding it. One line
// per finding, naming the control; empty when everything shows.
//
// Only what is shown is looked at: call it for each page with that page current.
std::vector<std::string> ClippedCaptions(const QWidget& root);

}  // namespace selvane
