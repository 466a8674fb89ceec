#include "app/LayoutCheck.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>

namespace selvane {
namespace {

std::string NameOf(const QWidget& widget) {
  const QString name = widget.objectName();
  return (name.isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : name)
      .toStdString();
}

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// A caption drawn by its widget's style: the widget's size hint is what its text needs.
void CheckCaption(const QWidget& widget, std::vector<std::string>& found) {
  const QSize needed = widget.sizeHint();
  if (widget.width() < needed.width() || widget.height() < needed.height())
    found.push_back(NameOf(widget) + ": " + Size(widget.width(), widget.height()) +
                    ", its caption needs " + Size(needed.width(), needed.height()));
}

void CheckGroupTitle(const QGroupBox& group, std::vector<std::string>& found) {
  if (group.title().isEmpty()) return;
  const int needed = group.fontMetrics().horizontalAdvance(group.title()) +
                     2 * group.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &group);
  if (group.width() < needed)
    found.push_back(NameOf(group) + ": " + std::to_string(group.width()) +
                    " wide, its title needs " + std::to_string(needed));
}

void CheckColumnTitles(const QTableView& view, std::vector<std::string>& found) {
  const QHeaderView* header = view.horizontalHeader();
  if (header == nullptr || header->isHidden() || view.model() == nullptr) return;
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    const QString title = view.model()->headerData(section, Qt::Horizontal).toString();
    const int needed = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
    if (header->sectionSize(section) < needed)
      found.push_back(NameOf(view) + " column \"" + title.toStdString() +
                      "\": " + std::to_string(header->sectionSize(section)) +
                      " wide, its title needs " + std::to_string(needed));
  }
}

void CheckInsideParent(const QWidget& widget, std::vector<std::string>& found) {
  const QWidget* parent = widget.parentWidget();
  if (parent == nullptr || widget.isWindow()) return;
  if (!parent->rect().contains(widget.geometry()))
    found.push_back(NameOf(widget) + ": reaches past the edge of " + NameOf(*parent));
}

}  // namespace

std::vector<std::string> ClippedCaptions(const QWidget& root) {
  std::vector<std::string> found;
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root) || widget->isWindow()) continue;
    // A table's own viewport, scroll bars and editors scroll by design.
    if (qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) ||
        qobject_cast<const QAbstractScrollArea*>(
            widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr))
      continue;
    CheckInsideParent(*widget, found);
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget))
      CheckCaption(*widget, found);
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
      CheckGroupTitle(*group, found);
    else if (const auto* view = qobject_cast<const QTableView*>(widget))
      CheckColumnTitles(*view, found);
  }
  return found;
}

}  // namespace selvane
