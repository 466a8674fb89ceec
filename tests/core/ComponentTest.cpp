#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Component.h"

using namespace selvane;

namespace {

// Records what it is told, and tells a shared log when it dies.
class Probe : public TComponent {
 public:
  Probe(std::string name, std::vector<std::string>& log) : log_(log) { SetName(std::move(name)); }
  ~Probe() override {
    DestroyComponents();
    log_.push_back("destroy " + Name());
  }

 protected:
  void Notification(TComponent& c, TOperation op) override {
    log_.push_back(Name() + (op == TOperation::opInsert ? " +" : " -") + c.Name());
  }

 private:
  std::vector<std::string>& log_;
};

}  // namespace

TEST(Component, OwnerDestroysWhatItOwnsAndSiblingsAreTold) {
  std::vector<std::string> log;
  {
    Probe owner("owner", log);
    owner.CreateOwned<Probe>("a", log);
    owner.CreateOwned<Probe>("b", log);
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.FindComponent("B"), &owner.Components(1));
    EXPECT_EQ(owner.Components(0).Owner(), &owner);
    log.clear();
  }
  // Last added goes first; the remaining sibling hears of it before the owner dies.
  const std::vector<std::string> expected = {"owner -b", "a -b",      "destroy b",
                                             "owner -a", "destroy a", "destroy owner"};
  EXPECT_EQ(log, expected);
}

TEST(Component, InsertionIsAnnouncedToOwnerAndSiblings) {
  std::vector<std::string> log;
  Probe owner("owner", log);
  owner.CreateOwned<Probe>("a", log);
  log.clear();
  owner.CreateOwned<Probe>("b", log);
  const std::vector<std::string> expected = {"owner +b", "a +b"};
  EXPECT_EQ(log, expected);
}

TEST(Component, RemovedComponentLeavesOwnerAndFreeNotificationFires) {
  std::vector<std::string> log;
  Probe owner("owner", log);
  Probe& a = owner.CreateOwned<Probe>("a", log);
  auto watcher = std::make_unique<Probe>("watcher", log);
  watcher->FreeNotification(a);
  std::unique_ptr<TComponent> back = owner.RemoveComponent(a);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Owner(), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 0);
  log.clear();
  back.reset();
  // The watcher hears of it while the base part is still being torn down.
  const std::vector<std::string> expected = {"destroy a", "watcher -a"};
  EXPECT_EQ(log, expected);
  log.clear();
  watcher.reset();  // must not touch the dead component
  EXPECT_EQ(log, std::vector<std::string>{"destroy watcher"});
}
