#include "core/Component.h"

#include <algorithm>

#include "core/Text.h"

namespace selvane {

TComponent::~TComponent() {
  DestroyComponents();
  for (TComponent* other : free_notifies_) {
    auto& theirs = other->free_notifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(*this, TOperation::opRemove);
  }
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last->owner_ = nullptr;
    NotifySiblings(*last, TOperation::opRemove);
    last.reset();
  }
}

void TComponent::Adopt(std::unique_ptr<TComponent> component) {
  if (component->owner_ != nullptr) {
    auto back = component->owner_->RemoveComponent(*component);
    component = std::move(back);
  }
  component->owner_ = this;
  TComponent& ref = *component;
  components_.push_back(std::move(component));
  NotifySiblings(ref, TOperation::opInsert);
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent& component) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](const auto& c) { return c.get() == &component; });
  if (it == components_.end()) return nullptr;
  std::unique_ptr<TComponent> out = std::move(*it);
  components_.erase(it);
  out->owner_ = nullptr;
  NotifySiblings(*out, TOperation::opRemove);
  return out;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (const auto& c : components_)
    if (SameText(c->Name(), name)) return c.get();
  return nullptr;
}

void TComponent::FreeNotification(TComponent& other) {
  if (&other == this) return;
  if (std::find(free_notifies_.begin(), free_notifies_.end(), &other) == free_notifies_.end()) {
    free_notifies_.push_back(&other);
    other.free_notifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent& other) {
  free_notifies_.erase(std::remove(free_notifies_.begin(), free_notifies_.end(), &other),
                       free_notifies_.end());
  auto& theirs = other.free_notifies_;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent&, TOperation) {}

void TComponent::NotifySiblings(TComponent& component, TOperation operation) {
  Notification(component, operation);
  for (const auto& c : components_)
    if (c.get() != &component) c->Notification(component, operation);
}

}  // namespace selvane
