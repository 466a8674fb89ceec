#pragma once

#include <array>

#include <QFont>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;
class QToolButton;

namespace selvane {

// A captioned group of mutually exclusive items, chosen by index. Choosing another item, by
// click or from code, raises Click once; choosing the item already chosen raises nothing.
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  // -1 when no item is chosen.
  int ItemIndex() const;
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int ItemCount() const;

 signals:
  void Click();

 private:
  void UpdateTabStop();

  QButtonGroup* group_;
};

// Record navigator: first, back 10, prior, next, forward 10, last. Its buttons stay disabled
// while no data set is attached to it.
class TDBNavigator : public QWidget {
  Q_OBJECT

 public:
  explicit TDBNavigator(QWidget* parent = nullptr);

  QToolButton* Button(int index) const;
  static constexpr int ButtonCount = 6;

 private:
  std::array<QToolButton*, ButtonCount> buttons_{};
};

// Moves a window so that it stands in the middle of its screen's free area.
void CentreOnScreen(QWidget& window);

}  // namespace selvane
