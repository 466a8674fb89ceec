#include "app/Controls.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace selvane {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 2, 8, 2);
  layout->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    group_->addButton(button, i);
    layout->addWidget(button);
  }
  // toggled(true) arrives once per change of the chosen item, whether the operator or the
  // program chose it; the item that lost the choice reports false and is ignored.
  connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    UpdateTabStop();
    if (checked) emit Click();
  });
  UpdateTabStop();
}

// Tab lands on the chosen item, as in any group of radio buttons; the arrows move between
// the items. With none chosen, the first one takes Tab.
void TRadioGroup::UpdateTabStop() {
  const int chosen = ItemIndex();
  for (QAbstractButton* button : group_->buttons()) {
    const int id = group_->id(button);
    button->setFocusPolicy(id == chosen || (chosen < 0 && id == 0) ? Qt::StrongFocus
                                                                   : Qt::ClickFocus);
  }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

int TRadioGroup::ItemCount() const { return static_cast<int>(group_->buttons().size()); }

QRadioButton* TRadioGroup::Item(int index) const {
  return static_cast<QRadioButton*>(group_->button(index));
}

void TRadioGroup::SetItemIndex(int index) {
  if (index == ItemIndex()) return;
  if (QAbstractButton* button = group_->button(index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its last checked button.
  group_->setExclusive(false);
  if (QAbstractButton* checked = group_->checkedButton()) checked->setChecked(false);
  group_->setExclusive(true);
  UpdateTabStop();
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  struct Spec {
    const char* name;
    const char* glyph;
    const char* hint;
  };
  static constexpr Spec kButtons[ButtonCount] = {
      {"nbFirst", "|<", "Move to first record"},
      {"nbPriorPage", "<<", "Move backward 10 records"},
      {"nbPrior", "<", "Move to prior record"},
      {"nbNext", ">", "Move to next record"},
      {"nbNextPage", ">>", "Move forward 10 records"},
      {"nbLast", ">|", "Move to last record"},
  };
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int i = 0; i < ButtonCount; ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(kButtons[i].name);
    button->setText(kButtons[i].glyph);
    button->setToolTip(kButtons[i].hint);
    // Only the height is pinned, so "<<" and ">>" get the width the font needs.
    button->setMinimumHeight(25);
    button->setEnabled(false);
    layout->addWidget(button);
    buttons_[static_cast<std::size_t>(i)] = button;
  }
  layout->addStretch();
}

QToolButton* TDBNavigator::Button(int index) const {
  return buttons_.at(static_cast<std::size_t>(index));
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window.geometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace selvane
